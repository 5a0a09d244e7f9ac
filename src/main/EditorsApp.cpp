#include "EditorsApp.h"

#include "app/ChannelCommand.h"
#include "app/DocumentTypeRegistry.h"
#include "app/EchoedOutput.h"
#include "app/MapFileService.h"
#include "app/PreferencesMap.h"
#include "app/ProcessLocale.h"
#include "app/RegistryStandIn.h"
#include "editor/AuxInfoStore.h"
#include "editor/BackupStore.h"
#include "editor/RowColumnPlace.h"
#include "editor/SyntaxColorsFile.h"
#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxStyleTable.h"
#include "editor/ui/SyntaxColorsDialog.h"
#include "editor/ui/SyntaxSetup.h"
#include "editor/ui/SourceEdit.h"
#include "objects/Application.h"
#include "objects/Collections.h"
#include "objects/List.h"
#include "platform/ChannelServer.h"
#include "objects/MainWindowHotkeys.h"
#include "platform/ScriptedPrompt.h"
#include "platform/TerminationSignals.h"
#include "platform/UiThreadCall.h"
#include "scripting/DocumentTypeEventScripts.h"
#include "scripting/FileEventScripts.h"
#include "scripting/SmartKeyScripts.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "objects/FindObjects.h"
#include "objects/ValueMap.h"
#include "search/FindParameters.h"
#include "shell/EditCommands.h"
#include "shell/EditorLocationOpener.h"
#include "shell/ErrorStepTarget.h"
#include "shell/FileChooser.h"
#include "shell/DocumentManager.h"
#include "shell/FileCommands.h"
#include "shell/MainFrame.h"
#include "shell/StatusPanes.h"
#include "shell/WindowMenu.h"
#include "shell/PreferencesCommand.h"
#include "shell/TabOptionsDialog.h"
#include "shell/PrintCommands.h"
#include "shell/ProjectCommands.h"
#include "shell/ShellWorkspaceActions.h"
#include "workspace/ui/WorkspacePanel.h"
#include "workspace/ProjectFile.h"
#include "shell/SearchCommands.h"
#include "html/HtmlTagTable.h"
#include "shell/BrowserCommand.h"
#include "shell/CommandRouter.h"
#include "shell/HtmlCheckCommands.h"
#include "shell/ToolsMenu.h"
#include "shell/MessageBoxPrompt.h"
#include "shell/OutputContextHelp.h"
#include "shell/EditorContextHelp.h"
#include "shell/TipOfTheDay.h"
#include "help/JavadocIndexer.h"
#include "help/ui/HelpView.h"
#include "shell/OutputEditorCommands.h"
#include "shell/OutputEditorViews.h"
#include "shell/ScriptCommandKeys.h"
#include "objects/FileUtilities.h"
#include "shell/ScriptHostBinding.h"
#include "shell/ScriptMenus.h"
#include "shell/ScriptToolBars.h"
#include "shell/ShellApplication.h"
#include "shell/ShellUiObjects.h"
#include "tools/OutputPanelSink.h"
#include "tools/ui/OutputEditPanel.h"
#include "tools/ui/OutputPanel.h"

#include <QAbstractEventDispatcher>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QUrl>

#include <cstdio>

namespace tovan {

namespace {

const QString productName = QStringLiteral("Tovan");

// The installation root: the tree beside the (resolved) executable, unless TOVAN_ROOT names another.
Directories installationDirectories(const QString &userDataFolder)
{
    const QString configured = qEnvironmentVariable("TOVAN_ROOT");
    if (!configured.isEmpty())
        return Directories(QDir::cleanPath(QDir(configured).absolutePath()), userDataFolder);
    Directories::Tree tree = Directories::Tree::Private;
    const QString root = Directories::installedRoot(QCoreApplication::applicationDirPath(), tree);
    return Directories(root, userDataFolder, tree);
}

bool environmentFlag(const char *name)
{
    return qEnvironmentVariable(name) == QLatin1StringView("1");
}

// Scripted answers when a test gives them; without a display nobody could click a message box, so it is
// answered cautiously and shown on standard error instead.
std::unique_ptr<Prompt> makePrompt()
{
    if (qEnvironmentVariableIsSet("TOVAN_PROMPT_ANSWERS"))
        return std::make_unique<ScriptedPrompt>(ScriptedPrompt::parseAnswers(qEnvironmentVariable("TOVAN_PROMPT_ANSWERS")),
                                                stdout);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1StringView("offscreen") || platform == QLatin1StringView("minimal"))
        return std::make_unique<ScriptedPrompt>(QStringList(), stderr);
    return std::make_unique<MessageBoxPrompt>(productName);
}

const QString busyWithChildProcesses = productName
    + QStringLiteral(" is busy either executing a script or has one or \nmore child processes. If you exit now you will "
                     "\ninterrupt the current processing. \n\nDo you want to exit now?");
const QString busyWithScript = productName
    + QStringLiteral(" is busy executing a script. If you exit now you will \ninterrupt current processing and will "
                     "likely cause a crash.\nUnless the script has stopped responding, we recommend that\nyou let it "
                     "finish. Do you want to exit now?");
const QString objectsStillHeld = QStringLiteral("Warning: ") + productName
    + QStringLiteral(" still has component objects that have not been deleted. \nYou should eixt if you know that no "
                     "other application is using this application. \nDo you want to exit now?");

} // namespace

CEditorsApp::CEditorsApp(int &argc, char **argv, std::unique_ptr<SingleInstance> instance)
    : QApplication(argc, argv)
    , m_userFolders(UserFolders::fromEnvironment())
    , m_directories(installationDirectories(m_userFolders.data))
    , m_termination(new TerminationSignals(this))
{
    connect(m_termination, &TerminationSignals::terminationRequested, this, &CEditorsApp::closeOnTerminationSignal);
    // The toolkit has just taken the locale from the environment; numbers in files must not follow it.
    keepNumbersInCLocale();
    // The main window's close decides when the program ends, not the last window that happens to close.
    setQuitOnLastWindowClosed(false);

    // Output is kept for the panel from the start; until the panel shows it, it also goes to standard error.
    m_panelOutput = std::make_unique<OutputPanelSink>(m_stderr);
    m_output = m_panelOutput.get();
    m_echo = environmentFlag("TOVAN_OUTPUT_ECHO");
    if (m_echo) {
        m_echoedOutput = std::make_unique<EchoedOutput>(*m_panelOutput, stdout);
        m_output = m_echoedOutput.get();
    }
    m_prompt = makePrompt();

    m_moreIdleTimer.setSingleShot(true);
    m_moreIdleTimer.setInterval(0);
    m_instance = std::move(instance);
    m_channelRetry.setSingleShot(true);
    m_channelRetry.setInterval(100);
    connect(&m_channelRetry, &QTimer::timeout, this, &CEditorsApp::serveChannelCommands);
}

