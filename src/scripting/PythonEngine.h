#pragma once

#include "scripting/ScriptEngine.h"

#include <atomic>
#include <memory>

struct _object;

namespace tovan {

// A Python script's engine: its own module namespace in the process's one embedded CPython interpreter. Script
// objects are Python objects whose attributes and calls go through the dispatcher; the GIL is held only while
// Python code runs, never across a member call into the IDE.
class PythonEngine final : public ScriptEngine
{
public:
    // Null when the interpreter cannot start, or after it was finalised.
    static std::unique_ptr<PythonEngine> create(const ScriptDispatcher &dispatcher);
    ~PythonEngine() override;

    void addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers) override;
    std::optional<ScriptFailure> evaluate(const QString &text, const QString &fileName, int line) override;
    bool hasFunction(const QString &name) const override;
    CallOutcome call(const QString &name, std::span<const ScriptValue> arguments) override;
    ScriptValue globalNamespace() override;
    void interrupt() override;
    void clearInterrupt() override;
    void close() override;
    State state() const override { return m_state.load(); }

    // Calls a Python value with the given arguments; the engine must be running on this thread.
    CallOutcome callObject(_object *function, std::span<const ScriptValue> arguments);

    // Ends the interpreter once, after every script has ended; no Python engine can be made afterwards.
    static void finalizeInterpreter();

private:
    class Entry;
    friend class PythonInterpreter;

    explicit PythonEngine(const ScriptDispatcher &dispatcher);

    _object *m_globals = nullptr;  // the script's own module namespace
    _object *m_builtins = nullptr; // its own copy of the builtins, falling back to the global members
    unsigned long m_threadIdent = 0;
    std::atomic<bool> m_interrupted = false;
    int m_running = 0; // nested entries on the engine's thread; changed only with the GIL held
    std::atomic<State> m_state = State::Connected;
};

} // namespace tovan
