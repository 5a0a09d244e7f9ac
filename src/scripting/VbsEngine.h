#pragma once

#include "scripting/ScriptEngine.h"
#include "scripting/VbsHostDialogs.h"
#include "scripting/VbsObjectBridge.h"
#include "vbscript/Interpreter.h"

namespace tovan {

// The VBScript engine: the interpreter of src/vbscript/ behind the engine interface. Script objects are reached
// through the dispatcher, MsgBox and InputBox through the Host's dialogs, and GetRef values go out as callables.
class VbsEngine final : public ScriptEngine
{
public:
    explicit VbsEngine(const ScriptDispatcher &dispatcher);
    ~VbsEngine() override;

    void addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers) override;
    std::optional<ScriptFailure> evaluate(const QString &text, const QString &fileName, int line) override;
    bool hasFunction(const QString &name) const override;
    CallOutcome call(const QString &name, std::span<const ScriptValue> arguments) override;
    ScriptValue globalNamespace() override;
    void interrupt() override { m_interpreter.interrupt(); }
    void clearInterrupt() override { m_interpreter.clearInterrupt(); }
    void close() override { m_state = State::Closed; }
    State state() const override { return m_state; }

    // Values crossing into the IDE: a GetRef value becomes a callable the IDE can call back.
    ScriptValue outgoing(const ScriptValue &value) const;
    // Values coming back: this engine's callables are the GetRef values again.
    ScriptValue incoming(const ScriptValue &value) const;
    CallOutcome callReference(const ScriptObject &reference, std::span<const ScriptValue> arguments);

private:
    CallOutcome outcomeOf(vbs::Interpreter::CallOutcome outcome) const;

    vbs::Interpreter m_interpreter;
    VbsObjectBridge m_bridge;
    std::unique_ptr<VbsHostDialogs> m_dialogs;
    State m_state = State::Connected;
};

} // namespace tovan