CEditorsApp::~CEditorsApp() = default;

bool CEditorsApp::InitInstance()
{
    m_profile = Profile(m_userFolders.profilePath());
    // The refresh and shutdown events are members, unset until signalled; the help file is found through
    // directories().helpFilePath(); the line-state clipboard format is a MIME type that needs no registration.
    loadSharedBitmapsAndCursors();
    m_commandLine = CommandLineRequest::parse(arguments().mid(1));
    registerScriptEngines();
    readEditorShowState();
    createFindParameters();
    if (!loadDirectoriesAndSettings()) {
        m_startupFailed = true;
        return false;
    }
    createDocumentManager();
    readDefaultExtension();
    createMainWindow();
    buildWorkspaceTabs();
    runStartupScript(QStringLiteral("onPreStartup.script"));
    showMainWindow();
    m_mainFrame->setBaseTitle(productName);
    showSplash();
    registerChannelNames();
    runOnStartup();
    if (!actOnCommandLine()) {
        m_startupFailed = true;
        return false;
    }
    runStartupScript(QStringLiteral("onRestore.script"));
    postStartupFinished();

    m_startupComplete = true;
    m_sinceDocumentsIdleTurn.start();
    installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &CEditorsApp::onAboutToBlock);
    QMetaObject::invokeMethod(this, &CEditorsApp::showTipOfTheDay, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &CEditorsApp::announceReady, Qt::QueuedConnection);
    if (m_closeWhenStarted)
        QMetaObject::invokeMethod(this, &CEditorsApp::closeOnTerminationSignal, Qt::QueuedConnection);
    return true;
}

void CEditorsApp::loadSharedBitmapsAndCursors()
{
    // Filled in by the editor views and the workspace panel.
}

std::unique_ptr<SingleInstance> CEditorsApp::handOffToRunningInstance(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ChannelEndpoint endpoint = ChannelEndpoint::forProfile(UserFolders::fromEnvironment().configuration);
    return std::make_unique<SingleInstance>(endpoint, CommandLineRequest::parse(arguments), QDir::currentPath(),
                                            stderr);
}

void CEditorsApp::registerScriptEngines()
{
    // Workers reach the user-interface thread through the application object until exit closes the way.
    m_uiThreadCall = std::make_unique<UiThreadCall>(this);
    // A worker's output written before it calls the user-interface thread is in the panel when the call runs.
    m_uiThreadCall->setBeforeEachCall([this] { m_panelOutput->flush(); });
    m_scriptEnvironment =
        std::make_unique<ScriptEnvironment>(*m_output, *m_prompt, m_directories.tools(), m_uiThreadCall.get());
    m_fileEvents = std::make_unique<FileEventScripts>(*m_scriptEnvironment);
    m_typeEvents = std::make_unique<DocumentTypeEventScripts>(*m_scriptEnvironment);
}

void CEditorsApp::readEditorShowState()
{
    // The document manager reads it when it is made with the main window: it opens the editor windows.
}

void CEditorsApp::createFindParameters()
{
    // Read from the profile once it is loaded; written back at exit.
    m_findParameters = std::make_unique<FindParameters>();
    // Scripts hear of a new find text, replacement, file types or folder through the update event scripts.
    const auto announce = [this](const char *script) {
        return [this, script](const QString &value) {
            const QString path =
                m_scriptEnvironment->tools().locate(QStringLiteral("EventHandlers/Updates/") + QLatin1StringView(script));
            if (!QFileInfo(path).isFile())
                return;
            const ScriptValue newValue(value);
            m_scriptEnvironment->handlers().onNotify(path, std::span(&newValue, 1));
        };
    };
    connect(m_findParameters.get(), &FindParameters::findWhatChanged, this, announce("onUpdateFindWhat.script"));
    connect(m_findParameters.get(), &FindParameters::replaceWithChanged, this, announce("onUpdateReplaceWith.script"));
    connect(m_findParameters.get(), &FindParameters::fileTypesChanged, this, announce("onUpdateFindFileTypes.script"));
    connect(m_findParameters.get(), &FindParameters::searchPathChanged, this,
            announce("onUpdateFindSearchPath.script"));
    registerFindClasses(m_scriptEnvironment->classes());
}

bool CEditorsApp::loadDirectoriesAndSettings()
{
    m_profile.load(*m_output);
    if (!m_directories.configure(m_profile, *m_prompt, *m_output))
        return false;
    m_scriptEnvironment->setTools(m_directories.toolsFolders());
    m_settings.load(m_profile, m_preferences);
    ++m_settings.runCount;
    m_scriptEnvironment->watchdog().setLimit(std::chrono::seconds(m_settings.synchronousScriptSeconds));
    // Without a folder of its own the search starts at home, never in the program's installation.
    m_findParameters->load(m_profile, QDir::homePath());
    if (!m_settings.locale.isEmpty() && !applyProcessLocale(m_settings.locale))
        m_output->output(QStringLiteral("Warning: the locale \"%1\" named in \"%2\" is not known on this system")
                             .arg(m_settings.locale, m_profile.path()));
    readBrowserAndCheckerOptions();
    loadSyntaxColors();
    m_mapFiles = std::make_unique<MapFileService>(m_directories.data(), *m_output);
    m_registry = std::make_unique<RegistryStandIn>(m_userFolders.configuration + QStringLiteral("/registry.ini"));
    m_registry->load(*m_output);
    // Collections are callable from scripts and stored in map files before the first map file opens.
    registerCollectionClasses(m_scriptEnvironment->classes(), m_mapFiles->objectRecords());
    projectfile::registerPackageClass(m_mapFiles->objectRecords());
    synchronisePreferences(*m_mapFiles, m_preferences); // no editor is open yet to act on changes
    // The per-file outlines and markers, and the backup copies taken when files open, live in the Data folder.
    m_auxInfo = std::make_unique<AuxInfoStore>(m_directories.data());
    m_auxInfo->load(*m_output);
    m_backups = std::make_unique<BackupStore>(m_directories.data());
    return true;
}

