/*
 * Sets up the objects scripts reach through the script environment. The constructor registers
 * script classes, publishes the shared Application and Java objects and the Browser object when
 * one is given, and installs factories that build a Host for each script and an Editor for each
 * document. Every Host made by the factory shares the one globals map, the index files, the
 * services and the dialogs held here; releaseAll clears the globals and releases the index files.
 * The file utilities and the output panel come later, through publishFileUtilities and
 * setOutputPanel.
 */
#include "ScriptHostBinding.h"

#include "app/MapFileService.h"
#include "objects/Application.h"
#include "objects/Editor.h"
#include "objects/FileUtilities.h"
#include "objects/Host.h"
#include "objects/JavaUtilities.h"
#include "objects/OpenIndexFiles.h"
#include "objects/Project.h"
#include "objects/ValueMap.h"
#include "platform/ScriptedPrompt.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/DocumentManager.h"
#include "shell/FileCommands.h"
#include "shell/ShellHostDialogs.h"
#include "shell/ShellHostServices.h"
#include "shell/ShellOutputPanel.h"
#include "workspace/ProjectSession.h"

namespace tovan {

ScriptHostBinding::ScriptHostBinding(Parts parts)
    : m_environment(parts.environment),
      m_documents(parts.files.documents()),
      m_globals(std::make_shared<ValueMap>()),
      m_indexFiles(std::make_unique<OpenIndexFiles>(parts.indexDirectory, parts.environment.output())),
      m_dialogs(std::make_unique<ShellHostDialogs>(parts.dialogParent, dynamic_cast<ScriptedPrompt *>(&parts.prompt))),
      m_services(std::make_unique<ShellHostServices>(parts.files, parts.mapFiles, parts.dataDirectory, *m_dialogs,
                                                      parts.updatePreferences))
{
    ScriptEnvironment &environment = parts.environment;
    CXHost::registerClasses(environment);
    CXApplication::registerClasses(environment);
    environment.setSharedObject(SharedItem::Application,
                                std::make_shared<CXApplication>(environment, parts.files.documents().types(),
                                                                &parts.mapFiles, parts.commands));
    CXJavaUtilities::registerClasses(environment);
    environment.setSharedObject(
        SharedItem::Java,
        std::make_shared<CXJavaUtilities>(JavaUtilitiesContext{
            environment, m_services.get(), m_dialogs.get(), parts.projects, [this] {
                // Asked each time for the folder of a new .java file, from the document manager's
                // default directory.
                return m_documents.defaultDirectory().forReason(QStringLiteral("new file"), QStringLiteral(".java"));
            }}));
    m_projectClasses = std::make_unique<ProjectScriptClasses>(parts.mapFiles.objectRecords(), environment.output());
    m_projectClasses->registerWith(environment);
    if (parts.browser)
        environment.setSharedObject(SharedItem::Browser, std::make_shared<CXBrowser>(*parts.browser));
    // Runs whenever a script needs a host and reads m_outputPanel and m_ui at that moment, so
    // hosts made before setOutputPanel get no output panel.
    environment.setHostFactory([&environment, this, &mapFiles = parts.mapFiles, projects = parts.projects](CXScript &owner) {
        return std::make_shared<CXHost>(
            owner, HostContext{environment, m_globals, &mapFiles, m_indexFiles.get(), m_services.get(), m_dialogs.get(),
                               m_outputPanel.get(), m_ui, projects});
    });
    environment.setEditorFactory([this, &environment](CSourceDoc &document) -> ScriptObjectPtr {
        std::shared_ptr<EditorHandle> handle = m_services->editorFor(document);
        // A document without an editor handle yields null instead of an Editor object.
        return handle ? std::make_shared<CXEditor>(std::move(handle), &environment.output()) : nullptr;
    });
}

ScriptHostBinding::~ScriptHostBinding() = default;

void ScriptHostBinding::publishFileUtilities(const ConfiguredFolders &folders)
{
    ScriptEnvironment &environment = m_environment;
    FileObjectServices services{m_services.get(), &environment.output(),
                          [this, &environment](const QString &path, bool show) {
                              std::shared_ptr<EditorHandle> handle = m_services->openEditor(path, show);
                              // A path that opens no editor gives an empty script value.
                              return handle ? ScriptValue(ScriptObjectPtr(
                                                  std::make_shared<CXEditor>(std::move(handle), &environment.output())))
                                            : ScriptValue();
                          }};
    // Each call replaces the shared File object with one built for the given folders.
    environment.setSharedObject(SharedItem::File, std::make_shared<CXFileUtilities>(folders, std::move(services)));
}

void ScriptHostBinding::setOutputPanel(OutputPanel &panel, OutputPanelSink &sink)
{
    // Only hosts created after this call see the panel.
    m_outputPanel = std::make_unique<ShellOutputPanel>(panel, sink, m_documents);
}

void ScriptHostBinding::releaseAll()
{
    // Clears the one globals map that every Host shares, then releases the open index files.
    m_globals->clear();
    m_indexFiles->releaseAll();
}

} // namespace tovan
