#pragma once

#include "scripting/ScriptClass.h"

#include <atomic>

namespace tovan {

class OutputSink;
class UiThreadCall;

enum class MemberAccess : unsigned char { Get, Put, Call };

// The one path from any script engine into a script object's members: finds the member, converts the arguments,
// writes the trace lines, hops to the user-interface thread for members that need it and wraps the result.
// Errors come back as ScriptError for the engine to raise.
class ScriptDispatcher
{
public:
    static constexpr int ReadOnlyPropertyCode = 61837;
    static constexpr int MemberNotFoundCode = 438;

    // `uiThread` may be null where there is no window (tools, tests): every member then runs on the caller's thread.
    ScriptDispatcher(const ScriptClassRegistry &classes, OutputSink &output, UiThreadCall *uiThread = nullptr);

    const ScriptClass *classOf(const ScriptObject &object) const { return m_classes.find(object); }

    // Get reads a property (or calls a method without arguments), Put writes the value at position 1, Call calls.
    ScriptResult<ScriptValue> dispatch(ScriptObject &object, const ScriptClass &scriptClass, int member,
                                       MemberAccess access, std::span<const ScriptValue> arguments) const;
    // Looks the member up by name first, ignoring case.
    ScriptResult<ScriptValue> dispatch(ScriptObject &object, QStringView name, MemberAccess access,
                                       std::span<const ScriptValue> arguments = {}) const;

    // The "Trace executing scripts" switch.
    void setTracing(bool on) { m_tracing.store(on, std::memory_order_relaxed); }
    bool isTracing() const { return m_tracing.load(std::memory_order_relaxed); }
    OutputSink &output() const { return m_output; }
    UiThreadCall *uiThread() const { return m_uiThread; }

private:
    ScriptResult<ScriptValue> run(ScriptObject &object, const ScriptMember &member, MemberAccess access,
                                  std::span<const ScriptValue> arguments) const;

    const ScriptClassRegistry &m_classes;
    OutputSink &m_output;
    UiThreadCall *m_uiThread;
    std::atomic<bool> m_tracing = false;
};

} // namespace tovan