void CEditorsApp::readBrowserAndCheckerOptions()
{
    // The checker's switches are start-up settings; its tag list is the one colouring reads too.
    m_htmlTags = std::make_unique<html::HtmlTagTable>(
        html::HtmlTagTable::load(m_directories.tools() + QStringLiteral("/Data/Keywords/html/html tags.data")));
}

void CEditorsApp::loadSyntaxColors()
{
    // Default text and background follow the desktop's scheme, light or dark.
    m_syntaxStyles = std::make_unique<SyntaxStyleTable>(SyntaxSetup::systemColours(palette()));
    const SyntaxColorsFile::Outcome read = SyntaxColorsFile::read(syntaxColorsPath(), *m_syntaxStyles);
    if (!read.ok)
        m_output->output(read.message);
    m_syntaxStyles->fetchBuiltInStyles();
    m_keywords = std::make_unique<SyntaxKeywords>(m_directories.tools() + QStringLiteral("/Data/Keywords"),
                                                  *m_syntaxStyles);
    for (SyntaxKeywords::Language language :
         {SyntaxKeywords::Java, SyntaxKeywords::ScriptTags, SyntaxKeywords::JavaScript, SyntaxKeywords::VBScript})
        m_keywords->table(language);
    m_syntax = std::make_unique<SyntaxSetup>(*m_syntaxStyles, *m_keywords);
    m_syntax->setStyleOn(m_settings.styleOn);
    m_syntax->setOverlay(m_preferences.showOverlay, m_settings.overlayCharOffset);
}

QString CEditorsApp::syntaxColorsPath() const
{
    return m_directories.data() + QStringLiteral("/SyntaxColors.bin");
}

void CEditorsApp::showSyntaxColors()
{
    SyntaxColorsDialog dialog(*m_syntax, m_settings.customColors,
                              [this](const QString &path) { m_fileCommands->openFile(path); }, m_mainFrame.get());
    dialog.exec();
}

void CEditorsApp::saveSyntaxColors()
{
    const SyntaxColorsFile::Outcome written = SyntaxColorsFile::write(syntaxColorsPath(), *m_syntaxStyles);
    if (!written.ok)
        m_output->output(written.message);
}

void CEditorsApp::createDocumentManager()
{
    // The types and their handler folders follow the configured Tools folder; the document manager that makes
    // their windows comes with the main window.
    m_documentTypes = std::make_unique<DocumentTypeRegistry>(m_directories.toolsFolders(), *m_output);
    m_documentTypes->registerStandardTypes(m_mapFiles->activeFileTypesMap().get());
}

void CEditorsApp::readDefaultExtension()
{
    m_documentTypes->readDefaultExtension(m_profile);
}

void CEditorsApp::createMainWindow()
{
    m_hotkeys = std::make_unique<MainWindowHotkeys>(m_documentTypes->mainWindowCommands(),
                                                    m_directories.data() + QStringLiteral("/Hotkeys.bin"), *m_output);
    m_hotkeys->read();
    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->setCloseGuard([this] { return runExitSequence(); });
    createEditorMenus();
    // Every script's Host reaches the editors, dialogs and shared files from here on.
    m_commandRouter = std::make_unique<CommandRouter>(*m_documents);
    createProjectCommands();
    m_scriptHost = std::make_unique<ScriptHostBinding>(ScriptHostBinding::Parts{
        *m_scriptEnvironment, *m_fileCommands, *m_mapFiles, m_directories.data(), indexFolder(), *m_prompt,
        [this] { return static_cast<QWidget *>(m_mainFrame.get()); },
        [this] { m_preferencesCommand->readMap(); }, m_commandRouter.get(), &m_projects->session(),
        &m_projects->browser()});
    m_scriptHost->publishFileUtilities({m_directories.root(), m_directories.tools(), m_directories.data(),
                                        m_directories.documents(), m_directories.library(), m_directories.layout()});
    m_scriptHost->globals().set(QStringLiteral("FindParameters"),
                                ScriptValue(ScriptObjectPtr(std::make_shared<CXFindParameters>(*m_findParameters))));
    // The keys of script commands: the main window's, and each editor window's document type's.
    m_commandKeys = new ScriptCommandKeys(*m_documentTypes, *m_scriptEnvironment, m_mainFrame.get());
    m_commandKeys->attachMainWindow(*m_mainFrame);
    connect(m_documents, &DocumentManager::windowAdded, m_commandKeys,
            [this](EditorWindow *window) { m_commandKeys->attachEditorWindow(*window); });
    createOutputPanel();
    addMainWindowCommands();
    // Run Browser for HTML documents and the switch that shows its dialogs.
    (new BrowserCommand(m_fileCommands, m_settings.htmlBrowser,
                        {*m_output, [this] { m_panelOutput->clear(); }, dynamic_cast<ScriptedPrompt *>(m_prompt.get()),
                         [this] { return static_cast<QWidget *>(m_mainFrame.get()); }},
                        m_mainFrame.get()))
        ->addTo(m_mainFrame->topLevelMenu(QStringLiteral("&Tools")));
    // Check Syntax, Compile (F6) and Configure for pages and scripts.
    auto *htmlCheck = new HtmlCheckCommands(
        *m_fileCommands, m_settings, *m_htmlTags,
        {*m_output, dynamic_cast<ScriptedPrompt *>(m_prompt.get()),
         [this] { return static_cast<QWidget *>(m_mainFrame.get()); }},
        m_mainFrame.get());
    htmlCheck->addTo(m_mainFrame->topLevelMenu(QStringLiteral("&Tools")));
    htmlCheck->registerWith(*m_commandRouter);
    // The tool scripts of the Tools folder, and last Stop and the trace switch.
    (new ToolsMenu(*m_scriptEnvironment, m_mainFrame.get()))->addTo(m_mainFrame->topLevelMenu(QStringLiteral("&Tools")));
    createScriptMenus();
}

