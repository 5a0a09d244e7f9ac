#pragma once

// The user-interface thread hops of Host's members and the other objects that open dialogs or documents.

#include "objects/Host.h"
#include "platform/UiThreadCall.h"
#include "scripting/ScriptEnvironment.h"

namespace tovan {

// Runs `fn` on the user-interface thread, or right here when this is it or there is none.
template <typename Fn>
auto runOnUiThread(ScriptEnvironment &environment, Fn fn) -> decltype(fn())
{
    UiThreadCall *ui = environment.uiThread();
    if (!ui || ui->isUiThread())
        return fn();
    decltype(fn()) result{};
    ui->call([&] { result = fn(); });
    return result;
}

template <typename Fn>
auto CXHost::onUiThread(Fn fn) -> decltype(fn())
{
    return runOnUiThread(environment(), std::move(fn));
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
