/*
 * Runs scripted interactive sessions. run() builds a child-process spec and starts a Session whose
 * callbacks go through ScriptSessionHandlers; sendCommand() then writes to that session's input.
 * The handlers move every script callback onto the user-interface thread, running it inline when
 * already there or when the environment has no such thread. The session is given the process
 * object as its owner.
 */
#include "Process.h"

#include "objects/ScriptFunction.h"
#include "objects/Tool.h"
#include "platform/UiThreadCall.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"

namespace tovan {

void ScriptSessionHandlers::onUiThread(const std::function<void()> &work)
{
    // Without a UiThreadCall, as when no window exists, the work runs on whichever thread called.
    UiThreadCall *uiThread = m_environment.uiThread();
    if (!uiThread || uiThread->isUiThread())
        work();
    else
        uiThread->call(work);
}

void ScriptSessionHandlers::runHandler(const QString &scriptPath, const QString &text)
{
    onUiThread([&] {
        // The text becomes the single argument passed to the handler script's OnNotify.
        const ScriptValue argument(text);
        m_environment.handlers().onNotify(scriptPath, std::span(&argument, 1));
    });
}

void ScriptSessionHandlers::runResultHandler(const ScriptValue &handler, const QString &answer,
                                             const ScriptValue &userValue)
{
    onUiThread([&] {
        const ScriptFunction function(handler);
        // A handler that cannot be called on this thread is skipped, and its answer and user value
        // are dropped.
        if (function.canCallHere()) {
            const ScriptValue arguments[] = {ScriptValue(answer), userValue};
            function.call(arguments);
        }
    });
}

const ScriptClass &CXProcess::scriptClass()
{
    using namespace param;
    static const ScriptClass processClass({
        method<CXProcess>(QStringLiteral("run"), QStringLiteral("Process.run()"), &CXProcess::run, RequiredString{},
                          OptionalString{}, OptionalString{}),
        method<CXProcess>(QStringLiteral("sendCommand"), QStringLiteral("Process.sendCommand()"),
                          &CXProcess::sendCommand, RequiredString{}),
    });
    return processClass;
}

int CXProcess::run(const QString &command, const QString &parameters, const QString &cleanupHandler)
{
    ChildProcessSpec spec;
    // Backslashes become forward slashes, so `C:\tools\gdb` is started as `C:/tools/gdb`.
    spec.program = QString(command).replace(u'\\', u'/');
    // The parameters string is split into separate arguments by splitCommandLine rather than
    // passed as one argument.
    spec.arguments = splitCommandLine(parameters);
    Session::Options options;
    options.handlers = std::make_shared<ScriptSessionHandlers>(m_environment);
    options.cleanupHandler = cleanupHandler;
    // shared_from_this requires the object to be held by a shared_ptr when run is called; through
    // this owner the session keeps it alive.
    options.owner = shared_from_this();
    // A later run replaces m_session, so sendCommand then reaches only the newest session.
    m_session = Session::start(processContext(m_environment), std::move(spec), std::move(options));
    if (!m_session)
        return 0;
    m_session->setDefaultDisplayed(false);
    return 1;
}

void CXProcess::sendCommand(const QString &command)
{
    // Before a successful run there is no session, so the command is dropped. The text is sent as
    // UTF-8, with the command's remaining fields empty.
    if (m_session)
        m_session->send(SessionCommand{command.toUtf8(), false, {}, {}});
}

} // namespace tovan
