#pragma once

#include "workspace/ui/WorkspaceActions.h"

namespace tovan {

class FileCommands;
class Prompt;
class ScriptEnvironment;

// The workspace panel's requests carried out over the open documents and the script handlers.
class ShellWorkspaceActions final : public WorkspaceActions
{
public:
    ShellWorkspaceActions(ScriptEnvironment &environment, FileCommands &files, Prompt &prompt);

    void runScript(const QString &path) override;
    bool openFile(const QString &path, int line) override;
    bool runFileEvent(const QString &script, const QString &path) override;
    void insertFileText(const QString &path) override;
    QList<OpenWindow> openWindows() const override;
    void activateWindow(int index) override;
    void tell(const QString &message) override;

private:
    ScriptEnvironment &m_environment;
    FileCommands &m_files;
    Prompt &m_prompt;
};

} // namespace tovan
