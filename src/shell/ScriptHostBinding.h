#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tovan {

class BrowserPackages;
class CommandSender;
struct ConfiguredFolders;
class ProjectScriptClasses;
class ProjectSession;
class DocumentManager;
class FileCommands;
class HostUiObjects;
class MapFileService;
class OpenIndexFiles;
class OutputPanel;
class OutputPanelSink;
class Prompt;
class ScriptEnvironment;
class ShellHostDialogs;
class ShellHostServices;
class ShellOutputPanel;
class ValueMap;

// Gives every script of the environment its Host over the running application (editors, dialogs, map and index
// files, the process globals) and event scripts the Editor objects of their documents' windows.
class ScriptHostBinding
{
public:
    struct Parts {
        ScriptEnvironment &environment;
        FileCommands &files;
        MapFileService &mapFiles;
        QString dataDirectory;
        QString indexDirectory;                // where relative index file names resolve (the help's Documents)
        Prompt &prompt;                        // a scripted prompt answers the dialogs too
        std::function<QWidget *()> dialogParent;
        std::function<void()> updatePreferences;
        CommandSender *commands = nullptr;     // Application.sendCommand
        ProjectSession *projects = nullptr;    // Host's project members, Project objects
        BrowserPackages *browser = nullptr;    // the shared Browser object
    };

    explicit ScriptHostBinding(Parts parts);
    ~ScriptHostBinding();
    ScriptHostBinding(const ScriptHostBinding &) = delete;
    ScriptHostBinding &operator=(const ScriptHostBinding &) = delete;

    // Publishes the shared item "File" (FileUtilities) with the configured folders.
    void publishFileUtilities(const ConfiguredFolders &folders);

    // Clean-up at exit: the globals are let go and the open index files saved.
    void releaseAll();

    // Output objects of scripts reach this panel from now on.
    void setOutputPanel(OutputPanel &panel, OutputPanelSink &sink);

    // Host's menus, toolbars and progress windows come from here on.
    void setUiObjects(HostUiObjects &ui) { m_ui = &ui; }

    // The process globals, where start-up publishes the objects scripts reach by fixed names.
    ValueMap &globals() { return *m_globals; }

private:
    ScriptEnvironment &m_environment;
    DocumentManager &m_documents;
    std::shared_ptr<ValueMap> m_globals;
    std::unique_ptr<OpenIndexFiles> m_indexFiles;
    std::unique_ptr<ShellHostDialogs> m_dialogs;
    std::unique_ptr<ShellHostServices> m_services;
    std::unique_ptr<ShellOutputPanel> m_outputPanel;
    HostUiObjects *m_ui = nullptr;
    std::unique_ptr<ProjectScriptClasses> m_projectClasses;
};

} // namespace tovan
