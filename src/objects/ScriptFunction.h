#pragma once

#include "platform/ScriptValue.h"

#include <optional>
#include <span>

namespace tovan {

// A script function handed to the IDE as a callback (a list's text maker, a dialog's button action). It runs only
// on the thread of the engine it came from: a dialog opened for a script on a worker thread cannot call back into
// that script while the worker waits for the dialog.
class ScriptFunction
{
public:
    ScriptFunction() = default;
    explicit ScriptFunction(const ScriptValue &value);

    // Whether a function was passed at all.
    bool isFunction() const;
    // Whether calling it on the current thread is possible.
    bool canCallHere() const;
    // Its engine has closed, so it can never run.
    bool isDead() const;
    // The function's result; none when it cannot be called here or the call raised an error.
    std::optional<ScriptValue> call(std::span<const ScriptValue> arguments) const;

private:
    ScriptObjectPtr m_function;
};

} // namespace tovan
