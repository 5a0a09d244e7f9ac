#pragma once

// The user-interface thread hops of Host's members, shared by the files that implement them.

#include "objects/Host.h"
#include "platform/UiThreadCall.h"
#include "scripting/ScriptEnvironment.h"

namespace tovan {

template <typename Fn>
auto CXHost::onUiThread(Fn fn) -> decltype(fn())
{
    UiThreadCall *ui = environment().uiThread();
    if (!ui || ui->isUiThread())
        return fn();
    decltype(fn()) result{};
    ui->call([&] { result = fn(); });
    return result;
}

template <typename Answer, typename Show>
std::optional<Answer> CXHost::showDialog(Show show)
{
    HostDialogs *dialogs = m_context.dialogs;
    if (!dialogs)
        return std::nullopt;
    return onUiThread([&]() -> std::optional<Answer> { return show(*dialogs); });
}

} // namespace tovan
