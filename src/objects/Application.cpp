/*
 * Gives scripts their Application object: each CXApplication method forwards to the application
 * shell (window, settings, workspace tabs, keys, clipboard, registry), to the document type
 * registry and its command tables, to the map files or to the command sender, and reports errors
 * through the script environment's output. scriptClass() binds every script-visible property and
 * method to these members, with argument kinds and defaults. Most members are marked to run on the
 * UI thread. When no shell is attached, shell-backed reads return defaults (empty text, 0, 2, -1)
 * and writes do nothing or return false.
 */
#include "Application.h"

#include "app/DocumentType.h"
#include "app/DocumentTypeRegistry.h"
#include "app/MapFile.h"
#include "app/RegistryStandIn.h"
#include "app/StartupSettings.h"
#include "app/VirtualKeys.h"
#include "app/WorkspaceTabs.h"
#include "objects/ApplicationShell.h"
#include "objects/Association.h"
#include "app/MapFileService.h"
#include "app/CommandTable.h"
#include "objects/Command.h"
#include "objects/CommandSender.h"
#include "objects/DocumentTemplate.h"
#include "objects/Editor.h"
#include "objects/Host.h"
#include "objects/List.h"
#include "platform/OutputSink.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>
#include <QFileInfo>

namespace tovan {

namespace {

const QString productName = QStringLiteral("Tovan");
// Prefix of the error messages that registerAccelerator writes to the output.
const QString registerAcceleratorCall = QStringLiteral("Application.registerAccelerator()");

// A number of seconds, whole or not; none for anything that is not a number.
std::optional<double> secondsOf(const ScriptValue &value)
{
    // Float and double values are taken as they are. Strings are trimmed and parsed, so " 1.5 "
    // gives 1.5 and "soon" gives none. Every other kind goes through ScriptArguments::toInt, so an
    // integer 2 gives 2.0.
    switch (value.kind()) {
    case ScriptValue::Kind::Float:
    case ScriptValue::Kind::Double:
        return value.floatPayload();
    case ScriptValue::Kind::String: {
        bool ok = false;
        const double seconds = value.stringPayload().trimmed().toDouble(&ok);
        return ok ? std::optional(seconds) : std::nullopt;
    }
    default:
        if (const std::optional<int> whole = ScriptArguments::toInt(value))
            return double(*whole);
        return std::nullopt;
    }
}

} // namespace

// mapFiles and commands may be null; the members that use them check for that first.
CXApplication::CXApplication(ScriptEnvironment &environment, DocumentTypeRegistry &types, MapFileService *mapFiles,
                             CommandSender *commands)
    : m_environment(environment), m_types(types), m_mapFiles(mapFiles), m_commands(commands)
{
}

// Registers the Application class and the DocumentTemplate class, whose objects createDocumentType
// and getDocumentTemplate hand back to scripts.
void CXApplication::registerClasses(ScriptEnvironment &environment)
{
    environment.classes().add<CXApplication>(scriptClass());
    environment.classes().add<CXDocumentTemplate>(CXDocumentTemplate::scriptClass());
}

void CXApplication::report(const QString &line) const
{
    // Each report becomes one line of plain text, ended with CR LF.
    m_environment.output().output(line + QStringLiteral("\r\n"), OutputKind::Text);
}

bool CXApplication::trace() const
{
    // Tracing belongs to the whole script environment, so setting it through one Application
    // object affects every script.
    return m_environment.isTracing();
}

void CXApplication::setTrace(bool on)
{
    m_environment.setTracing(on);
}

namespace {

StartupSettings *settingsOf(ApplicationShell *shell)
{
    return shell ? shell->settings() : nullptr;
}

// Only an existing folder is taken.
void setFolder(ApplicationShell *shell, QString StartupSettings::*field, const QString &path)
{
    // Backslashes become slashes, so "C:\work\..\src" becomes "C:/work/../src" and is stored as a
    // cleaned absolute path. A relative path resolves against the process's current directory. An
    // empty path, a path that is not an existing folder, or a missing shell leaves the setting
    // unchanged without any report.
    const QString folder = QString(path).replace(u'\\', u'/');
    if (StartupSettings *settings = settingsOf(shell); settings && !folder.isEmpty() && QFileInfo(folder).isDir())
        settings->*field = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

QString CXApplication::workingDirectory() const
{
    const StartupSettings *settings = settingsOf(m_shell);
    return settings ? settings->workingDirectoryPath : QString();
}

void CXApplication::setWorkingDirectory(const QString &path)
{
    setFolder(m_shell, &StartupSettings::workingDirectoryPath, path);
}

QString CXApplication::lastDirectory() const
{
    const StartupSettings *settings = settingsOf(m_shell);
    return settings ? settings->currentUserDirectoryPath : QString();
}

void CXApplication::setLastDirectory(const QString &path)
{
    setFolder(m_shell, &StartupSettings::currentUserDirectoryPath, path);
}

int CXApplication::runCount() const
{
    const StartupSettings *settings = settingsOf(m_shell);
    return settings ? settings->runCount : 0;
}

int CXApplication::tabWidth() const
{
    const StartupSettings *settings = settingsOf(m_shell);
    // Two is the width reported when there are no settings.
    return settings ? settings->tabSize : 2;
}

void CXApplication::setTabWidth(int width)
{
    // Widths outside 1..35, such as 0 or 36, are ignored silently and the current tab size stays.
    if (StartupSettings *settings = settingsOf(m_shell); settings && width >= 1 && width <= 35)
        settings->tabSize = width;
}

bool CXApplication::showOutputPanel(bool visible)
{
    // False when there is no shell; otherwise whatever the shell reports.
    return m_shell && m_shell->showOutputPanel(visible);
}

bool CXApplication::showWorkspacePanel(bool visible)
{
    return m_shell && m_shell->showWorkspacePanel(visible);
}

namespace {

WorkspaceTabs *tabsOf(ApplicationShell *shell)
{
    return shell ? shell->workspaceTabs() : nullptr;
}

} // namespace

bool CXApplication::selectWorkspaceTab(int index)
{
    WorkspaceTabs *tabs = tabsOf(m_shell);
    return tabs && tabs->selectTab(index);
}

void CXApplication::activateCurrentTab()
{
    if (WorkspaceTabs *tabs = tabsOf(m_shell))
        tabs->activateCurrentTab();
}

void CXApplication::updateWorkspaceTab(int index)
{
    if (WorkspaceTabs *tabs = tabsOf(m_shell))
        tabs->updateTab(index);
}

int CXApplication::getWorkspaceTabIndex()
{
    WorkspaceTabs *tabs = tabsOf(m_shell);
    // -1 stands for no tabs: no shell, or a panel that has not handed its tabs over.
    return tabs ? tabs->currentTabIndex() : -1;
}

bool CXApplication::addWorkspaceTab(const QString &name, const QString &type, const QString &path,
                                    const QString &image, int updatePeriod, int viewType)
{
    WorkspaceTabs *tabs = tabsOf(m_shell);
    if (!tabs)
        return false;
    // The workspace path may name a file or a folder, since QFileInfo::exists accepts both. Only
    // an empty or missing path is refused, with a report.
    const QString folder = QString(path).replace(u'\\', u'/');
    if (folder.isEmpty() || !QFileInfo::exists(folder)) {
        report(QStringLiteral("Error: Workspace path \"%1\" is not valid in call to addWorkspaceTab").arg(path));
        return false;
    }
    // The image is optional: an empty image passes, but a named image file must exist.
    const QString picture = QString(image).replace(u'\\', u'/');
    if (!picture.isEmpty() && !QFileInfo::exists(picture)) {
        report(QStringLiteral("Error: Workspace image path \"%1\" is not valid in call to addWorkspaceTab").arg(image));
        return false;
    }
    return tabs->addFolderTab({name, type, folder, picture, updatePeriod, viewType});
}

bool CXApplication::registerSmartKeyHandler(const QString &documentType, const QString &eventString,
                                            const QString &handlerPath, const QString &title, bool control)
{
    // The handler resolves against the Tools folder. An unresolvable handler is reported under the
    // name registerOnKeyHandler.
    const QString path = CXHost::scriptPathFor(handlerPath, m_environment.tools()).value_or(QString());
    if (path.isEmpty()) {
        report(QStringLiteral("Error: script path \"%1\" is not valid in call to registerOnKeyHandler").arg(handlerPath));
        return false;
    }
    const std::shared_ptr<MapFile> activeState = m_mapFiles ? m_mapFiles->smartKeysActiveStateMap() : nullptr;
    // An empty filter or any filter containing '*' files the handler for every type. Otherwise a
    // dot is added when it is missing, so "cpp" is matched as ".cpp".
    const bool everyType = documentType.isEmpty() || documentType.contains(u'*');
    bool filed = false;
    for (const auto &type : m_types.types()) {
        // Chooser items and output types never get smart keys, even for a wildcard.
        if (type->isChooserItem() || type->isOutputType())
            continue;
        if (!everyType && !type->hasExtension(documentType.startsWith(u'.') ? documentType : u'.' + documentType))
            continue;
        // The user's choice in the Smart Keys list outlives the registration made at each start.
        bool active = control;
        // The stored state is keyed by the type's script type followed by the event string. A
        // missing key, or a stored value that is not a boolean, falls back to the control
        // argument.
        if (activeState)
            active = activeState->lookup(type->scriptType() + eventString, ScriptValue(control)).toBool().value_or(control);
        type->smartKeys().put({eventString, path, title, active});
        filed = true;
    }
    // False when no type took the handler, for example an extension that no registered type has.
    return filed;
}

QString CXApplication::getHotkey(const QString &path) const
{
    // The command is looked up as the resolved script path plus ":hotkey". An unresolved path is
    // used as given. The result is empty when there is no such entry or the entry is not a script
    // command.
    const std::optional<QString> script = CXHost::scriptPathFor(path, m_environment.tools());
    const CommandTable::Entry *entry =
        m_types.mainWindowCommands().find((script ? *script : path) + QStringLiteral(":hotkey"));
    const auto command = entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    return command ? command->getAccelerator() : QString();
}

std::shared_ptr<CXList> CXApplication::getHotkeyList() const
{
    auto list = std::make_shared<CXList>();
    // Only script commands that are not built in and have a key are listed. Each one is an
    // association of its accelerator text with its script path.
    for (const auto &[number, entry] : m_types.mainWindowCommands().entries()) {
        const auto command = std::dynamic_pointer_cast<CXCommand>(entry.command);
        if (command && !command->isBuiltIn() && !command->key().isEmpty())
            list->append(ScriptValue(ScriptObjectPtr(
                std::make_shared<CXAssociation>(ScriptValue(command->getAccelerator()), ScriptValue(command->path())))));
    }
    return list;
}

bool CXApplication::simulateKeyPress(int code, bool shift, bool control)
{
    // The script's key code must map through VirtualKeys, otherwise the result is false. Without a
    // shell the result is still true, though no key is sent.
    const std::optional<int> key = VirtualKeys::keyOf(code);
    if (!key)
        return false;
    if (m_shell)
        m_shell->simulateKey(*key, (shift ? KeyText::shiftBit : 0) | (control ? KeyText::ctrlBit : 0));
    return true;
}

void CXApplication::simulateKeyPressEx(const ScriptValue &value)
{
    // A non-string argument is treated as a key code with no modifiers; anything that is not an
    // integer is ignored.
    if (value.kind() != ScriptValue::Kind::String) {
        if (const std::optional<int> code = ScriptArguments::toInt(value))
            simulateKeyPress(*code, false, false);
        return;
    }
    const QString text = value.stringPayload();
    if (text.isEmpty() || !m_shell)
        return;
    // The key of the character on a common (US) layout, with Shift where the character needs it.
    static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    static const QString plain = QStringLiteral("`1234567890-=[]\\;',./");
    // Only the first character counts. 'a' gives key 'A' without Shift, and 'A' gives key 'A' with
    // Shift. '!' sits at index 1 of the shifted row, so it becomes plain[1], '1', with Shift.
    const QChar c = text.front();
    int key = c.toUpper().unicode();
    bool shift = c.isUpper();
    if (const qsizetype at = shifted.indexOf(c); at >= 0) {
        key = plain.at(at).unicode();
        shift = true;
    }
    // Characters VirtualKeys has no code for are dropped without any result or report; Control is
    // never added here.
    if (VirtualKeys::codeOf(key) != 0)
        m_shell->simulateKey(key, shift ? KeyText::shiftBit : 0);
}

bool CXApplication::isKeyDown(int code)
{
    const std::optional<int> key = VirtualKeys::keyOf(code);
    return key && m_shell && m_shell->isKeyDown(*key);
}

int CXApplication::getNextKey(int waitMs)
{
    if (!m_shell)
        return 0;
    const int key = m_shell->nextKey(waitMs);
    // The sign of the shell's key is kept on the returned code: a negative key gives the negated
    // code. No shell gives 0.
    const int code = VirtualKeys::codeOf(std::abs(key));
    return key < 0 ? -code : code;
}

bool CXApplication::schedule(const ScriptValue &function, double seconds, const ScriptValue &value)
{
    // The scheduled events are held per Application object; killScheduledEvents cancels all of
    // them at once.
    return m_scheduled.schedule(function, seconds, value);
}

void CXApplication::killScheduledEvents()
{
    m_scheduled.killAll();
}

ScriptValue CXApplication::getRegistryValue(const QString &root, const QString &key, const QString &name) const
{
    RegistryStandIn *registry = m_shell ? m_shell->registry() : nullptr;
    // The script's root name must be one that RegistryStandIn::scriptRoot knows. An unknown root,
    // no registry, or a missing value gives an empty value.
    const std::optional<QString> knownRoot = RegistryStandIn::scriptRoot(root);
    if (!registry || !knownRoot)
        return {};
    const std::optional<QString> value = registry->readString(*knownRoot, key, name);
    return value ? ScriptValue(*value) : ScriptValue();
}

bool CXApplication::setRegistryValue(const QString &root, const QString &key, const QString &name,
                                     const ScriptValue &value)
{
    RegistryStandIn *registry = m_shell ? m_shell->registry() : nullptr;
    const std::optional<QString> knownRoot = RegistryStandIn::scriptRoot(root);
    if (!registry || !knownRoot)
        return false;
    // A value with no text form is written as an empty string. The result is true whenever the
    // write was attempted.
    registry->writeString(*knownRoot, key, name, ScriptArguments::toText(value).value_or(QString()));
    return true;
}

ScriptValue CXApplication::getClipboardText() const
{
    if (!m_shell)
        return {};
    const QString text = m_shell->clipboardText();
    // An empty clipboard and a clipboard with empty text both come back as an empty value.
    return text.isEmpty() ? ScriptValue() : ScriptValue(text);
}

bool CXApplication::setClipboardText(const QString &text)
{
    return m_shell && m_shell->setClipboardText(text);
}

void CXApplication::drawMenuBar()
{
    if (m_shell)
        m_shell->drawMenuBar();
}

QString CXApplication::defaultFileType() const
{
    return m_types.defaultExtension();
}

void CXApplication::setDefaultFileType(const QString &extension)
{
    m_types.setDefaultExtension(extension);
}

ScriptResult<ScriptValue> CXApplication::addChooserItem(const QString &itemName, const QString &scriptHandler,
                                                        const QString &callName)
{
    // A registry error goes to the script as its error; success returns an empty value.
    const auto added = m_types.addChooserItem(itemName, scriptHandler, callName);
    if (added.isError())
        return added.error();
    return ScriptValue();
}

ScriptResult<bool> CXApplication::registerAccelerator(const QString &keyText, const QString &handlerPath,
                                                      const QString &documentType, bool async)
{
    // Unlike registerSmartKeyHandler, a wildcard type is refused here; the script default for the
    // type is ".main".
    if (documentType.contains(u'*')) {
        report(registerAcceleratorCall + QStringLiteral(" does not accept a wildcard filter parameter."));
        return false;
    }
    const std::optional<QString> script = CXHost::scriptPathFor(handlerPath, m_environment.tools());
    if (!script) {
        report(QStringLiteral("Cannot open script \"%1\" in call to %2").arg(handlerPath, registerAcceleratorCall));
        return false;
    }
    // An unknown document type has no command table and is reported.
    CommandTable *table = m_types.commandsFor(documentType);
    if (!table) {
        report(QStringLiteral("Error: no file type \"%1\" in call to %2").arg(documentType, registerAcceleratorCall));
        return false;
    }
    // An existing command for the same script is reused. Registering again changes that command's
    // key instead of adding a second command. A new command takes the script path as both its name
    // and its path. If filing it fails, the script gets the error.
    const CommandTable::Entry *entry = table->find(*script);
    auto command = entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    if (!command) {
        command = std::make_shared<CXCommand>(*script, *script);
        if (const auto filed = CXCommand::file(command, *table); filed.isError())
            return filed.error();
    }
    // A text that names no key leaves the command without key, and the caller is told.
    const bool bound = command->setAccelerator(keyText);
    // The async flag is set even when the key text named no key.
    command->setRunAsync(async);
    return bound;
}

void CXApplication::updateAccelerators(const QString &fileType)
{
    // Only marks the type's accelerators as out of date; nothing is rebuilt in this call.
    m_types.markAcceleratorsDirty(fileType);
}

void CXApplication::sendCommand(const ScriptValue &window, int commandId)
{
    if (!m_commands)
        return;
    const auto editor = std::dynamic_pointer_cast<CXEditor>(window.object());
    // A window that is not an editor object, or no window, sends the command with no document.
    // Nothing is sent without a command sender.
    m_commands->sendCommand(editor ? editor->handle()->document() : nullptr, commandId);
}

ScriptResult<std::shared_ptr<CXDocumentTemplate>> CXApplication::createDocumentType(
    const QString &documentTypeName, const QString &defaultName, const QString &filterDescription,
    const QString &filter, const QString &baseType, const QString &keywordFolderName)
{
    // Opened at each call: the map is made when missing, and the session's one object is shared with scripts.
    const std::shared_ptr<MapFile> activeTypes = m_mapFiles ? m_mapFiles->activeFileTypesMap() : nullptr;
    // On success the returned template is built from the filter and the type name given here.
    const auto created = m_types.createDocumentType(
        {documentTypeName, defaultName, filterDescription, filter, baseType, keywordFolderName}, activeTypes.get());
    if (created.isError())
        return created.error();
    return std::make_shared<CXDocumentTemplate>(m_types, filter, documentTypeName);
}

std::shared_ptr<CXDocumentTemplate> CXApplication::templateFor(const CEditorMultiDocTemplate &type) const
{
    // Templates of existing types are built from the type's script type and its new-file name.
    return std::make_shared<CXDocumentTemplate>(m_types, type.scriptType(), type.newFileName());
}

ScriptValue CXApplication::getDocumentTemplate(const QString &extension) const
{
    // An extension no type claims gives an empty value, not an error.
    const CEditorMultiDocTemplate *type = m_types.typeForExtension(extension);
    return type ? ScriptValue(ScriptObjectPtr(templateFor(*type))) : ScriptValue();
}

std::shared_ptr<CXList> CXApplication::getDocumentTemplateList() const
{
    auto list = std::make_shared<CXList>();
    // Lists every registered type, chooser items and output types included.
    for (const auto &type : m_types.types())
        list->append(ScriptValue(ScriptObjectPtr(templateFor(*type))));
    return list;
}

const ScriptClass &CXApplication::scriptClass()
{
    using namespace param;
    using A = CXApplication;
    // Builds the call name used in messages, e.g. "registerAccelerator" becomes
    // "Application.registerAccelerator()".
    auto call = [](const char *name) {
        return QStringLiteral("Application.") + QLatin1StringView(name) + QStringLiteral("()");
    };
    // Every method bound through member runs on the UI thread. Among the properties, only those
    // marked onUiThread below do; type, name, path, buildNumber and trace do not.
    auto member = [&](const char *name, auto fn, auto... params) {
        return method<A>(QLatin1StringView(name), call(name), fn, params...).onUiThread();
    };
    // addCreateCustomType and addNewMenuDialogItem both call addChooserItem and differ only in the
    // call name passed on for messages.
    auto chooserItem = [&](const char *name) {
        return member(name, [callName = call(name)](A &application, const QString &itemName,
                                                   const QString &scriptHandler) {
            return application.addChooserItem(itemName, scriptHandler, callName);
        }, RequiredString{}, RequiredString{});
    };
    // Built once, on the first call, and shared by every Application object afterwards.
    static const ScriptClass applicationClass({
        readOnly<A>(QStringLiteral("type"), [](A &) { return QStringLiteral("Application"); }),
        readOnly<A>(QStringLiteral("name"), [](A &) { return productName; }),
        readOnly<A>(QStringLiteral("path"), [](A &) { return QCoreApplication::applicationFilePath(); }),
        readOnly<A>(QStringLiteral("buildNumber"), [](A &) { return 280; }),
        readWrite<A>(QStringLiteral("trace"), QStringLiteral("Application.trace"), &A::trace, &A::setTrace,
                     OptionalBool{false}),
        readWrite<A>(QStringLiteral("workingDirectory"), QStringLiteral("Application.workingDirectory"),
                     &A::workingDirectory, &A::setWorkingDirectory, OptionalString{})
            .onUiThread(),
        readWrite<A>(QStringLiteral("lastDirectory"), QStringLiteral("Application.lastDirectory"),
                     &A::lastDirectory, &A::setLastDirectory, OptionalString{})
            .onUiThread(),
        readOnly<A>(QStringLiteral("runCount"), &A::runCount).onUiThread(),
        readWrite<A>(QStringLiteral("tabWidth"), QStringLiteral("Application.tabWidth"), &A::tabWidth,
                     &A::setTabWidth, RequiredInt{})
            .onUiThread(),
        readWrite<A>(QStringLiteral("defaultFileType"), QStringLiteral("Application.defaultFileType"),
                     &A::defaultFileType, &A::setDefaultFileType, RequiredString{})
            .onUiThread(),
        chooserItem("addCreateCustomType"),
        chooserItem("addNewMenuDialogItem"),
        member("registerAccelerator", &A::registerAccelerator, RequiredString{}, RequiredString{},
               OptionalString{QStringLiteral(".main")}, OptionalBool{false}),
        member("updateAccelerators", &A::updateAccelerators, OptionalString{}),
        member("sendCommand", &A::sendCommand, Value{}, RequiredInt{}),
        member("createDocumentType", &A::createDocumentType, RequiredString{}, RequiredString{}, RequiredString{},
               RequiredString{}, OptionalString{}, OptionalString{}),
        member("getDocumentTemplate", &A::getDocumentTemplate, RequiredString{}),
        member("getDocumentTemplateList", &A::getDocumentTemplateList),
        member("showOutputPanel", &A::showOutputPanel, OptionalBool{true}),
        member("showWorkspacePanel", &A::showWorkspacePanel, OptionalBool{true}),
        member("selectWorkspaceTab", &A::selectWorkspaceTab, RequiredInt{}),
        member("activateCurrentTab", &A::activateCurrentTab),
        member("updateWorkspaceTab", &A::updateWorkspaceTab, RequiredInt{}),
        member("getWorkspaceTabIndex", &A::getWorkspaceTabIndex),
        member("addWorkspaceTab", &A::addWorkspaceTab, RequiredString{}, RequiredString{}, RequiredString{},
               OptionalString{}, OptionalInt{0}, OptionalInt{0}),
        member("registerSmartKeyHandler", &A::registerSmartKeyHandler, RequiredString{}, RequiredString{},
               RequiredString{}, RequiredString{}, OptionalBool{true}),
        member("getHotkey", &A::getHotkey, RequiredString{}),
        member("getHotkeyList", &A::getHotkeyList),
        // A duration in seconds, fractions too.
        member("schedule", [](A &application, const ScriptValue &function, const ScriptValue &seconds,
                              const ScriptValue &value) {
            // A duration that is not a number returns false without scheduling anything; "0.25"
            // and 2 are both accepted.
            const std::optional<double> duration = secondsOf(seconds);
            return duration && application.schedule(function, *duration, value);
        }, Value{}, Value{}, Value{}),
        member("killScheduledEvents", &A::killScheduledEvents),
        member("simulateKeyPress", &A::simulateKeyPress, RequiredInt{}, OptionalBool{false}, OptionalBool{false}),
        member("simulateKeyPressEx", &A::simulateKeyPressEx, Value{}),
        member("isKeyDown", &A::isKeyDown, RequiredInt{}),
        member("getNextKey", &A::getNextKey, OptionalInt{3000}),
        member("getRegistryValue", &A::getRegistryValue, RequiredString{}, RequiredString{}, OptionalString{}),
        member("setRegistryValue", &A::setRegistryValue, RequiredString{}, RequiredString{}, OptionalString{},
               Value{}),
        member("getClipboardText", &A::getClipboardText),
        member("setClipboardText", &A::setClipboardText, RequiredString{}),
        member("drawMenuBar", &A::drawMenuBar),
    });
    // Default arguments from the table above: registerAccelerator uses ".main" and synchronous,
    // registerSmartKeyHandler uses active true, getNextKey waits 3000 ms, and addWorkspaceTab uses
    // 0 for period and view.
    return applicationClass;
}

} // namespace tovan
