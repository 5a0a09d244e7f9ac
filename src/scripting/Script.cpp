/*
 * Runs one script file: load parses it, prepare builds an engine for its language with Host and
 * the shared items, then evaluates every included text before the text that includes it, and call
 * runs a named function under the watchdog. Failures are written to the environment's output with
 * their file, line and source line. Interruption sets m_interrupted before the engine is told to
 * stop, and report uses that flag to drop the error the stop raises, unless interruptWithError
 * stored a description. m_engineMutex guards the engine pointer and the interruption description.
 * runAsynchronously does prepare and call on a detached thread, registered as a stoppable job.
 */
#include "Script.h"

#include "platform/ManualResetEvent.h"
#include "platform/OutputSink.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptErrorReport.h"
#include "scripting/ScriptWatchdog.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tovan {

namespace {

// The line of a script text that holds the given file line, without its line end.
QString sourceLineOf(const CXParseScript &parsed, int fileLine)
{
    const qsizetype wanted = fileLine - parsed.scriptStartLineNumber();
    if (wanted < 0)
        return {};
    const QString &text = parsed.scriptText();
    qsizetype start = 0;
    for (qsizetype line = 0; line < wanted; ++line) {
        // Each pass moves start just past the next newline; running out of newlines first means
        // the line lies beyond the text.
        start = text.indexOf(u'\n', start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0)
        end = text.size();
    // This drops the CR of a CRLF line end, and the end > start check keeps an empty line from
    // reading before its start.
    if (end > start && text[end - 1] == u'\r')
        --end;
    return text.mid(start, end - start);
}

} // namespace

// The running-job registration of an asynchronous run: its stop interrupts the script and waits a bounded time
// for the worker to end, keeping the calling thread's events flowing meanwhile (the worker may be waiting on them).
class CXScript::AsyncJob final : public RunningJob
{
public:
    explicit AsyncJob(std::shared_ptr<CXScript> script) : m_script(std::move(script)) {}

    void stop() override
    {
        m_script->m_stopRequested.store(true);
        m_script->interrupt();
        // At most ten waits of 100 ms, with events processed between them; stop returns after that
        // even if the worker is still running.
        for (int step = 0; step < 10 && !m_finished.wait(std::chrono::milliseconds(100)); ++step)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }

