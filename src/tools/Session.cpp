/*
 * Runs a child program with piped input and output on detached worker threads, each of which holds
 * the session through a shared pointer. A writer thread sends queued commands under m_mutex, while
 * readers turn output into panel text under m_bufferMutex. For a debugger, the writer holds each
 * next command until a prompt arrives. The end of output, a failed write or Stop makes the writer
 * wait briefly for the last output, leave the job list and report the end.
 */
#include "Session.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <thread>

namespace tovan {

namespace {

using namespace std::chrono_literals;

// A name containing a slash must be an existing file; a bare name is looked up on the executable
// search path.
bool programExists(const QString &program)
{
    if (program.contains(u'/'))
        return QFileInfo(program).isFile();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Runs `work` on a thread of its own that counts as a worker of the IDE for as long as it runs.
void startWorker(const std::shared_ptr<JobList> &jobs, std::function<void()> work)
{
    // The scope lives in the thread's callable, so the worker stops counting only when that
    // callable is destroyed.
    auto scope = std::make_shared<WorkerScope>(jobs);
    std::thread([scope, work = std::move(work)]() mutable {
        work();
        work = nullptr; // what it holds goes before the worker stops counting
    }).detach();
}

} // namespace

bool endsWithDebuggerPrompt(QByteArrayView piece)
{
    // Examples: "main[1] " is a prompt; " [1] " is not, because a blank precedes the bracket; "[1]
    // " is not either, because a bracket at index 0 fails bracket > 0.
    if (piece.endsWith("> "))
        return true;
    if (!piece.endsWith("] "))
        return false;
    const qsizetype bracket = piece.lastIndexOf('[');
    return bracket > 0 && piece[bracket - 1] != ' ' && piece[bracket - 1] != '\t';
}

// The program is checked first, so a missing one gives a short message instead of a start error;
// input and output are then forced to pipes whatever the spec asked.
std::shared_ptr<Session> Session::start(const ProcessContext &context, ChildProcessSpec spec, Options options)
{
    if (!programExists(spec.program)) {
        context.write(QStringLiteral("Cannnot find ") + spec.program, OutputKind::Line);
        return nullptr;
    }
    spec.input = ChildProcessSpec::Input::Pipe;
    spec.output = ChildProcessSpec::Output::Pipe;
    QString error;
    auto process = ChildProcess::start(spec, &error);
    if (!process) {
        context.write(QStringLiteral("Error: could not start \"%1\": %2").arg(spec.program, error), OutputKind::Line);
        return nullptr;
    }
    std::shared_ptr<Session> session(new Session(context, std::move(process), std::move(options)));
    session->launch();
    return session;
}

Session::Session(const ProcessContext &context, std::unique_ptr<ChildProcess> process, Options options)
    : m_context(context), m_process(std::move(process)), m_options(std::move(options))
{
    m_defaultDisplayed = m_options.kind == Kind::Interactive || m_options.echo == Echo::EveryLine;
    // A debugger takes its first command at its first prompt.
    m_awaitingPrompt = m_options.kind == Kind::Debugger;
}

Session::~Session() = default;

void Session::launch()
{
    // Job entries hold only weak pointers, so a Stop after the session is gone does nothing, and
    // the list keeps the session from nothing.
    const std::weak_ptr<Session> weak = weak_from_this();
    if (m_context.jobs) {
        m_processEntry = m_context.jobs->enter([weak] {
            if (const auto session = weak.lock())
                session->stopProcess();
        });
        // Newer than the program's entry: the first Stop asks the debugger to exit.
        if (m_options.kind == Kind::Debugger)
            m_exitEntry = m_context.jobs->enter([weak] {
                if (const auto session = weak.lock())
                    session->requestExit();
            });
    }
    // Each worker holds a strong pointer, so the session outlives all of its threads.
    auto self = shared_from_this();
    if (m_options.kind == Kind::Interactive) {
        startWorker(m_context.jobs, [self] { self->readInteractive(); });
        startWorker(m_context.jobs, [self] { self->collectInteractive(); });
    } else {
        startWorker(m_context.jobs, [self] { self->readDebugger(); });
    }
    startWorker(m_context.jobs, [self] { self->writerLoop(); });
}

void Session::send(SessionCommand command)
{
    std::lock_guard lock(m_mutex);
    if (m_writerDone)
        return;
    m_queue.push_back(std::move(command));
    m_commandSignalled = true;
    m_changed.notify_all();
}

bool Session::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return !m_writerDone;
}

void Session::setDefaultDisplayed(bool displayed)
{
    std::lock_guard lock(m_mutex);
    m_defaultDisplayed = displayed;
}

bool Session::waitUntilEnded(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_writerDone; });
}

