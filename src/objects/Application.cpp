#include "Application.h"

#include "app/DocumentTypeRegistry.h"
#include "objects/Command.h"
#include "objects/Host.h"
#include "platform/OutputSink.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"

namespace tovan {

namespace {

const QString productName = QStringLiteral("Tovan");
const QString registerAcceleratorCall = QStringLiteral("Application.registerAccelerator()");

} // namespace

CXApplication::CXApplication(ScriptEnvironment &environment, DocumentTypeRegistry &types)
    : m_environment(environment), m_types(types)
{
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
    const std::optional<QString> script = CXHost::scriptPathFor(handlerPath, m_environment.toolsPath());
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
    });
    return applicationClass;
}

} // namespace tovan
