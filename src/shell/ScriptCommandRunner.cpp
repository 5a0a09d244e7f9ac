/*
 * Decides whether a script command may run and runs it, through the environment's handler cache.
 * Every entry point first checks runsAsynchronously. An asynchronous command skips its update
 * script and starts as a separate run; the others go through DoUpdate and then DoCommand.
 */
#include "ScriptCommandRunner.h"

#include "objects/CmdUI.h"
#include "objects/Command.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"

namespace tovan {

bool ScriptCommandRunner::runsAsynchronously(const CXCommand &command) const
{
    // Asynchronous only when the command asks for it and its path resolves to a script; otherwise
    // it goes through DoCommand.
    return command.runAsync() && !m_environment.handlers().resolve(command.path()).isEmpty();
}

bool ScriptCommandRunner::isEnabled(const CXCommand &command, const std::shared_ptr<CXCmdUI> &state)
{
    if (runsAsynchronously(command))
        return true;
    m_environment.handlers().doUpdate(command.path(), state);
    // A script that leaves enabled unset counts as enabled.
    return state->enabled().value_or(true);
}

bool ScriptCommandRunner::isEnabled(const CXCommand &command, int number)
{
    return isEnabled(command, std::make_shared<CXCmdUI>(number));
}

void ScriptCommandRunner::run(const CXCommand &command, int number)
{
    ScriptHandlerCache &handlers = m_environment.handlers();
    if (runsAsynchronously(command))
        CXScript::runAsynchronously(m_environment, handlers.resolve(command.path()));
    else
        handlers.doCommand(command.path(), number, command.cookie());
}

bool ScriptCommandRunner::runIfEnabled(const CXCommand &command, int number)
{
    if (!isEnabled(command, number))
        return false;
    run(command, number);
    return true;
}

} // namespace tovan