void Session::writerLoop()
{
    const bool debugger = m_options.kind == Kind::Debugger;
    for (;;) {
        std::optional<SessionCommand> toSend;
        bool displayed = false;
        {
            std::unique_lock lock(m_mutex);
            bool exited = false;
            // Polls every 100 ms, so a program whose exit the readers have not reported still ends
            // the writer.
            while (!m_commandSignalled && !m_resumeSignalled) {
                if (m_process->exitCode()) {
                    exited = true;
                    break;
                }
                m_changed.wait_for(lock, 100ms);
            }
            if (exited)
                break;
            m_commandSignalled = false;
            m_resumeSignalled = false;
            // A session that is no longer running ends the loop even with commands still queued.
            if (!m_running)
                break;
            // A debugger takes its next command at its prompt.
            if (!m_queue.empty() && !(debugger && m_awaitingPrompt)) {
                SessionCommand command = std::move(m_queue.front());
                m_queue.pop_front();
                displayed = command.displayed.value_or(m_defaultDisplayed);
                m_currentDisplayed = displayed;
                if (debugger) {
                    // The copy lets the reader hand the answer to this command's result handler
                    // while toSend goes out.
                    m_current = command;
                    m_currentClaimed = false;
                    m_awaitingPrompt = true;
                }
                toSend = std::move(command);
                // Re-signals so the next queued command is tried without another send; a debugger
                // still holds it until its prompt.
                if (!m_queue.empty())
                    m_commandSignalled = true;
            }
        }
        if (toSend && !toSend->text.isEmpty()) {
            // An undisplayed command still puts a line end into the output in place of its text.
            if (displayed)
                write(QString::fromUtf8(toSend->text), OutputKind::ProcessEvent);
            else
                write(QStringLiteral("\n"), OutputKind::SessionOutput);
            if (!m_process->write(toSend->text)) {
                std::lock_guard lock(m_mutex);
                m_running = false;
                break;
            }
        }
    }
    // What the program printed last is shown before the session is reported ended.
    {
        std::unique_lock lock(m_bufferMutex);
        // Waits at most 2 s for a reader to finish showing output; after that the end is reported
        // anyway.
        m_bufferChanged.wait_for(lock, 2s, [this] { return m_outputShown; });
    }
    if (m_exitEntry)
        m_exitEntry->leave();
    endProcessJob();
    write(debugger ? QStringLiteral("Debug Session Ended") : QStringLiteral("Interactive Session Ended"),
          debugger ? OutputKind::ProcessEvent : OutputKind::SessionOutput);
    // The owner is moved out under the lock and released when this function returns, so its
    // destruction runs with no session lock held.
    std::shared_ptr<void> owner;
    {
        std::lock_guard lock(m_mutex);
        m_writerDone = true;
        m_queue.clear();
        m_current.reset();
        owner = std::move(m_options.owner);
        m_changed.notify_all();
    }
}

void Session::readInteractive()
{
    char chunk[4096];
    for (;;) {
        const qint64 count = m_process->read(chunk, sizeof chunk);
        if (count <= 0)
            break;
        std::lock_guard lock(m_bufferMutex);
        m_buffer.append(QByteArrayView(chunk, count));
        // The collector is woken only for a complete line; partial output waits for its 200 ms
        // timeout.
        if (m_buffer.hasCompleteLine()) {
            m_lineReady = true;
            m_bufferChanged.notify_all();
        }
    }
    std::lock_guard lock(m_bufferMutex);
    m_buffer.finish();
    m_outputDone = true;
    m_bufferChanged.notify_all();
}

