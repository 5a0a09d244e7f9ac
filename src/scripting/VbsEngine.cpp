/*
 * Connects the VBScript interpreter to the engine interface: code and calls go to the interpreter,
 * and its failures become ScriptFailure values. Procedure references leaving the interpreter are
 * wrapped in VbsCallable objects tied to this engine; when they come back as arguments they are
 * unwrapped, so the interpreter gets its own reference again. Once closed, evaluation and calls
 * return failures without reaching the interpreter.
 */
#include "scripting/VbsEngine.h"

namespace tovan {

namespace {

// A GetRef value held by the IDE, for example a click handler or a sort comparison.
class VbsCallable final : public EngineValueObject
{
public:
    VbsCallable(VbsEngine &engine, ScriptObjectPtr reference)
        : EngineValueObject(engine), m_engine(engine), m_reference(std::move(reference))
    {
    }
    bool isCallable() const override { return true; }
    ScriptEngine::CallOutcome callValue(std::span<const ScriptValue> arguments) const override
    {
        // A call from a thread that canCallHere rejects fails with code 0 instead of entering the
        // interpreter.
        if (!canCallHere())
            return {ScriptValue(), ScriptFailure{0, QStringLiteral("The function belongs to another thread")}};
        // Goes through callReference, which converts the arguments with incoming and the result
        // with outgoing.
        return m_engine.callReference(*m_reference, arguments);
    }
    const ScriptObjectPtr &reference() const { return m_reference; }

private:
    VbsEngine &m_engine;
    ScriptObjectPtr m_reference;
};

std::optional<ScriptFailure> failureOf(const std::optional<vbs::Failure> &failure)
{
    if (!failure)
        return std::nullopt;
    ScriptFailure result;
    result.code = failure->number;
    // An interrupted run reports a fixed message in place of the interpreter's description;
    // number, place and syntax flag are kept.
    result.description = failure->interrupted ? QStringLiteral("Script terminated by user") : failure->description;
    result.fileName = failure->fileName;
    result.line = failure->line;
    result.column = failure->column;
    result.syntaxError = failure->syntaxError;
    return result;
}

} // namespace

VbsEngine::VbsEngine(const ScriptDispatcher &dispatcher) : ScriptEngine(dispatcher), m_bridge(dispatcher, *this)
{
    // The interpreter reaches script objects through the bridge, which calls back into this engine
    // to convert values.
    m_interpreter.setBridge(&m_bridge);
}

VbsEngine::~VbsEngine() = default;

void VbsEngine::addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers)
{
    m_interpreter.addNamedItem(name, object, globalMembers);
    // Only the first non-null named item called Host, matched without case, becomes the dialog
    // host for MsgBox and InputBox; later ones are still added to the interpreter but do not
    // replace it.
    if (!m_dialogs && name.compare(u"Host", Qt::CaseInsensitive) == 0 && object) {
        m_dialogs = std::make_unique<VbsHostDialogs>(dispatcher(), object);
        m_interpreter.setDialogs(m_dialogs.get());
    }
}

std::optional<ScriptFailure> VbsEngine::evaluate(const QString &text, const QString &fileName, int line)
{
    if (m_state == State::Closed)
        return ScriptFailure{0, QStringLiteral("The engine is closed"), fileName, line};
    return failureOf(m_interpreter.addCode(text, fileName, line));
}

bool VbsEngine::hasFunction(const QString &name) const
{
    // A closed engine answers false for every name.
    return m_state == State::Connected && m_interpreter.hasFunction(name);
}

ScriptEngine::CallOutcome VbsEngine::outcomeOf(vbs::Interpreter::CallOutcome outcome) const
{
    return CallOutcome{outgoing(outcome.result), failureOf(outcome.failure)};
}

ScriptEngine::CallOutcome VbsEngine::call(const QString &name, std::span<const ScriptValue> arguments)
{
    // A closed engine answers with an empty value and a default failure.
    if (m_state == State::Closed)
        return {ScriptValue(), ScriptFailure{}};
    std::vector<ScriptValue> values;
    for (const ScriptValue &argument : arguments)
        values.push_back(incoming(argument));
    return outcomeOf(m_interpreter.call(name, values));
}

ScriptEngine::CallOutcome VbsEngine::callReference(const ScriptObject &reference, std::span<const ScriptValue> arguments)
{
    if (m_state == State::Closed)
        return {ScriptValue(), ScriptFailure{}};
    std::vector<ScriptValue> values;
    for (const ScriptValue &argument : arguments)
        values.push_back(incoming(argument));
    return outcomeOf(m_interpreter.callReference(reference, values));
}

ScriptValue VbsEngine::globalNamespace()
{
    return ScriptValue(m_interpreter.globalNamespace());
}

ScriptValue VbsEngine::outgoing(const ScriptValue &value) const
{
    if (value.isObject() && value.object() && vbs::Interpreter::isProcedureReference(*value.object()))
        return ScriptValue(ScriptObjectPtr(std::make_shared<VbsCallable>(const_cast<VbsEngine &>(*this), value.object())));
    return value;
}

ScriptValue VbsEngine::incoming(const ScriptValue &value) const
{
    // Only callables made by this engine are unwrapped; one from another engine passes through as
    // an object.
    if (auto *callable = dynamic_cast<const VbsCallable *>(value.object().get()); callable && callable->engine() == this)
        return ScriptValue(callable->reference());
    return value;
}

} // namespace tovan