std::shared_ptr<CXApplication> CEditorsApp::scriptApplication() const
{
    return std::dynamic_pointer_cast<CXApplication>(m_scriptEnvironment->sharedObject(SharedItem::Application));
}

void CEditorsApp::createScriptMenus()
{
    m_scriptMenus = std::make_unique<ScriptMenus>(*m_documentTypes, *m_scriptEnvironment, *m_mainFrame->menuBar());
    m_toolBars = std::make_unique<ScriptToolBars>(*m_mainFrame, *m_scriptMenus, *m_registry, m_scriptHost->globals());
    m_uiObjects = std::make_unique<ShellUiObjects>(*m_scriptEnvironment, *m_scriptMenus, m_toolBars.get(),
                                                   [this] { return static_cast<QWidget *>(m_mainFrame.get()); });
    m_scriptHost->setUiObjects(*m_uiObjects);
    m_shellApplication = std::make_unique<ShellApplication>(ShellApplication::Parts{
        *m_mainFrame, *m_registry, m_settings, [this](bool shown) { m_settings.showOutputPanel = shown; },
        [this](bool shown) { m_settings.showProjectPanel = shown; }});
    m_shellApplication->setOutputPanel(m_outputPanel);
    if (const auto application = scriptApplication())
        application->setShell(m_shellApplication.get());
    const auto activeType = [this]() -> CEditorMultiDocTemplate * {
        EditorWindow *window = m_documents->activeEditor();
        return window ? m_documentTypes->typeNamed(window->document().documentTypeName()) : nullptr;
    };
    m_commandRouter->setOtherCommands(
        [this, activeType](int number) { m_scriptMenus->sendCommand(number, activeType()); });
    connect(&m_mainFrame->mdiArea(), &QMdiArea::subWindowActivated, m_scriptMenus.get(),
            [this, activeType] { m_scriptMenus->showMenusOfType(activeType()); });
}

void CEditorsApp::createProjectCommands()
{
    m_projects = new ProjectCommands({*m_scriptEnvironment, *m_fileCommands, m_mapFiles->objectRecords(), *m_output,
                                      *m_prompt, m_preferences, m_settings.reloadWorkspacePath,
                                      [this] { return projectsFolder(); },
                                      [this] { return static_cast<QWidget *>(m_mainFrame.get()); }},
                                     m_mainFrame.get());
    m_projects->addTo(m_mainFrame->topLevelMenu(QStringLiteral("&Project")));
    m_projects->registerWith(*m_commandRouter);
    // A project file opened from File > Open, the command line or the recent files opens as the project.
    m_fileCommands->setProjectOpener([this](const QString &path) { return m_projects->session().openProject(path); });
    connect(m_projects, &ProjectCommands::titleChanged, this,
            [this](const QString &suffix) { m_mainFrame->setBaseTitle(productName + suffix); });
}

QString CEditorsApp::projectsFolder() const
{
    const QString &working = m_settings.workingDirectoryPath;
    if (!working.isEmpty() && QFileInfo(working).isDir())
        return working;
    QDir().mkpath(m_directories.myProjects());
    return QFileInfo(m_directories.myProjects()).isDir() ? m_directories.myProjects() : m_directories.root();
}

