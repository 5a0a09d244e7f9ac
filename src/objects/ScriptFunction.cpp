/*
 * Holds a script value only when it is a callable engine object, and runs it only on a thread
 * where its engine allows calls. A failed call writes a Script Error line to the engine's output
 * and yields no result.
 */
#include "ScriptFunction.h"

#include "platform/OutputSink.h"
#include "scripting/ScriptDispatcher.h"
#include "scripting/ScriptEngine.h"

namespace tovan {

ScriptFunction::ScriptFunction(const ScriptValue &value)
{
    auto *function = dynamic_cast<const EngineValueObject *>(value.object().get());
    // m_function stays null for anything that is not callable, which is why the later static_casts
    // only ever see an EngineValueObject.
    if (function && function->isCallable())
        m_function = value.object();
}

bool ScriptFunction::isFunction() const
{
    return m_function != nullptr;
}

bool ScriptFunction::canCallHere() const
{
    const auto *function = static_cast<const EngineValueObject *>(m_function.get());
    return function && function->canCallHere();
}

bool ScriptFunction::isDead() const
{
    const auto *function = static_cast<const EngineValueObject *>(m_function.get());
    // A default-constructed or non-function value counts as dead as well.
    return !function || function->engineClosed();
}

std::optional<ScriptValue> ScriptFunction::call(std::span<const ScriptValue> arguments) const
{
    // Returns nothing without calling when the current thread is not the engine's.
    if (!canCallHere())
        return std::nullopt;
    const auto &function = static_cast<const EngineValueObject &>(*m_function);
    ScriptEngine::CallOutcome outcome = function.callValue(arguments);
    if (outcome.failure) {
        // The callback's caller is a dialog, not the script: the error is reported here rather than lost.
        function.engine()->dispatcher().output().output(
            QStringLiteral("Script Error:  ") + outcome.failure->description + QStringLiteral("\r\n"), OutputKind::Text);
        return std::nullopt;
    }
    return std::move(outcome.result);
}

} // namespace tovan
