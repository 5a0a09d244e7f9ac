/*
 * The script-facing side of the command state request: each setter writes into the menu item when
 * the request carries one, and scriptClass binds these setters and the getters as `CmdUI` members.
 * Only enable() also records a decision that counts when there is no menu item.
 */
#include "CmdUI.h"

#include "scripting/ScriptClass.h"

namespace tovan {

void CXCmdUI::enable(bool on)
{
    // This is recorded even without a menu item, so a key or button request still learns the
    // script's choice through enabled().
    m_enabled = on;
    if (m_item)
        m_item->enabled = on;
}

void CXCmdUI::setCheck(int state)
{
    // Any nonzero state counts as checked: setCheck(2) and setCheck(-1) both check the item, and
    // setCheck(0) clears it.
    if (m_item)
        m_item->checked = state != 0;
}

void CXCmdUI::setText(const QString &text)
{
    if (m_item)
        m_item->text = text;
}

const ScriptClass &CXCmdUI::scriptClass()
{
    using namespace param;
    using U = CXCmdUI;
    auto call = [](const char *name) { return QStringLiteral("CmdUI.") + QLatin1StringView(name) + QStringLiteral("()"); };
    auto member = [&](const char *name, auto fn, auto... params) {
        return method<U>(QLatin1StringView(name), call(name), fn, params...);
    };
    // Built once and shared. Called without an argument, enable() enables and setCheck() checks,
    // because their defaults are true and 1.
    static const ScriptClass cmdUIClass({
        readOnly<U>(QStringLiteral("type"), [](U &) { return QStringLiteral("CmdUI"); }),
        readOnly<U>(QStringLiteral("commandId"), &U::commandId),
        readOnly<U>(QStringLiteral("index"), &U::index),
        member("enable", &U::enable, OptionalBool{true}),
        member("setCheck", &U::setCheck, OptionalInt{1}),
        member("setText", &U::setText, OptionalString{}),
        member("getText", &U::getText),
        member("getCheck", &U::getCheck),
        member("getEnable", &U::getEnable),
    });
    return cmdUIClass;
}

} // namespace tovan
