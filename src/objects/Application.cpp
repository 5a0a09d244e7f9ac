#include "Application.h"

#include "app/DocumentTypeRegistry.h"
#include "app/MapFileService.h"
#include "objects/Command.h"
#include "objects/CommandSender.h"
#include "objects/DocumentTemplate.h"
#include "objects/Editor.h"
#include "objects/Host.h"
#include "objects/List.h"
#include "platform/OutputSink.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"

namespace tovan {

namespace {

const QString productName = QStringLiteral("Tovan");
const QString registerAcceleratorCall = QStringLiteral("Application.registerAccelerator()");

} // namespace

CXApplication::CXApplication(ScriptEnvironment &environment, DocumentTypeRegistry &types, MapFileService *mapFiles,
                             CommandSender *commands)
    : m_environment(environment), m_types(types), m_mapFiles(mapFiles), m_commands(commands)
{
}

void CXApplication::registerClasses(ScriptEnvironment &environment)
{
    environment.classes().add<CXApplication>(scriptClass());
    environment.classes().add<CXDocumentTemplate>(CXDocumentTemplate::scriptClass());
}

void CXApplication::report(const QString &line) const
{
    m_environment.output().output(line + QStringLiteral("\r\n"), OutputKind::Text);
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
    const auto added = m_types.addChooserItem(itemName, scriptHandler, callName);
    if (added.isError())
        return added.error();
    return ScriptValue();
}

ScriptResult<bool> CXApplication::registerAccelerator(const QString &keyText, const QString &handlerPath,
                                                      const QString &documentType, bool async)
{
    if (documentType.contains(u'*')) {
        report(registerAcceleratorCall + QStringLiteral(" does not accept a wildcard filter parameter."));
        return false;
    }
    const std::optional<QString> script = CXHost::scriptPathFor(handlerPath, m_environment.tools());
    if (!script) {
        report(QStringLiteral("Cannot open script \"%1\" in call to %2").arg(handlerPath, registerAcceleratorCall));
        return false;
    }
    CommandTable *table = m_types.commandsFor(documentType);
    if (!table) {
        report(QStringLiteral("Error: no file type \"%1\" in call to %2").arg(documentType, registerAcceleratorCall));
        return false;
    }
    const CommandTable::Entry *entry = table->find(*script);
    auto command = entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    if (!command) {
        command = std::make_shared<CXCommand>(*script, *script);
        if (const auto filed = CXCommand::file(command, *table); filed.isError())
            return filed.error();
    }
    command->setAccelerator(keyText);
    command->setRunAsync(async);
    return true;
}

void CXApplication::updateAccelerators(const QString &fileType)
{
    m_types.markAcceleratorsDirty(fileType);
}

void CXApplication::sendCommand(const ScriptValue &window, int commandId)
{
    if (!m_commands)
        return;
    const auto editor = std::dynamic_pointer_cast<CXEditor>(window.object());
    m_commands->sendCommand(editor ? editor->handle()->document() : nullptr, commandId);
}

ScriptResult<std::shared_ptr<CXDocumentTemplate>> CXApplication::createDocumentType(
    const QString &documentTypeName, const QString &defaultName, const QString &filterDescription,
    const QString &filter, const QString &baseType, const QString &keywordFolderName)
{
    // Opened at each call: the map is made when missing, and the session's one object is shared with scripts.
    const std::shared_ptr<MapFile> activeTypes = m_mapFiles ? m_mapFiles->activeFileTypesMap() : nullptr;
    const auto created = m_types.createDocumentType(
        {documentTypeName, defaultName, filterDescription, filter, baseType, keywordFolderName}, activeTypes.get());
    if (created.isError())
        return created.error();
    return std::make_shared<CXDocumentTemplate>(m_types, filter, documentTypeName);
}

std::shared_ptr<CXDocumentTemplate> CXApplication::templateFor(const CEditorMultiDocTemplate &type) const
{
    return std::make_shared<CXDocumentTemplate>(m_types, type.scriptType(), type.newFileName());
}

ScriptValue CXApplication::getDocumentTemplate(const QString &extension) const
{
    const CEditorMultiDocTemplate *type = m_types.typeForExtension(extension);
    return type ? ScriptValue(ScriptObjectPtr(templateFor(*type))) : ScriptValue();
}

std::shared_ptr<CXList> CXApplication::getDocumentTemplateList() const
{
    auto list = std::make_shared<CXList>();
    for (const auto &type : m_types.types())
        list->append(ScriptValue(ScriptObjectPtr(templateFor(*type))));
    return list;
}

const ScriptClass &CXApplication::scriptClass()
{
    using namespace param;
    using A = CXApplication;
    auto call = [](const char *name) {
        return QStringLiteral("Application.") + QLatin1StringView(name) + QStringLiteral("()");
    };
    auto member = [&](const char *name, auto fn, auto... params) {
        return method<A>(QLatin1StringView(name), call(name), fn, params...).onUiThread();
    };
    auto chooserItem = [&](const char *name) {
        return member(name, [callName = call(name)](A &application, const QString &itemName,
                                                   const QString &scriptHandler) {
            return application.addChooserItem(itemName, scriptHandler, callName);
        }, RequiredString{}, RequiredString{});
    };
    static const ScriptClass applicationClass({
        readOnly<A>(QStringLiteral("type"), [](A &) { return QStringLiteral("Application"); }),
        readOnly<A>(QStringLiteral("name"), [](A &) { return productName; }),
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
    });
    return applicationClass;
}

} // namespace tovan
