/*
 * Connects the Project menu and the routed command numbers to a ProjectSession, and serves as that
 * session's hooks back into the IDE. Session signals update the title and enable Save and Close,
 * and an open stores its path as the workspace to reload. New and Open take their path either from
 * a ScriptedPrompt's answer or from a dialog, then hand it to the session.
 */
#include "ProjectCommands.h"

#include "app/Preferences.h"
#include "platform/OutputSink.h"
#include "platform/Prompt.h"
#include "platform/ScriptedPrompt.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "shell/CommandRouter.h"
#include "shell/EditorWindow.h"
#include "shell/FileCommands.h"
#include "shell/ProjectDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace tovan {

namespace {

// Fixed numbers under which registerWith exposes the four commands to the router.
enum ProjectCommand { NewProjectCommand = 40285, OpenProjectCommand = 40053, SaveProjectCommand = 40290,
                      CloseProjectCommand = 40069 };

} // namespace

ProjectCommands::ProjectCommands(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_session(m_parts.records, m_parts.output, *this)
{
    // On open, the path becomes the profile's reload path and the title suffix becomes " - " plus
    // the project title, for example " - Demo".
    connect(&m_session, &ProjectSession::opened, this, [this](const QString &path) {
        m_parts.reloadWorkspacePath = path;
        emit titleChanged(QStringLiteral(" - ") + m_session.current()->title());
        updateActions();
    });
    connect(&m_session, &ProjectSession::closed, this, [this] {
        emit titleChanged(QString());
        updateActions();
    });
}

ProjectCommands::~ProjectCommands() = default;

void ProjectCommands::addTo(QMenu &menu)
{
    menu.addAction(QStringLiteral("New Projec&t..."), this, &ProjectCommands::newProject);
    menu.addAction(QStringLiteral("Op&en Project..."), this, &ProjectCommands::openProject);
    // Save and Close are kept so updateActions can enable them only while a project is open; its
    // null checks let it run before addTo.
    m_save = menu.addAction(QStringLiteral("Save P&roject"), this, &ProjectCommands::saveProject);
    // The lambda passes exiting as false; a direct slot would receive triggered's checked argument
    // as exiting.
    m_close = menu.addAction(QStringLiteral("Close Projec&t"), this, [this] { closeProject(); });
    updateActions();
}

void ProjectCommands::registerWith(CommandRouter &router)
{
    router.add(NewProjectCommand, [this](EditorWindow *) { newProject(); });
    router.add(OpenProjectCommand, [this](EditorWindow *) { openProject(); });
    router.add(SaveProjectCommand, [this](EditorWindow *) { saveProject(); });
    router.add(CloseProjectCommand, [this](EditorWindow *) { closeProject(); });
}

void ProjectCommands::updateActions()
{
    const bool open = m_session.current() != nullptr;
    if (m_save)
        m_save->setEnabled(open);
    if (m_close)
        m_close->setEnabled(open);
}

void ProjectCommands::newProject()
{
    QString path;
    // A ScriptedPrompt means a script supplies the answer, so no dialog is shown.
    if (auto *scripted = dynamic_cast<ScriptedPrompt *>(&m_parts.prompt)) {
        // "=folder;name"
        const ScriptedPrompt::DialogAnswer answer = scripted->answerDialog(QStringLiteral("New Project"));
        const QStringList items = answer.items();
        if (answer.kind != ScriptedPrompt::DialogAnswer::Kind::Value || items.size() < 2 || items[1].isEmpty())
            return;
        // The answer "C:\Work;Demo" gives "C:/Work/Demo.pxv"; a missing or empty name ends the
        // command.
        path = QDir::fromNativeSeparators(items[0]) + u'/' + items[1] + QStringLiteral(".pxv");
    } else {
        NewProjectDialog dialog(m_parts.projectsFolder(), m_parts.dialogParent());
        if (dialog.exec() != QDialog::Accepted)
            return;
        path = dialog.projectPath();
    }
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        if (m_parts.prompt.ask(QStringLiteral("The project file \"") + path
                                   + QStringLiteral("\" exists already.\nDo you want to replace it?"),
                               PromptButtons::YesNo)
            != PromptAnswer::Yes)
            return;
        // Replacing the open project's own file closes that project first, and a cancelled close
        // keeps the file.
        if (m_session.current() && m_session.current()->path() == QFileInfo(path).absoluteFilePath()
            && !closeProject())
            return;
        // The old file is removed before the session creates the new one. A failure is reported to
        // the output and ends the command.
        if (!QFile::remove(path)) {
            m_parts.output.output(QStringLiteral("Error: Project file \"") + path
                                  + QStringLiteral("\" cannot be replaced"));
            return;
        }
    }
    m_session.newProject(path);
}

