#pragma once

#include <memory>

namespace tovan {

class CXCmdUI;
class CXCommand;
class ScriptEnvironment;

// The one way a script command runs, whether its key, its menu item or its toolbar button asked: its update script
// (when it has one) decides first, then its script's DoCommand(number, cookie) runs, or an asynchronous run of the
// script when the command says so.
class ScriptCommandRunner
{
public:
    explicit ScriptCommandRunner(ScriptEnvironment &environment) : m_environment(environment) {}

    // Whether the command's DoUpdate lets it run now; `state` receives what the script decided (checks, texts).
    // An asynchronous command is not asked: its script's code would run here, on the user-interface thread.
    bool isEnabled(const CXCommand &command, const std::shared_ptr<CXCmdUI> &state);
    bool isEnabled(const CXCommand &command, int number);
    void run(const CXCommand &command, int number);
    // Asks, then runs; false when the update script held the command back.
    bool runIfEnabled(const CXCommand &command, int number);

    bool runsAsynchronously(const CXCommand &command) const;

private:
    ScriptEnvironment &m_environment;
};

} // namespace tovan
