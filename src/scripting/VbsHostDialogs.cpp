#include "scripting/VbsHostDialogs.h"

#include "scripting/ScriptDispatcher.h"

namespace tovan {

namespace {
// The button sets of MsgBox and the answers each gives for a yes and a no.
struct ButtonSet {
    int yes;
    int no;
};
constexpr ButtonSet buttonSets[] = {
    {1, 1}, // vbOKOnly: OK
    {1, 2}, // vbOKCancel
    {4, 3}, // vbAbortRetryIgnore: Retry, Abort
    {6, 7}, // vbYesNoCancel: Yes, No
    {6, 7}, // vbYesNo
    {4, 2}, // vbRetryCancel
};
} // namespace

ScriptResult<ScriptValue> VbsHostDialogs::call(const char *member, std::span<const ScriptValue> arguments)
{
    return m_dispatcher.dispatch(*m_host, QString::fromLatin1(member), MemberAccess::Call, arguments);
}

int VbsHostDialogs::messageBox(const QString &prompt, int buttons, const QString &)
{
    const int set = buttons & 0xF;
    const ScriptValue text(prompt);
    if (set == 0 || set >= int(std::size(buttonSets))) {
        call("alert", std::span(&text, 1));
        return 1;
    }
    const ScriptResult<ScriptValue> answer = call("confirm", std::span(&text, 1));
    const bool yes = !answer.isError() && answer.value().toBool().value_or(false);
    return yes ? buttonSets[set].yes : buttonSets[set].no;
}

QString VbsHostDialogs::inputBox(const QString &prompt, const QString &, const QString &initial)
{
    const ScriptValue arguments[] = {ScriptValue(prompt), ScriptValue(initial)};
    const ScriptResult<ScriptValue> answer = call("prompt", arguments);
    return answer.isError() ? QString() : answer.value().stringPayload();
}

} // namespace tovan
