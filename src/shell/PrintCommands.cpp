/*
 * Serves the print commands for whichever editor is active, fetched anew through the callback on
 * each call. One QPrinter and one print font are kept for the object's lifetime, so page setup and
 * the chosen font carry over to later prints.
 */
#include "PrintCommands.h"

#include "editor/ui/DocumentPrinter.h"
#include "shell/EditorWindow.h"

#include <QFontDialog>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace tovan {

PrintCommands::PrintCommands(std::function<EditorWindow *()> activeEditor, QObject *parent)
    : QObject(parent)
    , m_activeEditor(std::move(activeEditor))
    , m_printFont(QStringLiteral("DejaVu Sans Mono"), 10)
{
}

void PrintCommands::addTo(QMenu &menu)
{
    menu.addSeparator();
    QAction *print = menu.addAction(QStringLiteral("&Print..."), QKeySequence::Print, this, &PrintCommands::print);
    menu.addAction(QStringLiteral("Print Set&up..."), this, &PrintCommands::setUpPage);
    menu.addAction(QStringLiteral("Select print font"), this, &PrintCommands::choosePrintFont);
    // Print is enabled only while an editor is active, checked again each time the menu opens.
    connect(&menu, &QMenu::aboutToShow, print, [this, print] { print->setEnabled(m_activeEditor() != nullptr); });
}

void PrintCommands::print()
{
    EditorWindow *window = m_activeEditor();
    if (!window)
        return;
    QPrintDialog dialog(&m_printer, window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::optional<QDateTime> fileTime;
    if (const auto &stamp = window->file().stamp())
        fileTime = QDateTime::fromMSecsSinceEpoch(stamp->modifiedNs / 1000000);
    printDocument(m_printer, window->document(), fileTime, m_printFont, window->file().options().tabSize);
}

void PrintCommands::setUpPage()
{
    EditorWindow *window = m_activeEditor();
    // A null window is allowed here; the dialog then has no parent.
    QPageSetupDialog dialog(&m_printer, window);
    dialog.exec();
}

void PrintCommands::choosePrintFont()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, m_printFont, m_activeEditor(), QStringLiteral("Select print font"),
                                            QFontDialog::MonospacedFonts);
    // A cancelled font dialog leaves the current print font in place.
    if (chosen)
        m_printFont = font;
}

} // namespace tovan
