#include "CmdUI.h"

#include "scripting/ScriptClass.h"

namespace tovan {

const ScriptClass &CXCmdUI::scriptClass()
{
    using namespace param;
    using U = CXCmdUI;
    auto call = [](const char *name) { return QStringLiteral("CmdUI.") + QLatin1StringView(name) + QStringLiteral("()"); };
    auto member = [&](const char *name, auto fn, auto... params) {
        return method<U>(QLatin1StringView(name), call(name), fn, params...);
    };
    // Not a menu item: no text or check to change, and getEnable answers false as for every such request.
    static const ScriptClass cmdUIClass({
        readOnly<U>(QStringLiteral("type"), [](U &) { return QStringLiteral("CmdUI"); }),
        readOnly<U>(QStringLiteral("commandId"), &U::commandId),
        readOnly<U>(QStringLiteral("index"), [](U &) { return -1; }),
        member("enable", &U::enable, OptionalBool{true}),
        member("setCheck", [](U &, int) {}, OptionalInt{1}),
        member("setText", [](U &, const QString &) {}, OptionalString{}),
        member("getText", [](U &) { return QString(); }),
        member("getCheck", [](U &) { return false; }),
        member("getEnable", [](U &) { return false; }),
    });
    return cmdUIClass;
}

} // namespace tovan
