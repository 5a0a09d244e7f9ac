/*
 * Builds script commands, files them in a command table and exposes them to scripts. file() enters
 * a command in a table, which assigns its number. It also keeps a weak link to the table's
 * accelerator dirty flag, which setAccelerator later raises so the table knows its keys changed.
 * Every script property and method of the class is marked to run on the user-interface thread.
 */
#include "Command.h"

#include "app/CommandTable.h"
#include "scripting/ScriptClass.h"

namespace tovan {

CXCommand::CXCommand(QString name, QString path, QString description, QString toolTip, bool runAsync,
                     ScriptValue cookie)
    : m_name(std::move(name)), m_path(std::move(path)), m_description(std::move(description)),
      m_toolTip(std::move(toolTip)), m_runAsync(runAsync), m_cookie(std::move(cookie))
{
}

ScriptResult<int> CXCommand::file(const std::shared_ptr<CXCommand> &command, CommandTable &table,
                                  std::optional<int> builtInNumber)
{
    // When the table refuses the command, the error is passed on and the command keeps its earlier
    // number, builtIn flag and table link.
    const ScriptResult<int> number = table.add(command->m_name, command, builtInNumber);
    if (number.isError())
        return number;
    command->m_number = number.value();
    command->m_builtIn = builtInNumber.has_value();
    // The link is weak, so the command does not keep the flag alive. Once the table's flag is
    // gone, lock() fails and key changes simply go unreported.
    command->m_tableKeysDirty = table.acceleratorsDirtyFlag();
    return number;
}

bool CXCommand::setAccelerator(const QString &keyText)
{
    // The old key is replaced even when the new text parses to nothing, so setAccelerator("")
    // removes the key and answers false.
    m_key = KeyText::parse(keyText);
    // The table is told of every change, a removal included.
    if (const std::shared_ptr<bool> dirty = m_tableKeysDirty.lock())
        *dirty = true;
    return !m_key.isEmpty();
}

const ScriptClass &CXCommand::scriptClass()
{
    using namespace param;
    using C = CXCommand;
    // Each property gets the call name "Command.<name>" and runs on the user-interface thread.
    auto property = [](const char *name, auto getter, auto setter, auto param) {
        return readWrite<C>(QLatin1StringView(name), QStringLiteral("Command.") + QLatin1StringView(name), getter,
                            setter, param)
            .onUiThread();
    };
    static const ScriptClass commandClass({
        readOnly<C>(QStringLiteral("type"), [](C &) { return QStringLiteral("Command"); }),
        property("path", &C::path, &C::setPath, OptionalString{}),
        property("description", &C::description, &C::setDescription, OptionalString{}),
        property("toolTip", &C::toolTip, &C::setToolTip, OptionalString{}),
        property("runAsync", &C::runAsync, &C::setRunAsync, OptionalBool{false}),
        readOnly<C>(QStringLiteral("valid"), [](C &) { return true; }),
        method<C>(QStringLiteral("setAccelerator"), QStringLiteral("Command.setAccelerator()"), &C::setAccelerator,
                  OptionalString{})
            .onUiThread(),
        method<C>(QStringLiteral("getAccelerator"), QStringLiteral("Command.getAccelerator()"), &C::getAccelerator)
            .onUiThread(),
    });
    return commandClass;
}

} // namespace tovan
