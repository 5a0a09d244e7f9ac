#pragma once

#include "platform/ScriptValue.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <thread>

namespace tovan {

class ScriptDispatcher;

// What an engine reports when a script text is rejected or a call ends in an exception.
struct ScriptFailure
{
    int code = 0;          // 1000 for errors raised by script objects, 0 for the engine's own
    QString description;
    QString fileName;      // as the text was given to the engine
    int line = 0;          // file line
    int column = 0;        // 1-based; 0 when the engine does not know it
    bool syntaxError = false; // the engine rejected the text
};

// The operations the IDE needs of a script language. One engine serves one script instance (or one worker's run)
// and is created, used and destroyed on one thread; only interrupt() may come from any thread. Script objects go
// in and come out as ScriptValues; every member access reaches them through the one ScriptDispatcher.
class ScriptEngine
{
public:
    enum class State { Connected, Closed };

    struct CallOutcome {
        ScriptValue result;
        std::optional<ScriptFailure> failure;
    };

    virtual ~ScriptEngine() = default;
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // Publishes an object under a global name; with `globalMembers` its members are also reachable as globals.
    virtual void addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers) = 0;
    // Runs a script text as global code; `line` is the file line of its first line, `fileName` names it in
    // failures (the source context).
    virtual std::optional<ScriptFailure> evaluate(const QString &text, const QString &fileName, int line) = 0;

    virtual bool hasFunction(const QString &name) const = 0;
    // Calls a global function with positional arguments; a missing function is a failure without description.
    virtual CallOutcome call(const QString &name, std::span<const ScriptValue> arguments) = 0;
    // The script's global namespace, its functions and variables, as an object for other scripts.
    virtual ScriptValue globalNamespace() = 0;

    // Safe from any thread: the running script stops at its next step with an error the caller does not report.
    virtual void interrupt() = 0;
    // Before each call, on the engine's thread: a stopped engine may run again.
    virtual void clearInterrupt() = 0;

    // Lets go of the objects scripts dropped, after a call that handed out objects holding resources.
    virtual void releaseDroppedObjects() {}

    // Ends the engine: no script code runs on it afterwards. Also done by the destructor.
    virtual void close() = 0;
    virtual State state() const = 0;

    const ScriptDispatcher &dispatcher() const { return m_dispatcher; }
    // The thread the engine was created on, the only one that may run its scripts.
    std::thread::id thread() const { return m_thread; }
    bool isOnEngineThread() const { return m_thread == std::this_thread::get_id(); }
    // Expires when the engine goes; values it handed out check it before they touch the engine.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

protected:
    explicit ScriptEngine(const ScriptDispatcher &dispatcher) : m_dispatcher(dispatcher) {}

private:
    const ScriptDispatcher &m_dispatcher;
    std::thread::id m_thread = std::this_thread::get_id();
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

// A value of one engine handed to the IDE: a function, a list, an object, a global namespace. Given back to its
// own engine it is that same value again; calling it works only on that engine's thread.
class EngineValueObject : public ScriptObject
{
public:
    QString typeName() const override { return QStringLiteral("Object"); }

    // The engine that made the value, to compare with; only dereference it where canCallHere() holds.
    const ScriptEngine *engine() const { return m_engine; }
    // On the engine's thread, while the engine lives.
    bool canCallHere() const { return m_thread == std::this_thread::get_id() && !m_engineLifetime.expired(); }
    // The engine has closed: the value can never be called again.
    bool engineClosed() const { return m_engineLifetime.expired(); }

    virtual bool isCallable() const = 0;
    // Calls the value as a function where canCallHere() holds; the failure of a script error has its description.
    virtual ScriptEngine::CallOutcome callValue(std::span<const ScriptValue> arguments) const = 0;

protected:
    explicit EngineValueObject(const ScriptEngine &engine)
        : m_engine(&engine), m_thread(engine.thread()), m_engineLifetime(engine.lifetime())
    {
    }

private:
    const ScriptEngine *m_engine;
    std::thread::id m_thread;
    std::weak_ptr<const void> m_engineLifetime;
};

// Which languages this build can run, and the engine for one. Language names compare without regard to case.
enum class ScriptLanguage { JavaScript, VBScript, Python, Perl, Unknown };

ScriptLanguage scriptLanguageOf(const QString &language);
// Whether this build has an engine for the language (its runtime may still fail to start).
bool scriptLanguageBuiltIn(ScriptLanguage language);
// Null when the language has no engine here (not built in, or its runtime could not start).
std::unique_ptr<ScriptEngine> createScriptEngine(ScriptLanguage language, const ScriptDispatcher &dispatcher);

} // namespace tovan