void Session::collectInteractive()
{
    bool atLineStart = true;
    for (;;) {
        std::unique_lock lock(m_bufferMutex);
        // A prompt without a line end shows once the program has been quiet for 200 ms.
        m_bufferChanged.wait_for(lock, 200ms, [this] { return m_lineReady || m_outputDone; });
        m_lineReady = false;
        // Partial lines are taken too, and the lock is released before writing, so a waiting
        // output sink never holds up the reader.
        QByteArray text = m_buffer.takeAll();
        const bool done = m_outputDone;
        lock.unlock();
        // atLineStart follows the last non-empty batch: "ok> " leaves it false, so the end adds
        // one line end.
        if (!text.isEmpty())
            atLineStart = text.endsWith('\n');
        // What follows the program's output starts on a line of its own.
        if (done && !atLineStart)
            text += '\n';
        if (!text.isEmpty())
            write(QString::fromUtf8(text), OutputKind::SessionOutput);
        if (done)
            break;
    }
    outputEnded();
}

void Session::readDebugger()
{
    char chunk[4096];
    QByteArray piece;
    // Example: "a\r\nb" gives the pieces "a\n" and "b", because the '\n' after '\r' is swallowed;
    // "\n\n" gives two pieces, because a '\n' swallows only a following '\r'.
    char swallow = 0; // the second half of a line-end pair that already ended a piece
    const auto complete = [&] { handleDebuggerPiece(std::exchange(piece, QByteArray())); };
    for (;;) {
        const qint64 count = m_process->read(chunk, sizeof chunk);
        if (count <= 0)
            break;
        for (qint64 i = 0; i < count; ++i) {
            const char byte = chunk[i];
            if (std::exchange(swallow, 0) == byte)
                continue;
            if (byte == '\r' || byte == '\n') {
                piece += '\n';
                swallow = byte == '\r' ? '\n' : '\r';
                complete();
            } else if (byte == '\0') {
                if (!piece.isEmpty())
                    complete();
            } else {
                piece += byte;
                // Checking after every byte splits a prompt off as soon as its last character
                // arrives, without waiting for a line end.
                if (endsWithDebuggerPrompt(piece))
                    complete();
            }
        }
    }
    if (!piece.isEmpty())
        complete();
    {
        std::lock_guard lock(m_bufferMutex);
        m_outputDone = true;
        m_bufferChanged.notify_all();
    }
    outputEnded();
}

