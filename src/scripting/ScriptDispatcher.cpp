/*
 * Routes every engine member access to the member table of the object's class. A name the class
 * lacks, an object with no registered class and a write to anything but a read-write property all
 * become ScriptErrors before any member code runs. A member marked for the UI thread, called from
 * another thread, runs through the UI thread call. The arguments are wrapped in a ScriptArguments
 * that gets the trace sink only while tracing is on.
 */
#include "ScriptDispatcher.h"

#include "platform/UiThreadCall.h"

namespace tovan {

ScriptDispatcher::ScriptDispatcher(const ScriptClassRegistry &classes, OutputSink &output, UiThreadCall *uiThread)
    : m_classes(classes), m_output(output), m_uiThread(uiThread)
{
}

ScriptResult<ScriptValue> ScriptDispatcher::dispatch(ScriptObject &object, QStringView name, MemberAccess access,
                                                     std::span<const ScriptValue> arguments) const
{
    const ScriptClass *scriptClass = classOf(object);
    // An object whose class has no registered table reports member-not-found, the same as an
    // unknown name.
    const std::optional<int> member = scriptClass ? scriptClass->find(name) : std::nullopt;
    if (!member)
        return ScriptError{MemberNotFoundCode, QStringLiteral("Object doesn't support this property or method")};
    return dispatch(object, *scriptClass, *member, access, arguments);
}

ScriptResult<ScriptValue> ScriptDispatcher::dispatch(ScriptObject &object, const ScriptClass &scriptClass, int member,
                                                     MemberAccess access, std::span<const ScriptValue> arguments) const
{
    const ScriptMember &entry = scriptClass.member(member);
    // Put is rejected before anything runs, so `assign` is called only on read-write properties.
    if (access == MemberAccess::Put && entry.kind != MemberKind::ReadWriteProperty)
        return ScriptError{ReadOnlyPropertyCode, QStringLiteral("Unable to write read-only property.")};
    // Runs directly when the member has no UI need, when there is no UI thread call, or when the
    // caller is already on the UI thread.
    if (!entry.needsUiThread || !m_uiThread || m_uiThread->isUiThread())
        return run(object, entry, access, arguments);

    // Worker thread: the member runs on the UI thread while this thread waits, holding nothing.
    ScriptResult<ScriptValue> result = ScriptValue();
    // The lambda captures `result` and the argument span by reference, which relies on this thread
    // waiting for the call.
    m_uiThread->call([&] { result = run(object, entry, access, arguments); });
    return result;
}

ScriptResult<ScriptValue> ScriptDispatcher::run(ScriptObject &object, const ScriptMember &member, MemberAccess access,
                                                std::span<const ScriptValue> arguments) const
{
    // The sink is chosen on each call, so switching tracing takes effect from the next dispatch.
    ScriptArguments converted(arguments, member.callName, isTracing() ? &m_output : nullptr);
    return access == MemberAccess::Put ? member.assign(object, converted) : member.invoke(object, converted);
}

} // namespace tovan