void CEditorsApp::createEditorMenus()
{
    FileServices services{*m_output, *m_prompt, m_auxInfo.get(), m_backups.get(), m_fileEvents.get()};
    services.showStatus = [this](const QString &text) { m_mainFrame->statusBar()->showMessage(text); };
    FileOptions options;
    options.tabSize = m_settings.tabSize;
    options.convertEntireLine = m_settings.convertEntireLine != 0;
    options.openConversion = m_settings.openConversion;
    options.saveConversion = m_settings.saveConversion;
    options.badCharacterCode = char(m_settings.badCharacter);
    options.preferences = m_preferences;
    EditorSetup setup{services, options, m_settings.maxCaptionAbbreviatedNameLength,
                      m_preferences.showLineNumbers, m_settings.autoExtendedScrollSpeed};
    setup.editing = editingSettings();
    m_smartKeyScripts = std::make_unique<SmartKeyScripts>(*m_scriptEnvironment);
    setup.smartKeys = m_smartKeyScripts.get();
    setup.outputView = outputEditorViews([this]() -> FileCommands & { return *m_fileCommands; }, m_syntax.get(),
                                         m_scriptEnvironment->handlers());

    m_fileChooser = std::make_unique<FileDialogChooser>();
    m_documents = new DocumentManager(*m_documentTypes, m_mainFrame->mdiArea(), setup,
                                      m_settings.currentUserDirectoryPath, m_mainFrame.get());
    connect(m_documents, &DocumentManager::documentCreated, this, [this] { m_workspaceRefresh.set(); });
    m_documents->setScripts(m_typeEvents.get());
    m_documents->readEditorShowState(m_profile);
    m_fileCommands = new FileCommands(*m_documents, *m_fileChooser, m_mainFrame.get());
    m_fileCommands->setToolsFolders(m_directories.toolsFolders());
    m_statusPanes = new StatusPanes(*m_mainFrame, *m_documents);
    QMenu &fileMenu = m_mainFrame->topLevelMenu(QStringLiteral("&File"));
    m_fileCommands->addTo(fileMenu);
    auto *printing = new PrintCommands([this] { return m_fileCommands->activeEditor(); }, m_mainFrame.get());
    printing->addTo(fileMenu);
    m_editCommands = new EditCommands([this] { return m_fileCommands->activeView(); }, m_mainFrame.get());
    m_editCommands->setFoldScripts(m_fileEvents.get());
    m_editCommands->addTo(*m_mainFrame->menuBar()->addMenu(QStringLiteral("&Edit")));
    connect(&m_mainFrame->mdiArea(), &QMdiArea::subWindowActivated, m_editCommands,
            [this] { m_editCommands->watch(m_fileCommands->activeView()); });
    m_searchCommands = new SearchCommands(*m_findParameters, [this] { return m_fileCommands->activeView(); },
                                          *m_output, m_mainFrame.get(), m_mainFrame.get());
    m_searchCommands->addTo(*m_mainFrame->menuBar()->addMenu(QStringLiteral("&Search")));
    m_searchCommands->setRunningJobs(&m_scriptEnvironment->runningJobs());
    m_searchCommands->setClearOutput([this] { m_panelOutput->clear(); });
    connect(&m_mainFrame->mdiArea(), &QMdiArea::subWindowActivated, m_searchCommands,
            [this] { m_searchCommands->watch(m_fileCommands->activeView()); });
    // Every editor view colours with the process's styles from the moment its window first comes forward; output
    // documents keep the output font, as the panel does.
    connect(&m_mainFrame->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        if (auto *editor = qobject_cast<EditorWindow *>(window); editor && !editor->outputView())
            editor->view().setSyntax(m_syntax.get());
    });
    QMenu &viewMenu = m_mainFrame->topLevelMenu(QStringLiteral("&View"));
    viewMenu.addAction(QStringLiteral("Syntax &Colors..."), this, &CEditorsApp::showSyntaxColors);
    viewMenu.addAction(QStringLiteral("&Tab Options..."), this, &CEditorsApp::showTabOptions);
    m_preferencesCommand = new PreferencesCommand(
        {m_preferences, *m_mapFiles, m_scriptEnvironment->handlers(), m_directories.tools(), *m_documents,
         [this] { return static_cast<QWidget *>(m_mainFrame.get()); }},
        m_mainFrame.get());
    m_preferencesCommand->addTo(viewMenu);
    connect(m_preferencesCommand, &PreferencesCommand::changed, this, &CEditorsApp::applyPreferences);
    auto *windowMenu = new WindowMenu(*m_mainFrame, *m_documents, *m_fileCommands);
    windowMenu->addTo(m_mainFrame->topLevelMenu(QStringLiteral("&Window")));
    // Coming back to the IDE is when files that other programs changed are noticed.
    connect(this, &QGuiApplication::applicationStateChanged, m_fileCommands, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_startupComplete)
            m_fileCommands->checkOpenFiles(FileCommands::FileCheck::Everything);
        // Leaving the IDE for another program saves what has a file, when the user asked for it.
        if (state == Qt::ApplicationInactive && m_startupComplete && !m_closing && m_preferences.saveAllOnFocusLoss)
            m_fileCommands->saveNamedDocuments();
    });
}

void CEditorsApp::createOutputPanel()
{
    auto *panel = new OutputPanel(*m_panelOutput, std::make_unique<EditorLocationOpener>(*m_fileCommands),
                                  m_mainFrame.get());
    m_outputPanel = panel;
    panel->view().setAlwaysAutoScroll(m_preferences.alwaysAutoScrollOutput);
    // The panel shows the output font of the colours dialog, and follows it when the user picks another.
    panel->view().followOutputFont(*m_syntax);
    // Next Error and Previous Error step in the active output document or the output editor last led from.
    new ErrorStepTarget(*m_documents, *panel);
    m_scriptHost->setOutputPanel(*panel, *m_panelOutput);
    connectOutputContextHelp(*panel, m_scriptEnvironment->handlers());
    m_mainFrame->addDockWidget(Qt::BottomDockWidgetArea, panel);
    m_commandKeys->attachOutputPanel(*panel);
    panel->addTo(m_mainFrame->topLevelMenu(QStringLiteral("&Output")));
    auto *outputEditorCommands = new OutputEditorCommands(*m_fileCommands, *m_panelOutput, m_mainFrame.get());
    outputEditorCommands->addTo(m_mainFrame->topLevelMenu(QStringLiteral("&Output")));
    connect(panel, &OutputPanel::statusText, m_mainFrame->statusBar(), [this](const QString &text) {
        m_mainFrame->statusBar()->showMessage(text);
    });
}

void CEditorsApp::addMainWindowCommands()
{
    QMenu &fileMenu = m_mainFrame->topLevelMenu(QStringLiteral("&File"));
    fileMenu.addSeparator();
    // The close button's road: the exit sequence decides whether the program ends.
    fileMenu.addAction(QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q), m_mainFrame.get(), &QWidget::close);

    // Checked while the panel shows, whoever hid it; the user's choice is the profile's ShowOutputPanel.
    QAction *outputPanel = m_outputPanel->toggleViewAction();
    outputPanel->setText(QStringLiteral("&Output Panel"));
    connect(outputPanel, &QAction::triggered, this, [this](bool shown) { m_settings.showOutputPanel = shown; });
    QMenu &viewMenu = m_mainFrame->topLevelMenu(QStringLiteral("&View"));
    viewMenu.insertAction(viewMenu.actions().value(0), outputPanel);
}

EditSettings CEditorsApp::editingSettings() const
{
    EditSettings editing;
    editing.tabWidth = m_settings.tabSize;
    editing.tabLinesWithTabCharacters = m_settings.tabSpaceOption != 0;
    editing.autoIndentOption = m_settings.autoIndentOption;
    editing.indentOpenBrace = m_settings.indentOpenBrace != 0;
    editing.indentCloseBrace = m_settings.indentCloseBrace != 0;
    editing.indentComment = m_settings.indentComment != 0;
    editing.smartKeys = m_preferences.smartKeys;
    return editing;
}

void CEditorsApp::showTabOptions()
{
    TabOptionsDialog dialog(m_settings, m_mainFrame.get());
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_settings = dialog.chosen();
    m_documents->setEditing(editingSettings());
}

void CEditorsApp::applyPreferences()
{
    m_outputPanel->view().setAlwaysAutoScroll(m_preferences.alwaysAutoScrollOutput);
}

