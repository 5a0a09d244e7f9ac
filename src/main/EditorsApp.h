#pragma once

#include "app/CommandLineRequest.h"
#include "app/Directories.h"
#include "app/Preferences.h"
#include "app/Profile.h"
#include "app/SingleInstance.h"
#include "help/ui/HelpView.h"
#include "app/StartupSettings.h"
#include "app/UserFolders.h"
#include "editor/EditAction.h"
#include "platform/ManualResetEvent.h"
#include "platform/OutputSink.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

namespace tovan {

class CMainFrame;
class CXApplication;
class EditCommands;
class FileChooser;
class AuxInfoStore;
class BackupStore;
class ChannelServer;
class CommandRouter;
class EditorWindow;
class DocumentManager;
class DocumentTypeRegistry;
class FileCommands;
class FindParameters;
class SearchCommands;
class SyntaxKeywords;
class SyntaxSetup;
class SyntaxStyleTable;
class DocumentTypeEventScripts;
class FileEventScripts;
class SmartKeyScripts;
class MapFileService;
class StatusPanes;
class OutputPanel;
class OutputPanelSink;
class PreferencesCommand;
class ProjectCommands;
class ShellWorkspaceActions;
class WorkspacePanel;
class WorkspaceTabs;
class ScriptCommandKeys;
class ScriptEnvironment;
class ScriptHostBinding;
class ScriptMenus;
class MainWindowHotkeys;
class ScriptToolBars;
class RegistryStandIn;
class ShellUiObjects;
class ShellApplication;
class TerminationSignals;
class UiThreadCall;
namespace html {
class HtmlTagTable;
}

// The application object: fixes the directory layout, reads the settings, wires every part of the IDE once at
// start-up (InitInstance) and takes it down again at exit (the main window's close, then ExitInstance).
class CEditorsApp : public QApplication
{
    Q_OBJECT
public:
    // `instance` is this start's single-instance check (none in a start that has no channel).
    CEditorsApp(int &argc, char **argv, std::unique_ptr<SingleInstance> instance = nullptr);
    ~CEditorsApp() override;

    // The start-up sequence; false ends the process without entering the event loop.
    bool InitInstance();
    // The single-instance check, before any display is opened: a start that handed its request to the running
    // IDE is done (role HandedOver, with its exit code).
    static std::unique_ptr<SingleInstance> handOffToRunningInstance(int argc, char **argv);
    // Writes the settings back; returns the process exit code.
    int ExitInstance();
    // Idle processing, once per idle period after start-up; returns whether more idle time is wanted.
    bool OnIdle(int idleCount);

    const Directories &directories() const { return m_directories; }
    const StartupSettings &settings() const { return m_settings; }
    const CommandLineRequest &commandLine() const { return m_commandLine; }
    OutputSink &output() { return *m_output; }
    Prompt &prompt() { return *m_prompt; }
    // What every script of the process shares; exists from the script-engine step of start-up on.
    ScriptEnvironment &scriptEnvironment() { return *m_scriptEnvironment; }
    // Stays set from the moment shutdown begins; worker threads wait on it with a timeout.
    const ManualResetEvent &shutdownEvent() const { return m_shutdown; }
    const ManualResetEvent &workspaceRefreshEvent() const { return m_workspaceRefresh; }
    bool isClosing() const { return m_closing; }
    // The workspace panel's tabs as scripts reach them; none before the panel is built or when it is not.
    WorkspaceTabs *workspaceTabs() const;
    bool isCleanupDone() const { return m_cleanupDone; }

