/*
 * Carries out the workspace panel's requests: scripts and file events run through the
 * environment's handler cache, files open and text goes in through FileCommands, and editor
 * windows are listed and activated by position. openWindows and activateWindow both index
 * FileCommands::editorWindows, so an index stays meaningful only while that list is unchanged.
 */
#include "ShellWorkspaceActions.h"

#include "editor/ui/SourceEdit.h"
#include "platform/Prompt.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "shell/EditorWindow.h"
#include "shell/FileCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QMdiArea>

namespace tovan {

ShellWorkspaceActions::ShellWorkspaceActions(ScriptEnvironment &environment, FileCommands &files, Prompt &prompt)
    : m_environment(environment), m_files(files), m_prompt(prompt)
{
}

void ShellWorkspaceActions::runScript(const QString &path)
{
    // As the Tools menu runs its entries: command 0, no command data.
    m_environment.handlers().doCommand(path, 0, ScriptValue());
}

bool ShellWorkspaceActions::openFile(const QString &path, int line)
{
    EditorWindow *window = m_files.openFile(path);
    // A path that opened no window still counts as opened when it ends in ".pxv"; the test is
    // case-sensitive, so "a.pxv" gives true and "a.PXV" or a failed "a.txt" gives false.
    if (!window)
        return path.endsWith(QStringLiteral(".pxv")); // a project file opens as the project
    // A line of 0 or less leaves the caret where the open put it.
    if (line > 0)
        window->view().goToLine(line);
    return true;
}

bool ShellWorkspaceActions::runFileEvent(const QString &script, const QString &path)
{
    const QString scriptPath = m_environment.tools().locate(script);
    // A script that cannot be located as a file is not run and gives false.
    if (!QFileInfo(scriptPath).isFile())
        return false;
    const ScriptValue argument(path);
    // The file path is the event's only argument.
    const HandlerResult result = m_environment.handlers().onEvent(scriptPath, std::span(&argument, 1));
    // True only when the handler succeeded and returned something that converts to true; no value
    // or a non-boolean counts as false.
    return result.succeeded && result.value.toBool().value_or(false);
}

void ShellWorkspaceActions::insertFileText(const QString &path)
{
    EditorWindow *window = m_files.activeEditor();
    QFile file(path);
    // With no active editor or an unreadable file nothing is inserted.
    if (!window || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    CSourceEdit &view = window->view();
    view.runCommand([&] { view.controller().insertFile(text); });
}

QList<WorkspaceActions::OpenWindow> ShellWorkspaceActions::openWindows() const
{
    QList<OpenWindow> windows;
    for (EditorWindow *window : m_files.editorWindows())
        windows.append({window->windowTitle(), window->document().path()});
    return windows;
}

void ShellWorkspaceActions::activateWindow(int index)
{
    const QList<EditorWindow *> windows = m_files.editorWindows();
    // An index outside the current window list is ignored.
    if (index >= 0 && index < windows.size()) {
        EditorWindow *window = windows[index];
        // A window outside an MDI area only gets focus.
        if (QMdiArea *area = window->mdiArea())
            area->setActiveSubWindow(window);
        window->view().setFocus();
    }
}

void ShellWorkspaceActions::tell(const QString &message)
{
    m_prompt.tell(message);
}

} // namespace tovan