void CEditorsApp::buildWorkspaceTabs()
{
    m_workspaceActions = std::make_unique<ShellWorkspaceActions>(*m_scriptEnvironment, *m_fileCommands, *m_prompt);
    WorkspacePanelSetup setup;
    setup.documents = m_directories.documents();
    setup.infoView = [this](QWidget *parent) { return createHelpView(helpViewServices(), parent); };
    setup.library = m_directories.library();
    setup.tools = m_directories.tools();
    setup.projects = projectsFolder();
    setup.layout = m_directories.layout();
    setup.showInfo = m_settings.showLocalDocsTab;
    setup.showLibrary = m_settings.showLocalLibraryTab;
    setup.showTools = m_settings.showLocalToolsTab;
    setup.showProjects = m_settings.showLocalWorkspaceTab;
    setup.showProjectViews = m_preferences.installProjectSupport;
    setup.showLayout = m_settings.showLocalLayoutTab;
    setup.updateInterval = m_settings.updateInterval;
    m_workspacePanel = new WorkspacePanel(setup, *m_workspaceActions, m_projects->session(), m_projects->browser(),
                                          *m_output, m_mainFrame.get());
    m_mainFrame->addDockWidget(Qt::LeftDockWidgetArea, m_workspacePanel);
    if (m_shellApplication)
        m_shellApplication->setWorkspacePanel(m_workspacePanel, m_workspacePanel);
    // The Windows tab follows the editor windows as they come and go.
    connect(m_documents, &DocumentManager::windowAdded, m_workspacePanel, [this](EditorWindow *window) {
        m_workspacePanel->refreshWindows();
        connect(window, &QObject::destroyed, m_workspacePanel, &WorkspacePanel::refreshWindows, Qt::QueuedConnection);
    });
    addEditorContextHelp(m_mainFrame->topLevelMenu(QStringLiteral("&Help")), m_mainFrame->mdiArea(), *m_fileCommands,
                         m_scriptEnvironment->handlers());
    addHelpCommands();
}

WorkspaceTabs *CEditorsApp::workspaceTabs() const
{
    return m_workspacePanel;
}

QString CEditorsApp::indexFolder() const
{
    // The tree's Documents folder, or the user's twin of it when the tree cannot take new files.
    const QString shipped = m_directories.root() + QStringLiteral("/Documents");
    QDir().mkpath(shipped);
    if (QFileInfo(shipped).isWritable())
        return shipped;
    const QString twin = m_userFolders.data + QStringLiteral("/Documents");
    QDir().mkpath(twin);
    return twin;
}

HelpViewServices CEditorsApp::helpViewServices()
{
    HelpViewServices services;
    const QString shipped = m_directories.root() + QStringLiteral("/Documents");
    services.places.writableFolder = indexFolder();
    services.places.indexFolders = {shipped};
    if (services.places.writableFolder != shipped)
        services.places.indexFolders.append(services.places.writableFolder);
    services.places.cacheFolder = m_directories.data();
    if (const QString jdk = JavadocIndexer::jdkApiFolder(); !jdk.isEmpty())
        services.places.javadocFolders.append(jdk);
    for (const QString &folder : m_profile.readString(QStringLiteral("Help"), QStringLiteral("JavadocFolders"))
                                     .split(u';', Qt::SkipEmptyParts))
        services.places.javadocFolders.append(QDir::cleanPath(folder.trimmed()));
    // The event script runs on the build worker, in an engine of its own that goes with the build.
    services.documentFolderOf = [environment = m_scriptEnvironment.get()](const QString &fileName) {
        ScriptHandlerCache handlers(*environment);
        const QString script = QStringLiteral("EventHandlers/Help/onGetDocumentFolder.script");
        if (handlers.resolve(script).isEmpty())
            return QString();
        const ScriptValue name(fileName);
        const HandlerResult result = handlers.onEvent(script, std::span(&name, 1));
        return result.succeeded && result.value.kind() == ScriptValue::Kind::String ? result.value.stringPayload()
                                                                                    : QString();
    };
    services.openTargets = [this](const ScriptValue &targets) {
        const QString script = QStringLiteral("EventHandlers/Help/onProcessTargetList.script");
        if (!m_scriptEnvironment->handlers().resolve(script).isEmpty())
            m_scriptEnvironment->handlers().onEvent(script, std::span(&targets, 1));
    };
    // Context-help scripts look keywords up in the same index files, one Topics entry each.
    services.built = [this](const HelpIndex &built) {
        auto files = std::make_shared<CXList>();
        for (const HelpIndexMember &member : built.members())
            files->append(ScriptValue(member.path));
        m_scriptHost->globals().set(QStringLiteral("HelpIndexFiles"), ScriptValue(ScriptObjectPtr(files)));
    };
    services.output = m_output;
    services.documentsFolder = m_directories.documents();
    services.favoritesPath = m_directories.data() + QStringLiteral("/HelpFavorites.txt");
    return services;
}

void CEditorsApp::showMainWindow()
{
    // Every dock has been added by now, so each finds the place the user left it in.
    m_mainFrame->restoreGeometry(m_profile);
    m_mainFrame->restoreDocks(m_profile);
    if (!m_settings.showOutputPanel)
        m_outputPanel->hide();
    m_mainFrame->showPlaced();
    m_mainFrame->activateWindow();
}

void CEditorsApp::showSplash()
{
    // Filled in by the splash window.
}

void CEditorsApp::showTipOfTheDay()
{
    if (!m_commandLine.showSplash || !TipOfTheDay::wantedAtStartup(m_profile))
        return;
    auto *tip = new TipOfTheDay(m_directories.root() + QStringLiteral("/Documents/Ide/_tips.info"), m_profile,
                                m_mainFrame.get());
    tip->setAttribute(Qt::WA_DeleteOnClose);
    tip->show();
}

void CEditorsApp::addHelpCommands()
{
    QMenu &help = m_mainFrame->topLevelMenu(QStringLiteral("&Help"));
    QAction *editor = help.addAction(QStringLiteral("&Editor"), this, [this] {
        if (!QFileInfo::exists(m_directories.helpFilePath())
            || !QDesktopServices::openUrl(QUrl::fromLocalFile(m_directories.helpFilePath())))
            m_prompt->ask(QStringLiteral("Failed to launch help."), PromptButtons::Ok);
    });
    editor->setData(40224);
    help.addAction(QStringLiteral("&Tip of the Day..."), this, [this] {
        auto *tip = new TipOfTheDay(m_directories.root() + QStringLiteral("/Documents/Ide/_tips.info"), m_profile,
                                    m_mainFrame.get());
        tip->setAttribute(Qt::WA_DeleteOnClose);
        tip->show();
    });
}