void Session::handleDebuggerPiece(const QByteArray &piece)
{
    const QString text = QString::fromUtf8(piece);
    bool defaultDisplayed = false;
    bool answering = false;
    bool displayed = false;
    ScriptValue resultHandler, userValue;
    {
        // Shared state is copied under the lock, and the handlers run without it, as
        // SessionHandlers requires.
        std::lock_guard lock(m_mutex);
        defaultDisplayed = m_defaultDisplayed;
        if (m_current) {
            m_currentClaimed = true;
            answering = true;
            displayed = m_currentDisplayed;
            resultHandler = m_current->resultHandler;
            userValue = m_current->userValue;
        }
    }
    if (defaultDisplayed)
        write(text, OutputKind::SessionOutput);

    bool handled = false;
    if (endsWithDebuggerPrompt(piece)) {
        if (answering) {
            // The answer without the prompt that ends it.
            const qsizetype lastLineEnd = piece.lastIndexOf('\n');
            const QByteArray answer = piece.left(lastLineEnd + 1);
            if (displayed && !defaultDisplayed && !answer.isEmpty())
                write(QString::fromUtf8(answer), OutputKind::SessionOutput);
            // m_collected holds the earlier pieces of the same answer, so the handler receives the
            // whole multi-line answer at once.
            if (!resultHandler.isEmpty() && m_options.handlers) {
                m_collected += answer;
                m_options.handlers->runResultHandler(resultHandler, QString::fromUtf8(m_collected), userValue);
            }
            std::lock_guard lock(m_mutex);
            m_current.reset();
        }
        m_collected.clear();
        std::lock_guard lock(m_mutex);
        // Every prompt, whether it ends an answer or not, releases the next queued command.
        m_awaitingPrompt = false;
        m_resumeSignalled = true;
        m_changed.notify_all();
        handled = answering;
    } else if (answering) {
        m_collected += piece;
        if (displayed && !defaultDisplayed)
            write(text, OutputKind::SessionOutput);
        handled = true;
    }

    // A phrase seen without its line end continues here: text up to the first line end of later
    // pieces is added before the handler runs.
    if (m_pendingHandler >= 0) {
        const qsizetype lineEnd = piece.indexOf('\n');
        m_pendingPhrase += lineEnd < 0 ? piece : piece.left(lineEnd);
        if (lineEnd >= 0) {
            if (m_options.handlers)
                m_options.handlers->runHandler(m_options.phraseHandlers.value(m_pendingHandler),
                                               QString::fromUtf8(m_pendingPhrase));
            m_pendingPhrase.clear();
            m_pendingHandler = -1;
        }
        handled = true;
    } else {
        for (int i = 0; i < m_options.phrases.size(); ++i) {
            const qsizetype at = piece.indexOf(m_options.phrases[i].toUtf8());
            if (at < 0)
                continue;
            const qsizetype lineEnd = piece.indexOf('\n', at);
            if (lineEnd < 0) {
                m_pendingPhrase = piece.mid(at);
                m_pendingHandler = i;
            } else if (m_options.handlers) {
                m_options.handlers->runHandler(m_options.phraseHandlers.value(i),
                                               QString::fromUtf8(piece.mid(at, lineEnd - at)));
            }
            handled = true;
            break;
        }
    }
    // Verbose echo shows pieces that were neither shown already nor used by an answer or a phrase.
    if (m_options.echo == Echo::Verbose && !defaultDisplayed && !handled)
        write(text, OutputKind::SessionOutput);
}

void Session::outputEnded()
{
    {
        std::lock_guard lock(m_bufferMutex);
        m_outputShown = true;
        m_bufferChanged.notify_all();
    }
    std::lock_guard lock(m_mutex);
    // Both signals are set, so the writer leaves its wait whichever one it is waiting for.
    m_running = false;
    m_commandSignalled = true;
    m_resumeSignalled = true;
    m_changed.notify_all();
}

void Session::stopProcess()
{
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_commandSignalled = true;
        m_resumeSignalled = true;
        m_changed.notify_all();
    }
    // The writer is woken first and given 100 ms before the program is stopped.
    std::this_thread::sleep_for(100ms);
    m_process->stop();
    endProcessJob();
}

void Session::requestExit()
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        // Pending commands are replaced by an undisplayed "exit\n"; clearing m_awaitingPrompt and
        // setting m_running lets the writer send it at once, whether or not a prompt has arrived.
        m_queue.push_back(SessionCommand{QByteArrayLiteral("exit\n"), false, {}, {}});
        m_running = true;
        m_awaitingPrompt = false;
        m_commandSignalled = true;
        m_resumeSignalled = true;
        m_changed.notify_all();
    }
    if (m_exitEntry)
        m_exitEntry->leave();
}

void Session::endProcessJob()
{
    // The exchange makes the first caller, writer or Stop, the only one that releases the process,
    // leaves the entry and runs the cleanup handler.
    if (m_processJobEnded.exchange(true))
        return;
    // Stop can no longer reach the program, so nothing keeps it from being reaped.
    m_process->release();
    if (m_processEntry)
        m_processEntry->leave();
    if (!m_options.cleanupHandler.isEmpty() && m_options.handlers)
        m_options.handlers->runHandler(m_options.cleanupHandler, QString());
}

} // namespace tovan