void ProjectCommands::openProject()
{
    QString path;
    if (auto *scripted = dynamic_cast<ScriptedPrompt *>(&m_parts.prompt)) {
        const ScriptedPrompt::DialogAnswer answer = scripted->answerDialog(QStringLiteral("Open Project"));
        if (answer.kind != ScriptedPrompt::DialogAnswer::Kind::Value)
            return;
        path = answer.value;
    } else {
        path = QFileDialog::getOpenFileName(m_parts.dialogParent(), QStringLiteral("Open Project"),
                                            m_parts.projectsFolder(), QStringLiteral("Projects (*.pxv)"));
    }
    if (!path.isEmpty())
        m_session.openProject(path);
}

void ProjectCommands::saveProject()
{
    m_session.save();
}

bool ProjectCommands::closeProject(bool exiting)
{
    // No open project counts as success. m_closing makes any call that arrives during the
    // session's close return true without closing again.
    if (!m_session.current() || m_closing)
        return true;
    // When exiting, neither the save pass nor the close-all question runs. Cancelling the save
    // pass leaves the project open.
    const bool askAboutWindows = m_parts.preferences.showCloseAllWindowsDialogOnProjectClose && !exiting;
    if (askAboutWindows && !m_parts.files.saveModifiedDocuments())
        return false;
    m_closing = true;
    m_session.close();
    m_closing = false;
    // The close-all question comes only after the session has closed, and only while windows
    // remain.
    if (askAboutWindows && !m_parts.files.editorWindows().isEmpty()
        && m_parts.prompt.ask(QStringLiteral("Close all documents?"), PromptButtons::YesNo) == PromptAnswer::Yes)
        m_parts.files.closeAll();
    return true;
}

void ProjectCommands::runEvent(ProjectEvent event)
{
    // Indexed by the event's underlying value, so the order of ProjectEvent must match this list.
    static const char *const scripts[] = {"onNewProject.script", "onSaveProject.script", "onCloseProject.script",
                                          "onModifyReadOnly.script"};
    const QString path = m_parts.environment.tools().locate(QStringLiteral("EventHandlers/Project/")
                                                            + QLatin1StringView(scripts[int(event)]));
    if (QFileInfo(path).isFile())
        m_parts.environment.handlers().onNotify(path, {});
}

std::vector<OpenEditorEntry> ProjectCommands::openEditors(bool &maximized)
{
    std::vector<OpenEditorEntry> editors;
    for (EditorWindow *window : m_parts.files.editorWindows()) {
        // Output views, hidden windows and untitled documents are not stored.
        if (window->outputView() || !window->isVisible() || window->document().path().isEmpty())
            continue;
        editors.push_back({window->document().path(), window->captureState()});
    }
    EditorWindow *active = m_parts.files.activeEditor();
    // With no active editor the layout counts as maximized.
    maximized = !active || active->isMaximized();
    return editors;
}

void ProjectCommands::restoreEditors(const std::vector<OpenEditorEntry> &editors, bool maximized)
{
    for (const OpenEditorEntry &entry : editors) {
        // Entries whose file is gone are skipped, and a failed open gets no state.
        if (!QFileInfo(entry.path).isFile())
            continue;
        if (EditorWindow *window = m_parts.files.openFile(entry.path))
            window->applyState(entry.state, maximized);
    }
}

bool ProjectCommands::allowOverwriteChangedFile(const QString &path)
{
    return m_parts.prompt.ask(QStringLiteral("The project file \"") + path
                                  + QStringLiteral("\" was changed by another program.\nDo you want to overwrite it?"),
                              PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

} // namespace tovan