void CEditorsApp::registerChannelNames()
{
    if (!m_instance || m_instance->role() != SingleInstance::Role::First)
        return;
    m_channel = new ChannelServer(*m_output, [this](const QByteArray &command, ChannelServer::Reply reply) {
        queueChannelCommand(command, std::move(reply));
    }, this);
    m_channel->listen(m_instance->endpoint().socketPath);
    // The window shows and the channel listens: a start waiting for the lock now finds the channel.
    m_instance->releaseLock();
}

void CEditorsApp::queueChannelCommand(const QByteArray &command, std::function<void(const QByteArray &)> reply)
{
    m_channelCommands.push_back({command, std::move(reply)});
    serveChannelCommands();
}

void CEditorsApp::serveChannelCommands()
{
    while (!m_channelCommands.empty()) {
        if (m_closing || m_exitSequenceRunning || m_cleanupDone) {
            for (const ChannelCommand &refused : std::exchange(m_channelCommands, {}))
                refused.reply("error: Tovan is closing");
            return;
        }
        if (!m_startupComplete || activeModalWidget() || m_scriptEnvironment->synchronousCommands().load() > 0) {
            m_channelRetry.start();
            return;
        }
        const ChannelCommand command = std::move(m_channelCommands.front());
        m_channelCommands.pop_front();
        const ParsedChannelCommand parsed = parseChannelCommand(command.text);
        const QString failure = parsed.request ? carryOut(*parsed.request) : parsed.error;
        command.reply(failure.isEmpty() ? QByteArray("ok") : "error: " + failure.toUtf8());
    }
}

QString CEditorsApp::carryOut(const CommandLineRequest &request)
{
    if (request.exec) {
        if (request.activate)
            bringMainWindowForward();
        ScriptHandlerCache &handlers = m_scriptEnvironment->handlers();
        // The sender made the name absolute when the script is in its folder; any other is a Tools script.
        const QString script = handlers.resolve(request.fileName);
        if (script.isEmpty())
            return QStringLiteral("the script \"%1\" does not exist").arg(request.fileName);
        const ScriptValue parameter(request.parameter);
        if (!handlers.callFunction(script, request.functionName, std::span(&parameter, 1)).succeeded)
            return QStringLiteral("the script \"%1\" failed in %2").arg(request.fileName, request.functionName);
        return {};
    }
    bringMainWindowForward();
    const QString path = QFileInfo(request.fileName).absoluteFilePath();
    if (!QFileInfo(path).isFile())
        return QStringLiteral("the file \"%1\" does not exist").arg(path);
    EditorWindow *window = m_fileCommands->openFile(path);
    if (!window)
        return QStringLiteral("the file \"%1\" could not be opened").arg(path);
    if (request.row >= 0)
        goToRowAndColumn(*window, request.row, request.column);
    return {};
}

void CEditorsApp::bringMainWindowForward()
{
    if (m_mainFrame->isMinimized())
        m_mainFrame->showNormal();
    else
        m_mainFrame->show();
    QWidget *front = activeModalWidget() ? activeModalWidget() : m_mainFrame.get();
    front->raise();
    front->activateWindow();
    // A window manager that refuses to hand over the focus is at least asked to mark the window.
    if (!front->isActiveWindow())
        alert(front);
}

void CEditorsApp::goToRowAndColumn(EditorWindow &window, int row, int column)
{
    CSourceEdit &view = window.view();
    EditController &editor = view.controller();
    const TextPosition place = revealRowAndColumn(editor.lines(), row, column, editor.settings().tabWidth);
    view.documentChanged();
    view.runJump([&] { editor.setCaret(place); });
}

void CEditorsApp::runOnStartup()
{
    m_startupScriptStarted = true;
    const bool ran = runStartupScript(QStringLiteral("onStartup.script"));
    m_startupScriptDone = true;
    m_fileCommands->startupScriptDone();
    if (ran)
        postStartupFinished();
}

bool CEditorsApp::actOnCommandLine()
{
    if (m_preferences.reloadWorkspace && !m_settings.reloadWorkspacePath.isEmpty())
        m_projects->session().openProject(m_settings.reloadWorkspacePath);
    // The request stays in commandLine(). A file that cannot be opened is reported by the opening itself.
    if (m_commandLine.shellCommand == CommandLineRequest::ShellCommand::Open && !m_commandLine.fileName.isEmpty()) {
        EditorWindow *window = m_fileCommands->openFile(QFileInfo(m_commandLine.fileName).absoluteFilePath());
        if (window && m_commandLine.row >= 0)
            goToRowAndColumn(*window, m_commandLine.row, m_commandLine.column);
    }
    if (m_commandLine.exec && !m_commandLine.fileName.isEmpty()) {
        CommandLineRequest request = withAbsoluteNames(m_commandLine, QDir::currentPath());
        if (const QString failure = carryOut(request); !failure.isEmpty())
            m_output->output(QStringLiteral("Warning: ") + failure);
    }
    return true;
}

bool CEditorsApp::runStartupScript(const QString &name)
{
    const QString path = m_scriptEnvironment->tools().locate(QStringLiteral("EventHandlers/Startup/") + name);
    if (m_cleanupDone || !QFileInfo(path).isFile())
        return false;
    const ScriptValue emptyMessage{QString()};
    m_scriptEnvironment->handlers().onNotify(path, std::span(&emptyMessage, 1));
    return true;
}

void CEditorsApp::postStartupFinished()
{
    QMetaObject::invokeMethod(this, &CEditorsApp::onStartupFinished, Qt::QueuedConnection);
}

void CEditorsApp::onStartupFinished()
{
    // The directory watcher resets the event once it has refreshed.
    if (m_startupScriptDone)
        m_workspaceRefresh.set();
}

