#include "ScriptFunction.h"

#include "platform/OutputSink.h"
#include "scripting/JsEngine.h"
#include "scripting/ScriptDispatcher.h"

#include <QJSManagedValue>
#include <QThread>

namespace tovan {

namespace {

// The engine is only touched on its own thread; the value object keeps a const pointer because most holders must
// not use it at all.
JsEngine *engineOf(const JsValueObject &function)
{
    return const_cast<JsEngine *>(function.engine());
}

} // namespace

ScriptFunction::ScriptFunction(const ScriptValue &value)
{
    auto *function = dynamic_cast<const JsValueObject *>(value.object().get());
    if (function && function->value().isCallable())
        m_function = value.object();
}

bool ScriptFunction::isFunction() const
{
    return m_function != nullptr;
}

bool ScriptFunction::canCallHere() const
{
    const auto *function = static_cast<const JsValueObject *>(m_function.get());
    return function && engineOf(*function)->qjsEngine().thread() == QThread::currentThread();
}

std::optional<ScriptValue> ScriptFunction::call(std::span<const ScriptValue> arguments) const
{
    if (!canCallHere())
        return std::nullopt;
    const auto &function = static_cast<const JsValueObject &>(*m_function);
    JsEngine &engine = *engineOf(function);
    QJSValueList values;
    for (const ScriptValue &argument : arguments)
        values.append(engine.toJs(argument));
    QJSManagedValue callable(function.value(), &engine.qjsEngine());
    const QJSValue result = callable.call(values);
    if (engine.qjsEngine().hasError()) {
        // The callback's caller is a dialog, not the script: the error is reported here rather than lost.
        const QJSValue error = engine.qjsEngine().catchError();
        const QJSValue description = error.property(QStringLiteral("description"));
        engine.dispatcher().output().output(
            QStringLiteral("Script Error:  ") + (description.isString() ? description.toString() : error.toString())
                + QStringLiteral("\r\n"),
            OutputKind::Text);
        return std::nullopt;
    }
    return engine.fromJs(result);
}

} // namespace tovan