    // Runs one of the four scripts of the Tools folder's `EventHandlers/Startup`; false when the file is missing.
    bool runStartupScript(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Start-up, in order.
    void loadSharedBitmapsAndCursors();
    void registerScriptEngines();
    void readEditorShowState();
    void createFindParameters();
    bool loadDirectoriesAndSettings();
    void readBrowserAndCheckerOptions();
    void loadSyntaxColors();
    QString syntaxColorsPath() const;
    void showSyntaxColors();
    void saveSyntaxColors();
    void createDocumentManager();
    void readDefaultExtension();
    void createMainWindow();
    void createEditorMenus();
    void createOutputPanel();
    void addMainWindowCommands();
    void createScriptMenus();
    std::shared_ptr<CXApplication> scriptApplication() const;
    void buildWorkspaceTabs();
    void createProjectCommands();
    // The folder of the Projects tab and of New Project: the working directory, else MyProjects.
    QString projectsFolder() const;
    // Where help index files are found and made; also where scripts' relative index file names resolve.
    QString indexFolder() const;
    HelpViewServices helpViewServices();
    void showMainWindow();
    void showSplash();
    void showTipOfTheDay();
    void addHelpCommands();
    void registerChannelNames();
    void runOnStartup();
    bool actOnCommandLine();
    // The command channel: commands wait in order while start-up runs or a modal dialog is open, and are
    // refused once closing begins.
    void queueChannelCommand(const QByteArray &command, std::function<void(const QByteArray &)> reply);
    void serveChannelCommands();
    // Carries out an open or exec request; empty when done, else why not.
    QString carryOut(const CommandLineRequest &request);
    void bringMainWindowForward();
    void goToRowAndColumn(EditorWindow &window, int row, int column);
    void postStartupFinished();
    void onStartupFinished();

    // Exit, in order; true when the main window may close.
    bool runExitSequence();
    bool hasActiveChildProcesses() const;
    void stopChildProcesses();
    bool isScriptExecuting() const;
    void runCloseFileScripts();
    bool saveModifiedDocuments();
    void releaseDocumentTypeObjects();
    void writeHotkeys();
    void closeHelpViewer();
    void releasePublishedObjects();
    void saveLayout();
    bool automationClientsHoldObjects() const;
    void writeEditorShowState();
    void destroyDocumentManager();

    // The preferences as they now are, applied where they show (line numbers, the output panel's scrolling).
    void showTabOptions();
    EditSettings editingSettings() const;
    void applyPreferences();

    // Idle processing.
    void onAboutToBlock();
    void giveDocumentsIdleTurn();

    void closeOnTerminationSignal();
    void announceReady();

    const UserFolders m_userFolders;
    Directories m_directories;
    Profile m_profile;
    StartupSettings m_settings;
    Preferences m_preferences;
    CommandLineRequest m_commandLine;
    std::unique_ptr<MapFileService> m_mapFiles;
    std::unique_ptr<RegistryStandIn> m_registry; // registry.ini beside the profile
    std::unique_ptr<MainWindowHotkeys> m_hotkeys; // Hotkeys.bin
    std::unique_ptr<AuxInfoStore> m_auxInfo;
    std::unique_ptr<BackupStore> m_backups;
    std::unique_ptr<SyntaxStyleTable> m_syntaxStyles;
    std::unique_ptr<SyntaxKeywords> m_keywords;
    std::unique_ptr<SyntaxSetup> m_syntax;

    StderrOutput m_stderr;
    std::unique_ptr<OutputPanelSink> m_panelOutput;   // the output panel's text, from the first message on
    std::unique_ptr<OutputSink> m_echoedOutput;
    OutputSink *m_output = &m_stderr;
    std::unique_ptr<Prompt> m_prompt;
    bool m_echo = false;
    // The HTML checker's tags, read once; before the main window, whose commands use them.
    std::unique_ptr<html::HtmlTagTable> m_htmlTags;
    // Commands by number for Application.sendCommand; outlives the script environment like the Host binding.
    std::unique_ptr<CommandRouter> m_commandRouter;
    // Menus and toolbars that scripts reach; they outlive the script environment like the Host binding.
    std::unique_ptr<ScriptMenus> m_scriptMenus;
    std::unique_ptr<ScriptToolBars> m_toolBars;
    std::unique_ptr<ShellUiObjects> m_uiObjects;
    // Application's way into the main window; the workspace panel hands its tabs over here.
    std::unique_ptr<ShellApplication> m_shellApplication;
    // Outlives the script environment, whose Host objects use it.
    std::unique_ptr<ScriptHostBinding> m_scriptHost;
    // Declared after the output and prompt it uses, so that it goes (and its workers end) before them.
    std::unique_ptr<UiThreadCall> m_uiThreadCall;
    std::unique_ptr<ScriptEnvironment> m_scriptEnvironment;
    std::unique_ptr<FileEventScripts> m_fileEvents;
    std::unique_ptr<SmartKeyScripts> m_smartKeyScripts;
    std::unique_ptr<DocumentTypeEventScripts> m_typeEvents;

    // Before the main window, whose document windows name these types.
    std::unique_ptr<DocumentTypeRegistry> m_documentTypes;

    ManualResetEvent m_workspaceRefresh;
    ManualResetEvent m_shutdown;
    TerminationSignals *m_termination = nullptr;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<FileChooser> m_fileChooser;
    DocumentManager *m_documents = nullptr;   // owned by the main window
    FileCommands *m_fileCommands = nullptr;   // owned by the main window
    StatusPanes *m_statusPanes = nullptr;     // owned by the main window
    EditCommands *m_editCommands = nullptr;
    std::unique_ptr<FindParameters> m_findParameters;
    SearchCommands *m_searchCommands = nullptr; // owned by the main window
    ScriptCommandKeys *m_commandKeys = nullptr; // owned by the main window
    OutputPanel *m_outputPanel = nullptr;       // owned by the main window
    PreferencesCommand *m_preferencesCommand = nullptr; // owned by the main window
    ProjectCommands *m_projects = nullptr;      // owned by the main window
    std::unique_ptr<ShellWorkspaceActions> m_workspaceActions;
    WorkspacePanel *m_workspacePanel = nullptr; // owned by the main window

    std::unique_ptr<SingleInstance> m_instance;
    ChannelServer *m_channel = nullptr;
    struct ChannelCommand
    {
        QByteArray text;
        std::function<void(const QByteArray &)> reply;
    };
    std::deque<ChannelCommand> m_channelCommands;
    QTimer m_channelRetry;
    bool m_startupFailed = false;
    bool m_startupComplete = false;
    bool m_startupScriptStarted = false;
    bool m_startupScriptDone = false;
    bool m_cleanupDone = false;
    bool m_closing = false;
    bool m_exitSequenceRunning = false;
    bool m_closeWhenStarted = false;

    int m_idleCount = 0;
    bool m_moreIdleWanted = false;
    QTimer m_moreIdleTimer;
    QElapsedTimer m_sinceDocumentsIdleTurn;
};

} // namespace tovan
