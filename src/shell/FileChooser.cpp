/*
 * Shows the toolkit's dialogs for Open, Save As and New. It turns a FileDialogRequest into the
 * dialog's filters and folder, and the user's answer back into the choice structures. Each method
 * returns no value when the dialog is cancelled or yields no file.
 */
#include "FileChooser.h"

#include "shell/NewFileDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace tovan {

namespace {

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
    // Windows is also the result for any value outside the three cases, so the combo box is always
    // preset to one of its items.
    return QStringLiteral("Windows");
}

void applyRequest(QFileDialog &dialog, const FileDialogRequest &request)
{
    QStringList filters;
    for (const FileFilter &filter : request.filters)
        filters << filter.dialogText();
    dialog.setNameFilters(filters);
    // An out-of-range index leaves the dialog's own default filter selected.
    if (request.selectedFilter >= 0 && request.selectedFilter < filters.size())
        dialog.selectNameFilter(filters[request.selectedFilter]);
    // An empty directory leaves the starting folder to the dialog.
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
}

} // namespace

std::optional<OpenChoice> FileDialogChooser::chooseFilesToOpen(QWidget *parent, const FileDialogRequest &request)
{
    QFileDialog dialog(parent, QStringLiteral("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    applyRequest(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QStringList filters = dialog.nameFilters();
    // The selected filter is found by its text, giving -1 when the text is not among the filters.
    // Callers check the range before using the index.
    return OpenChoice{dialog.selectedFiles(), int(filters.indexOf(dialog.selectedNameFilter()))};
}

std::optional<SaveAsChoice> FileDialogChooser::chooseSaveAsTarget(QWidget *parent, const FileDialogRequest &request,
                                                                  const QString &proposedPath, LineEndFormat current)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The toolkit's own dialog, because the platform's cannot take the line-end row.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    applyRequest(dialog, request);
    dialog.selectFile(proposedPath);
    auto *format = new QComboBox(&dialog);
    format->addItems({QStringLiteral("Default"), QStringLiteral("Windows"), QStringLiteral("Unix"),
                      QStringLiteral("Macintosh")});
    // Preselects the document's current format, so "Default" is never the preset item.
    format->setCurrentText(formatChoiceName(current));
    // The line-end row is appended below the dialog's existing rows only when its layout is a
    // grid. Otherwise the combo box is not placed in the layout, but its text is still read after
    // acceptance.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("Line ends:"), &dialog), row, 0);
        grid->addWidget(format, row, 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Only the first selected file is used. The combo text goes through lineEndFormatFromChoice,
    // which may give no format.
    return SaveAsChoice{dialog.selectedFiles().constFirst(), lineEndFormatFromChoice(format->currentText())};
}

std::optional<int> FileDialogChooser::chooseNewFileType(QWidget *parent, const QStringList &names, int preselected)
{
    NewFileDialog dialog(names, preselected, parent);
    // A negative choice after OK counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace tovan
