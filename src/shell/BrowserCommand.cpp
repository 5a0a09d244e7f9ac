/*
 * Implements Run Browser. Its menu action is enabled only while the active editor's document has
 * the editor class "CHtmlEdit". Running it saves the page when the page is untitled or modified,
 * then launches the browser on the page's canonical path. The Show command info switch or a held
 * Shift key first offers a dialog to change the browser and page. The switch or a held Control key
 * offers a dialog to edit the final program and command line. A ScriptedPrompt answers both
 * questions instead when one is set. The launch splits the command line into arguments and starts
 * the program in the page's folder with its output discarded.
 */
#include "BrowserCommand.h"

#include "platform/ChildProcess.h"
#include "platform/OutputSink.h"
#include "platform/ScriptedPrompt.h"
#include "shell/EditorWindow.h"
#include "shell/FileCommands.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovan {

namespace {

// The dialogs and the scripted prompt receive the same titles.
const QString runBrowserTitle = QStringLiteral("Run Browser");
const QString finalCommandTitle = QStringLiteral("Final Command Line Parameters");

// A dialog of labelled fields with "Continue" and "Stop"; a field may have a "..." button that chooses a file.
class FieldsDialog final : public QDialog
{
public:
    // The form layout is created without a parent and is owned by the dialog once it is added to
    // the dialog's layout.
    FieldsDialog(const QString &title, QWidget *parent) : QDialog(parent), m_form(new QFormLayout)
    {
        setWindowTitle(title);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(m_form);
        // Hidden until setNote is called, so dialogs without a note take no space for one.
        m_note = new QLabel(this);
        m_note->hide();
        layout->addWidget(m_note);
        auto *buttons = new QDialogButtonBox(this);
        // Continue is the default, so Enter accepts; Stop and closing the window reject.
        buttons->addButton(QStringLiteral("Continue"), QDialogButtonBox::AcceptRole)->setDefault(true);
        buttons->addButton(QStringLiteral("Stop"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }

    // With an empty chooserTitle the field is a plain row; otherwise a "..." button beside it
    // opens a file chooser with that title and filter.
    QLineEdit *addField(const QString &label, const QString &value, const QString &chooserTitle = {},
                        const QString &filter = {})
    {
        auto *edit = new QLineEdit(value, this);
        edit->setMinimumWidth(360);
        if (chooserTitle.isEmpty()) {
            m_form->addRow(label, edit);
            return edit;
        }
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        auto *browse = new QPushButton(QStringLiteral("..."), this);
        row->addWidget(browse);
        // The title and filter are captured by value because the parameters are references that no
        // longer exist once addField returns.
        connect(browse, &QPushButton::clicked, this, [this, edit, chooserTitle, filter] {
            // The chooser starts in the folder of the current text; for "/opt/web/browser" it
            // opens "/opt/web".
            const QString chosen = QFileDialog::getOpenFileName(this, chooserTitle, QFileInfo(edit->text()).path(),
                                                                filter, nullptr, QFileDialog::DontUseNativeDialog);
            if (!chosen.isEmpty())
                edit->setText(chosen);
        });
        m_form->addRow(label, row);
        return edit;
    }

    void setNote(const QString &text)
    {
        m_note->setText(text);
        m_note->show();
    }

private:
    QFormLayout *m_form;
    QLabel *m_note;
};

// Without a browser of its own the page goes to the desktop's handler for it.
QString browserProgram(const QString &browserPath)
{
    // An empty browser path means "xdg-open", which passes the page to the desktop's handler.
    return browserPath.isEmpty() ? QStringLiteral("xdg-open") : browserPath;
}

} // namespace

// m_browserPath refers to the caller's setting and must stay alive as long as this object. The
// constructor ends with updateRun, so the action starts with the right enabled state.
BrowserCommand::BrowserCommand(FileCommands *files, QString &browserPath, Services services, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_browserPath(browserPath)
    , m_services(std::move(services))
    , m_run(new QAction(QStringLiteral("Run Browser..."), this))
    , m_showInfo(new QAction(QStringLiteral("Show command i&nfo"), this))
{
    m_run->setStatusTip(QStringLiteral("Run browser"));
    connect(m_run, &QAction::triggered, this, &BrowserCommand::run);
    m_showInfo->setStatusTip(QStringLiteral("Show command line info when commands are run"));
    m_showInfo->setCheckable(true);
    updateRun();
}

void BrowserCommand::addTo(QMenu &menu)
{
    menu.addSeparator();
    menu.addAction(m_run);
    menu.addAction(m_showInfo);
    // Re-evaluated each time the menu opens, because the active editor can change between
    // openings.
    connect(&menu, &QMenu::aboutToShow, this, &BrowserCommand::updateRun);
}

bool BrowserCommand::isHtmlEditor(EditorWindow *window)
{
    // A null window counts as not an HTML editor.
    return window && window->document().editorClass() == QLatin1StringView("CHtmlEdit");
}

void BrowserCommand::updateRun()
{
    // Without FileCommands there is no active editor, so the action stays disabled.
    m_run->setEnabled(m_files && isHtmlEditor(m_files->activeEditor()));
}

void BrowserCommand::run()
{
    EditorWindow *window = m_files ? m_files->activeEditor() : nullptr;
    if (!isHtmlEditor(window))
        return;
    // An untitled page gets a name through Save As; a modified one is saved so the browser shows what is seen.
    if ((window->document().path().isEmpty() || window->document().isModified()) && !m_files->save(*window))
        return;
    // Even when save reports success, a document still without a path has no file to show, so
    // nothing is launched.
    if (window->document().path().isEmpty())
        return;
    launch(window->document().path());
}

bool BrowserCommand::launch(const QString &pagePath)
{
    // clearOutput is optional; without it, earlier output stays visible.
    if (m_services.clearOutput)
        m_services.clearOutput();
    // Reports the missing file and yields false, so each check can return its result directly.
    const auto missing = [this](const QString &file) {
        m_services.output.output(QStringLiteral("Error: \"%1\" file does not exist").arg(file), OutputKind::Line);
        return false;
    };
    // The page as the file system spells it, links resolved.
    QString page = QFileInfo(pagePath).canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist; directories are rejected as well.
    if (page.isEmpty() || !QFileInfo(page).isFile())
        return missing(pagePath);

    // Reads the keys held at this moment rather than from a triggering event, so Shift or Control
    // held while choosing the menu item counts.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    const bool showInfo = m_showInfo->isChecked();
    if (showInfo || held.testFlag(Qt::ShiftModifier)) {
        // "Stop" here keeps the values the launch already had.
        if (const auto chosen = askPage({m_browserPath, page})) {
            // The chosen page is checked again, and the error names the path as the user typed it.
            if (!QFileInfo(chosen->pagePath).isFile())
                return missing(chosen->pagePath);
            // The absolute path is used here, not the canonical one, so links in the chosen path
            // stay as typed.
            page = QFileInfo(chosen->pagePath).absoluteFilePath();
            // Stored even when empty, in which case later launches fall back to the desktop
            // handler.
            m_browserPath = chosen->browserPath;
        }
    }

    // The command line begins with the program's file name, as a command line names its program.
    const QString program = browserProgram(m_browserPath);
    // For program "/opt/web/browser" the command line starts with "browser", followed by the page
    // quoted with shellQuote.
    FinalCommand command{program, QFileInfo(program).fileName() + u' ' + shellQuote(page)};
    if (showInfo || held.testFlag(Qt::ControlModifier)) {
        // Stop here ends the launch with false, whereas Stop in the page dialog carries on with
        // the values already proposed.
        const auto confirmed = askCommand(command);
        if (!confirmed)
            return false;
        command = *confirmed;
    }

    // The command line's first word names the program; the rest are its arguments, split as the shell would but
    // never handed to one.
    ChildProcessSpec spec;
    spec.program = command.program;
    // The first word is dropped, so the program always comes from the program field; editing the
    // first word of the command line changes nothing.
    spec.arguments = splitCommandLine(command.commandLine).mid(1);
    // The browser starts in the page's folder, so paths relative to the page resolve there.
    spec.workingDirectory = QFileInfo(page).absolutePath();
    spec.output = ChildProcessSpec::Output::Discard;
    spec.ownSession = true;
    m_services.output.output(QStringLiteral("Starting browser"), OutputKind::Line);
    QString error;
    if (ChildProcess::start(spec, &error))
        return true; // nobody waits: it is reaped when it ends
    // The message names the program and gives the error that ChildProcess::start reported.
    m_services.output.output(QStringLiteral("Error: could not start \"%1\": %2").arg(spec.program, error),
                             OutputKind::Line);
    return false;
}

std::optional<BrowserCommand::PageChoice> BrowserCommand::askPage(const PageChoice &proposed)
{
    // The scripted answer's items map in order to browser path and page path; QStringList::value
    // returns an empty string for any missing item.
    if (m_services.scripted) {
        return m_services.scripted->answerProposal(runBrowserTitle, proposed, [](const auto &answer) {
            const QStringList items = answer.items();
            return PageChoice{items.value(0), items.value(1)};
        });
    }
    // Without a dialogParent function the dialog has no parent.
    FieldsDialog dialog(runBrowserTitle, m_services.dialogParent ? m_services.dialogParent() : nullptr);
    QLineEdit *browser = dialog.addField(QStringLiteral("Browser path:"), proposed.browserPath,
                                         QStringLiteral("Locate your browser"), QStringLiteral("Programs (*)"));
    QLineEdit *page = dialog.addField(QStringLiteral("Enter the name of your HTML test file"), proposed.pagePath,
                                      QStringLiteral("Locate your test HTML file"),
                                      QStringLiteral("HTML files (*.html);;HTML files (*.htm*)"));
    // Stop or closing the dialog yields no choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return PageChoice{browser->text(), page->text()};
}

std::optional<BrowserCommand::FinalCommand> BrowserCommand::askCommand(const FinalCommand &proposed)
{
    if (m_services.scripted) {
        // The first item becomes the program and the second the command line; missing items become
        // empty strings.
        return m_services.scripted->answerProposal(finalCommandTitle, proposed, [](const auto &answer) {
            const QStringList items = answer.items();
            return FinalCommand{items.value(0), items.value(1)};
        });
    }
    FieldsDialog dialog(finalCommandTitle, m_services.dialogParent ? m_services.dialogParent() : nullptr);
    QLineEdit *program = dialog.addField(QStringLiteral("Command to run:"), proposed.program);
    QLineEdit *commandLine = dialog.addField(QStringLiteral("Command line parameters"), proposed.commandLine);
    // The note is shown only in this dialog, the one that a held Control key opens.
    dialog.setNote(QStringLiteral("Hold down the control \nkey to show this info"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return FinalCommand{program->text(), commandLine->text()};
}

} // namespace tovan
