#include "FileChooser.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace tovan {

namespace {

const QString allFiles = QStringLiteral("All files (*)");

QString formatChoiceName(LineEndFormat format)
{
    switch (format) {
    case LineEndFormat::Unix:
        return QStringLiteral("Unix");
    case LineEndFormat::Macintosh:
        return QStringLiteral("Macintosh");
    case LineEndFormat::Windows:
        break;
    }
    return QStringLiteral("Windows");
}

} // namespace

QStringList FileDialogChooser::chooseFilesToOpen(QWidget *parent)
{
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Open"), QString(), allFiles);
}

std::optional<SaveAsChoice> FileDialogChooser::chooseSaveAsTarget(QWidget *parent, const QString &proposedPath,
                                                                  LineEndFormat current)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"), proposedPath, allFiles);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The toolkit's own dialog, because the platform's cannot take the line-end row.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *format = new QComboBox(&dialog);
    format->addItems({QStringLiteral("Default"), QStringLiteral("Windows"), QStringLiteral("Unix"),
                      QStringLiteral("Macintosh")});
    format->setCurrentText(formatChoiceName(current));
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("Line ends:"), &dialog), row, 0);
        grid->addWidget(format, row, 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return SaveAsChoice{dialog.selectedFiles().constFirst(), lineEndFormatFromChoice(format->currentText())};
}

} // namespace tovan
