#pragma once

#include "scripting/Script.h"
#include "scripting/ScriptClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace tovan::test {

// Loads the script file and calls its function main with the arguments; answers the result as text, or `notText`
// when it is none. A script that does not load or whose call fails fails the test, which then shows what `report`
// gives (the output that tells why).
inline QString callScriptMain(ScriptEnvironment &environment, const QString &path,
                              std::span<const ScriptValue> arguments, const std::function<QString()> &report,
                              const QString &notText = {})
{
    auto script = CXScript::create(environment);
    EXPECT_TRUE(script->load(path)) << report().toStdString();
    script->prepare();
    const ScriptCall call = script->call(QStringLiteral("main"), arguments);
    EXPECT_TRUE(call.succeeded) << report().toStdString();
    return ScriptArguments::toText(call.result).value_or(notText);
}

} // namespace tovan::test
