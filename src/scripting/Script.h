#pragma once

#include "platform/ScriptValue.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ParseScript.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace tovan {

class ScriptClass;
class ScriptEnvironment;

// The outcome of calling a script function.
struct ScriptCall
{
    bool made = false;      // the function exists and was called
    bool succeeded = false; // ... and returned without an error
    ScriptValue result;
};

// One script instance: a parsed `.script` file, its engine and its Host. Runs either cached on the calling thread
// (the handler cache) or once on a worker thread of its own (asynchronous run). Interrupt may come from any thread.
class CXScript final : public ScriptObject, public std::enable_shared_from_this<CXScript>
{
public:
    static std::shared_ptr<CXScript> create(ScriptEnvironment &environment);
    ~CXScript() override;

    QString typeName() const override { return QStringLiteral("Script"); }
    static const ScriptClass &scriptClass();

    // Parses the file; a failed load means the instance must not be run.
    bool load(const QString &path);
    // Creates the engine on the calling thread and runs the global code of the includes, then of the file. False
    // only when there is no engine for the language.
    bool prepare();
    void close();

    bool hasFunction(const QString &name) const;
    // Calls a global function on the thread that prepared the instance. Errors are reported unless told otherwise.
    ScriptCall call(const QString &name, std::span<const ScriptValue> arguments, bool reportErrors = true);
    // The global namespace as an object, for other scripts; empty without an engine.
    ScriptValue globalNamespace();

    // Stops the running script: "Script terminated by user" and no error report for what the stop causes.
    // False only when the engine reports a failure (never, with the engines here).
    bool interrupt();
    // Stops the running script as interrupt() does, but instead of the user's stop note its Script Error, at the
    // place it stopped, carries this description.
    void interruptWithError(const QString &description);
    bool isInterrupted() const { return m_interrupted.load(); }
    // Before each call: a stopped instance may be called again.
    void clearInterrupted();

    // Loads the file into a new instance and runs its entry point (DoCommand unless named) on a worker thread with
    // its own engine, registered as a running job until it ends. False when the file does not load.
    static bool runAsynchronously(ScriptEnvironment &environment, const QString &path,
                                  const QString &entryPoint = QStringLiteral("DoCommand"));

    const QString &displayName() const { return m_displayName; }
    const QString &path() const { return m_path; }
    ScriptTables &tables() { return m_tables; }
    const ScriptObjectPtr &host() const { return m_host; }
    ScriptEnvironment &environment() const { return m_environment; }
    // Whether the engine lives on the calling thread; an engine is only used on its own thread.
    bool isOnEngineThread() const;

private:
    class AsyncJob;

    explicit CXScript(ScriptEnvironment &environment);
    bool createEngine();
    bool interruptEngine();
    void addScripts(const CXParseScript &parsed);
    void report(const ScriptFailure &failure);
    void reportAt(const QString &path, int line, const QString &message);
    const CXParseScript *addedScript(const QString &fileName) const;

    ScriptEnvironment &m_environment;
    QString m_path;
    QString m_displayName;
    ScriptTables m_tables;
    std::unique_ptr<CXParseScript> m_parsed;
    std::vector<const CXParseScript *> m_added;
    ScriptObjectPtr m_host;
    std::atomic<bool> m_interrupted = false;
    std::atomic<bool> m_stopRequested = false; // an asynchronous run was stopped: it stays interrupted
    QString m_interruptionError;               // set by interruptWithError, under the engine lock

    mutable std::mutex m_engineMutex; // guards the engine pointer against Interrupt from other threads
    std::unique_ptr<ScriptEngine> m_engine;
};

} // namespace tovan