    void finish() { m_finished.set(); }

private:
    std::shared_ptr<CXScript> m_script;
    ManualResetEvent m_finished;
};

CXScript::CXScript(ScriptEnvironment &environment) : m_environment(environment) {}

CXScript::~CXScript() = default;

std::shared_ptr<CXScript> CXScript::create(ScriptEnvironment &environment)
{
    std::shared_ptr<CXScript> script(new CXScript(environment));
    // The host is made after the shared pointer exists, because it is given the script itself.
    script->m_host = environment.createHost(*script);
    return script;
}

const ScriptClass &CXScript::scriptClass()
{
    // This is built once, on first use, and offers scripts only Interrupt.
    static const ScriptClass scriptClass({
        method<CXScript>(QStringLiteral("Interrupt"), QStringLiteral("Script.Interrupt()"), &CXScript::interrupt),
    });
    return scriptClass;
}

bool CXScript::load(const QString &path)
{
    m_path = path;
    // For example, "a.b.js" gives "a.b Script", since completeBaseName drops only the last suffix.
    m_displayName = QFileInfo(path).completeBaseName() + QStringLiteral(" Script");
    m_parsed = std::make_unique<CXParseScript>();
    return m_parsed->parse(path, m_tables, ScriptParseContext{m_environment.tools(), m_environment.output()});
}

bool CXScript::isOnEngineThread() const
{
    std::lock_guard lock(m_engineMutex);
    return m_engine && m_engine->isOnEngineThread();
}

void CXScript::clearInterrupted()
{
    // A stop of an asynchronous run holds until the run ends.
    if (m_stopRequested.load())
        return;
    m_interrupted.store(false);
    std::lock_guard lock(m_engineMutex);
    m_interruptionError.clear();
    if (m_engine)
        m_engine->clearInterrupt();
}

bool CXScript::prepare()
{
    // The interrupted state is cleared and any earlier engine closed before a new one is made; a
    // pending stop request survives, because clearInterrupted keeps it.
    clearInterrupted();
    close();
    if (!m_parsed || !createEngine())
        return false;
    m_added.clear();
    // One watch covers the evaluation of every added text, includes as well.
    const ScriptWatchdog::Watch watch(m_environment.watchdog(), *this);
    addScripts(*m_parsed);
    return true;
}

bool CXScript::createEngine()
{
    const QString &language = m_parsed->language();
    const ScriptLanguage kind = scriptLanguageOf(language);
    std::unique_ptr<ScriptEngine> engine = createScriptEngine(kind, m_environment.dispatcher());
    if (!engine) {
        // Python and Perl get a plain message; any other language is reported against the file,
        // named JavaScript when the language is empty.
        if (kind == ScriptLanguage::Python || kind == ScriptLanguage::Perl)
            m_environment.output().output(QStringLiteral("Cannot create a %1 script instance\r\n")
                                              .arg(kind == ScriptLanguage::Python ? "python" : "perl"),
                                          OutputKind::Text);
        else
            reportAt(m_parsed->fileName(), 0,
                     QStringLiteral("Language \"") + (language.isEmpty() ? QStringLiteral("JavaScript") : language)
                         + QStringLiteral("\" is not available on this machine"));
        return false;
    }
    if (m_host)
        engine->addNamedItem(QStringLiteral("Host"), m_host, true);
    for (SharedItem item : {SharedItem::Java, SharedItem::File, SharedItem::Browser, SharedItem::Application}) {
        if (ScriptObjectPtr object = m_environment.sharedObject(item))
            engine->addNamedItem(ScriptEnvironment::itemName(item), object, false);
    }
    std::lock_guard lock(m_engineMutex);
    // The engine is stored under the lock, since interruptEngine, hasFunction and isOnEngineThread
    // read it from other threads.
    m_engine = std::move(engine);
    // A stop that came before the engine existed still ends the run.
    if (m_stopRequested.load()) {
        m_interrupted.store(true);
        m_engine->interrupt();
    }
    return true;
}

void CXScript::addScripts(const CXParseScript &parsed)
{
    // Includes are evaluated depth-first before the text that names them, and m_added records them
    // in that order for addedScript.
    for (const auto &include : parsed.includedFiles())
        addScripts(*include);
    clearInterrupted();
    m_added.push_back(&parsed);
    const std::optional<ScriptFailure> failure =
        m_engine->evaluate(parsed.scriptText(), parsed.fileName(), qMax(1, parsed.scriptStartLineNumber()));
    if (!failure)
        return;
    report(*failure);
    // The extra line is skipped when the failure came from an interruption.
    if (failure->syntaxError && !isInterrupted())
        reportAt(parsed.fileName(), 0, QStringLiteral("Syntax Error found above"));
}

void CXScript::close()
{
    std::unique_ptr<ScriptEngine> engine;
    {
        std::lock_guard lock(m_engineMutex);
        // The engine is moved out under the lock and closed outside it, so an interrupt arriving
        // meanwhile finds no engine.
        engine = std::move(m_engine);
    }
    if (engine)
        engine->close();
}

bool CXScript::hasFunction(const QString &name) const
{
    std::lock_guard lock(m_engineMutex);
    return m_engine && m_engine->hasFunction(name);
}

ScriptCall CXScript::call(const QString &name, std::span<const ScriptValue> arguments, bool reportErrors)
{
    // The engine is only ever replaced on this thread, so it can be used without the lock.
    ScriptEngine *engine = nullptr;
    {
        std::lock_guard lock(m_engineMutex);
        engine = m_engine.get();
    }
    if (!engine || !engine->hasFunction(name))
        return {};
    // shared_from_this needs the instance to be owned by a shared pointer, which create provides.
    const auto self = shared_from_this(); // the call keeps the instance alive, whatever the cache does meanwhile
    ScriptEngine::CallOutcome outcome;
    {
        const ScriptWatchdog::Watch watch(m_environment.watchdog(), *this);
        outcome = engine->call(name, arguments);
    }
    // Dropped objects are released only after the watch has ended.
    engine->releaseDroppedObjects();
    if (outcome.failure) {
        if (reportErrors)
            report(*outcome.failure);
        // A missing function yields the default result; a failed call yields true, false and no
        // value, whether or not the error was reported.
        return {true, false, {}};
    }
    return {true, true, std::move(outcome.result)};
}

ScriptValue CXScript::globalNamespace()
{
    std::lock_guard lock(m_engineMutex);
    return m_engine ? m_engine->globalNamespace() : ScriptValue();
}

bool CXScript::interrupt()
{
    // The message appears only when a connected engine was actually stopped; the script method
    // always returns true.
    if (interruptEngine())
        m_environment.output().output(QStringLiteral("Script terminated by user\r\n"), OutputKind::Text);
    return true;
}

void CXScript::interruptWithError(const QString &description)
{
    {
        std::lock_guard lock(m_engineMutex);
        // The description is stored before the engine is stopped, so report finds it when the
        // interruption's error arrives.
        m_interruptionError = description;
    }
    interruptEngine();
}

// False when there is no engine to stop.
bool CXScript::interruptEngine()
{
    std::lock_guard lock(m_engineMutex);
    if (!m_engine || m_engine->state() != ScriptEngine::State::Connected)
        return false;
    // The flag is set first, so the error the interruption raises is never reported as it stands.
    m_interrupted.store(true);
    m_engine->interrupt();
    return true;
}

const CXParseScript *CXScript::addedScript(const QString &fileName) const
{
    for (const CXParseScript *parsed : m_added)
        if (parsed->fileName() == fileName)
            return parsed;
    return nullptr;
}

void CXScript::report(const ScriptFailure &failure)
{
    QString interruptionError;
    // While interrupted, failures are dropped unless interruptWithError gave a description, which
    // then replaces the engine's text and code 0.
    if (isInterrupted()) {
        std::lock_guard lock(m_engineMutex);
        if (m_interruptionError.isEmpty())
            return;
        interruptionError = m_interruptionError;
    }
    // An interruption knows no place: it is reported against the script file.
    const CXParseScript *parsed = addedScript(failure.fileName);
    // Only an interruption error falls back to the main script when its file is not among the
    // added texts.
    if (!parsed && !interruptionError.isEmpty())
        parsed = m_parsed.get();
    ScriptErrorReport text;
    text.code = interruptionError.isEmpty() ? failure.code : 0;
    text.description = interruptionError.isEmpty() ? failure.description : interruptionError;
    text.sourceLine = parsed ? sourceLineOf(*parsed, failure.line) : QString();
    // The column is turned from 1-based to 0-based, with zero or negative columns clamped to 0.
    text.characterPosition = qMax(0, failure.column - 1);
    text.tabWidth = m_environment.tabWidth();
    const QString message = text.message();
    if (parsed)
        reportAt(parsed->fileName(), failure.line, message);
    else if (!message.isEmpty())
        m_environment.output().output(message + QStringLiteral("\r\n"), OutputKind::Text);
}

void CXScript::reportAt(const QString &path, int line, const QString &message)
{
    m_environment.output().output(
        QStringLiteral("File \"") + path + QStringLiteral("\" Line ") + QString::number(line) + QStringLiteral(": ")
            + message,
        OutputKind::Line);
}

bool CXScript::runAsynchronously(ScriptEnvironment &environment, const QString &path, const QString &entryPoint)
{
    std::shared_ptr<CXScript> script = create(environment);
    if (!script->load(path))
        return false;
    // The job holds its own reference to the script, so a stop can reach it however long the
    // worker lives.
    auto job = std::make_shared<AsyncJob>(script);
    environment.runningJobs().add(job);
    environment.workerStarted();
    std::thread([script, job, entryPoint, &environment]() mutable {
        if (script->prepare())
            script->call(entryPoint, {});
        // The job is unregistered before finish is signalled; a stopAll that then calls remove
        // gets false instead of removing it twice.
        environment.runningJobs().remove(*job);
        script->close();
        job->finish();
        // Let go of the instance before the environment may go.
        job.reset();
        script.reset();
        // workerFinished comes last, after every reference to the script and job is gone, because
        // environment is captured by reference.
        environment.workerFinished();
    }).detach();
    return true;
}

} // namespace tovan
