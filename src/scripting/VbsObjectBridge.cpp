/*
 * Carries VBScript member accesses and For Each loops to the IDE's script objects through the
 * dispatcher. Arguments leave through the engine's outgoing conversion and results return through
 * incoming, so GetRef values reach the IDE as callables and come back as references. Membership is
 * read from the object's script class, and For Each builds its element list by calling the
 * collection's own members.
 */
#include "scripting/VbsObjectBridge.h"

#include "scripting/ScriptDispatcher.h"
#include "scripting/VbsEngine.h"

namespace tovan {

ScriptResult<ScriptValue> VbsObjectBridge::invoke(ScriptObject &object, const QString &name, Access access,
                                                  std::span<const ScriptValue> arguments)
{
    // Get and Put map to their dispatcher counterparts; every other access is a call.
    const MemberAccess memberAccess = access == Access::Get   ? MemberAccess::Get
                                      : access == Access::Put ? MemberAccess::Put
                                                              : MemberAccess::Call;
    // The dispatcher writes the value at position 1; VBScript hands it last, after any index arguments.
    if (memberAccess == MemberAccess::Put && !arguments.empty())
        arguments = arguments.last(1);
    std::vector<ScriptValue> values;
    values.reserve(arguments.size());
    for (const ScriptValue &argument : arguments)
        values.push_back(m_engine.outgoing(argument));
    ScriptResult<ScriptValue> result = m_dispatcher.dispatch(object, name, memberAccess, values);
    if (result.isError())
        return result;
    // Errors return unconverted; a successful result has this engine's callables turned back into
    // references.
    return m_engine.incoming(result.value());
}

bool VbsObjectBridge::hasMember(ScriptObject &object, const QString &name)
{
    const ScriptClass *scriptClass = m_dispatcher.classOf(object);
    return scriptClass && scriptClass->find(name);
}

namespace {
bool answers(const ScriptClass &scriptClass, const char *member)
{
    return scriptClass.find(QString::fromLatin1(member)).has_value();
}
} // namespace

// Collections are walked through their own members, so For Each sees what a script calling them would: lists by
// count and item, arrays by size and getAt, maps and map files by position, giving their keys.
std::optional<std::vector<ScriptValue>> VbsObjectBridge::elements(ScriptObject &object)
{
    const ScriptClass *scriptClass = m_dispatcher.classOf(object);
    if (!scriptClass)
        return std::nullopt;
    auto call = [&](ScriptObject &target, const char *member, std::span<const ScriptValue> arguments = {}) {
        return m_dispatcher.dispatch(target, QString::fromLatin1(member), MemberAccess::Call, arguments);
    };
    // A class answering both count and item is walked as a list even if it also has size and
    // getAt.
    const bool list = answers(*scriptClass, "count") && answers(*scriptClass, "item");
    const bool array = answers(*scriptClass, "size") && answers(*scriptClass, "getAt");
    if (list || array) {
        const ScriptResult<ScriptValue> count = call(object, list ? "count" : "size");
        // A failed count gives no elements; the count is read once, before the walk.
        const int size = count.isError() ? 0 : int(count.value().integerPayload());
        std::vector<ScriptValue> values;
        for (int index = 0; index < size; ++index) {
            const ScriptValue position(index);
            const ScriptResult<ScriptValue> value = call(object, list ? "item" : "getAt", std::span(&position, 1));
            // The walk stops at the first index that errors and keeps what it gathered; with size
            // 3 and getAt failing at 1, one element.
            if (value.isError())
                break;
            values.push_back(m_engine.incoming(value.value()));
        }
        return values;
    }
    // getNext is given the same head value on each turn; the loop ends only when getNext or the
    // key read fails or yields no object.
    if (answers(*scriptClass, "getHeadPosition") && answers(*scriptClass, "getNext")) {
        const ScriptResult<ScriptValue> head = call(object, "getHeadPosition");
        // A failed or non-object head gives an empty collection rather than none.
        if (head.isError() || !head.value().isObject())
            return std::vector<ScriptValue>();
        std::vector<ScriptValue> keys;
        for (;;) {
            const ScriptResult<ScriptValue> entry = call(object, "getNext", std::span(&head.value(), 1));
            if (entry.isError() || !entry.value().isObject() || !entry.value().object())
                break;
            const ScriptResult<ScriptValue> key =
                m_dispatcher.dispatch(*entry.value().object(), u"key", MemberAccess::Get, {});
            if (key.isError())
                break;
            // Keys are kept as read, without the incoming conversion list elements get.
            keys.push_back(key.value());
        }
        return keys;
    }
    return std::nullopt;
}

} // namespace tovan
