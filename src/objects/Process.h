#pragma once

#include "platform/ScriptValue.h"
#include "tools/Session.h"

#include <QString>

#include <memory>

namespace tovan {

class ScriptClass;
class ScriptEnvironment;

// Session callbacks as scripts answer them: handler scripts through OnNotify with the text, result handlers as
// script functions, each on the user-interface thread.
class ScriptSessionHandlers final : public SessionHandlers
{
public:
    explicit ScriptSessionHandlers(ScriptEnvironment &environment) : m_environment(environment) {}

    void runHandler(const QString &scriptPath, const QString &text) override;
    void runResultHandler(const ScriptValue &handler, const QString &answer, const ScriptValue &userValue) override;

private:
    void onUiThread(const std::function<void()> &work);

    ScriptEnvironment &m_environment;
};

// The script object of an interactive session (`Host.newProcess()`): a program whose output streams into the
// output panel and whose standard input takes the script's commands. The session keeps the object alive until the
// program ends.
class CXProcess final : public ScriptObject, public std::enable_shared_from_this<CXProcess>
{
public:
    explicit CXProcess(ScriptEnvironment &environment) : m_environment(environment) {}

    QString typeName() const override { return QStringLiteral("Process"); }
    static const ScriptClass &scriptClass();

    // Starts `command` with the shell words of `parameters` as its arguments; 1 when started, 0 otherwise.
    int run(const QString &command, const QString &parameters, const QString &cleanupHandler);
    void sendCommand(const QString &command);

    const std::shared_ptr<Session> &session() const { return m_session; }

private:
    ScriptEnvironment &m_environment;
    std::shared_ptr<Session> m_session;
};

} // namespace tovan