bool CEditorsApp::runExitSequence()
{
    if (!m_startupScriptDone || m_exitSequenceRunning)
        return false;
    m_exitSequenceRunning = true;
    const auto keepRunning = [this] {
        m_exitSequenceRunning = false;
        return false;
    };

    if (hasActiveChildProcesses()) {
        if (m_prompt->ask(busyWithChildProcesses, PromptButtons::YesNo) != PromptAnswer::Yes)
            return keepRunning();
        stopChildProcesses();
    }
    if (isScriptExecuting() && m_prompt->ask(busyWithScript, PromptButtons::YesNo) != PromptAnswer::Yes)
        return keepRunning();
    runCloseFileScripts();
    m_closing = true;
    if (!saveModifiedDocuments()) {
        m_closing = false;
        return keepRunning();
    }
    // The project is saved with the editor windows still open, so that the next open restores them.
    m_projects->closeProject(true);
    releaseDocumentTypeObjects();
    writeHotkeys();
    m_shutdown.set();
    if (const auto application = scriptApplication())
        application->killScheduledEvents(); // no timed call runs into the closing application

    if (m_startupScriptDone)
        runStartupScript(QStringLiteral("onCleanup.script"));
    m_cleanupDone = true;
    m_toolBars->saveAll(); // before the globals, which hold the toolbars, are let go
    m_scriptEnvironment->cleanUp();
    m_scriptHost->releaseAll();
    closeHelpViewer();
    releasePublishedObjects();
    m_mapFiles->releaseAll();
    m_auxInfo->save(*m_output); // every document has closed and written its outline and markers

    saveLayout();
    if (automationClientsHoldObjects() && m_startupScriptDone
        && m_prompt->ask(objectsStillHeld, PromptButtons::YesNo) != PromptAnswer::Yes) {
        m_closing = false;
        return keepRunning();
    }
    m_exitSequenceRunning = false;
    quit();
    return true;
}

bool CEditorsApp::hasActiveChildProcesses() const
{
    return !m_scriptEnvironment->runningJobs().isEmpty();
}

void CEditorsApp::stopChildProcesses()
{
    // Bounded: a job that does not end in time is dropped from the list rather than waited for.
    m_scriptEnvironment->runningJobs().stopAll(std::chrono::seconds(3));
}

bool CEditorsApp::isScriptExecuting() const
{
    return m_scriptEnvironment->synchronousCommands().load() > 0;
}

void CEditorsApp::runCloseFileScripts()
{
    // Filled in by the editors.
}

bool CEditorsApp::saveModifiedDocuments()
{
    return m_fileCommands->saveModifiedDocuments();
}

void CEditorsApp::releaseDocumentTypeObjects()
{
    m_documentTypes->releaseScriptObjects();
}

void CEditorsApp::writeHotkeys()
{
    m_hotkeys->write();
}

void CEditorsApp::closeHelpViewer()
{
    // Filled in by the help tab.
}

void CEditorsApp::releasePublishedObjects()
{
    // Filled in by the script object model.
}

void CEditorsApp::saveLayout()
{
    // Into the profile, which is written once the event loop has ended.
    m_statusPanes->setClosing(true);
    m_mainFrame->saveLayout(m_profile);
    m_documentTypes->writeDefaultExtension(m_profile);
}

bool CEditorsApp::automationClientsHoldObjects() const
{
    // Filled in by the script object model.
    return false;
}

int CEditorsApp::ExitInstance()
{
    {
        writeEditorShowState();
        if (m_settings.isLoaded()) {
            m_settings.save(m_profile, m_preferences);
            saveSyntaxColors();
            m_findParameters->save(m_profile);
            QDir().mkpath(m_userFolders.configuration);
            m_profile.save(*m_output);
            m_registry->save(*m_output);
        }
        destroyDocumentManager();
    }
    // The event loop has ended: a worker still waiting for the user-interface thread must not wait for ever.
    if (m_uiThreadCall)
        m_uiThreadCall->close();
    m_mainFrame.reset();
    return m_startupFailed ? EXIT_FAILURE : EXIT_SUCCESS;
}

void CEditorsApp::writeEditorShowState()
{
    if (m_documents)
        m_documents->writeEditorShowState(m_profile);
}

void CEditorsApp::destroyDocumentManager()
{
    // The windows go with the main window; the types, which they name, outlive it as members of this object.
}

bool CEditorsApp::OnIdle(int idleCount)
{
    if (!m_startupComplete)
        return false;
    if (idleCount == 0 && m_sinceDocumentsIdleTurn.elapsed() > m_settings.readOnlyUpdateInterval) {
        m_sinceDocumentsIdleTurn.restart();
        giveDocumentsIdleTurn();
    }
    return false;
}

void CEditorsApp::giveDocumentsIdleTurn()
{
    if (m_preferences.monitorReadOnlyStatus && m_fileCommands)
        m_fileCommands->checkOpenFiles(FileCommands::FileCheck::ReadOnlyChangesOnly);
}

bool CEditorsApp::eventFilter(QObject *watched, QEvent *event)
{
    // Anything but timers and repainting starts a new idle period.
    switch (event->type()) {
    case QEvent::Timer:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
        break;
    default:
        m_idleCount = 0;
    }
    return QApplication::eventFilter(watched, event);
}

void CEditorsApp::onAboutToBlock()
{
    if (m_idleCount > 0 && !m_moreIdleWanted)
        return;
    m_moreIdleWanted = OnIdle(m_idleCount++);
    if (m_moreIdleWanted)
        m_moreIdleTimer.start(); // wakes the loop with a timer, which does not end the idle period
}

void CEditorsApp::closeOnTerminationSignal()
{
    if (m_exitSequenceRunning)
        return; // already closing: a further signal ends the process
    if (!m_startupScriptDone || !m_mainFrame) {
        m_closeWhenStarted = true;
        return;
    }
    if (!m_mainFrame->close())
        m_termination->rearm();
}

void CEditorsApp::announceReady()
{
    if (!m_echo)
        return;
    std::fputs("Tovan: ready\n", stdout);
    std::fflush(stdout);
}

} // namespace tovan
