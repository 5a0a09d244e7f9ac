#pragma once

#include "vbscript/Interpreter.h"

namespace tovan {

class ScriptDispatcher;

// MsgBox and InputBox of VBScript as the Host's own dialogs (alert, confirm, prompt), so they are answered the way
// every script dialog is, headless included.
class VbsHostDialogs final : public vbs::DialogHost
{
public:
    VbsHostDialogs(const ScriptDispatcher &dispatcher, ScriptObjectPtr host)
        : m_dispatcher(dispatcher), m_host(std::move(host))
    {
    }

    int messageBox(const QString &prompt, int buttons, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &initial) override;

private:
    ScriptResult<ScriptValue> call(const char *member, std::span<const ScriptValue> arguments);

    const ScriptDispatcher &m_dispatcher;
    ScriptObjectPtr m_host;
};

} // namespace tovan
