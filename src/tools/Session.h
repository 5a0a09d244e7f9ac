#pragma once

#include "platform/ChildProcess.h"
#include "platform/ScriptValue.h"
#include "tools/ProcessContext.h"
#include "tools/ProcessText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace tovan {

// One line of input for a session's program, sent as it stands (the caller supplies the line end).
struct SessionCommand
{
    QByteArray text;
    std::optional<bool> displayed; // write the text into the output when sent; none: the session's default
    ScriptValue resultHandler;     // debugger sessions: a script function called with the answer
    ScriptValue userValue;         // handed back to the result handler
};

// What a session asks of the script layer. Called on the session's threads with no lock held; the implementation
// takes the calls to the user-interface thread.
class SessionHandlers
{
public:
    virtual ~SessionHandlers() = default;
    // Runs the script file (found below the Tools folder when not found as given) with the text as its argument.
    virtual void runHandler(const QString &scriptPath, const QString &text) = 0;
    virtual void runResultHandler(const ScriptValue &handler, const QString &answer, const ScriptValue &userValue) = 0;
};

// A program that reads commands from its standard input while its output streams into the output panel. A writer
// thread sends the queued commands; an interactive session reads with a byte reader and a collector that shows a
// prompt without a line end after 200 ms; a debugger session reads prompt-terminated pieces, hands answers to
// result handlers and calls phrase handlers. The program is in the running-job list while it runs; a debugger
// session enters a second, newer entry, so the first Stop asks the debugger to exit and a second ends it.
class Session : public std::enable_shared_from_this<Session>
{
public:
    enum class Kind { Interactive, Debugger };
    enum class Echo { EveryLine, Verbose, Quiet }; // debugger types 1, 2 and any other

    struct Options
    {
        Kind kind = Kind::Interactive;
        Echo echo = Echo::EveryLine;
        std::shared_ptr<SessionHandlers> handlers;
        QString cleanupHandler; // run (with an empty text) when the program's job ends
        std::shared_ptr<void> owner; // kept alive until the session ends
        QStringList phrases, phraseHandlers; // debugger sessions: output containing phrase i runs handler i
    };

    // Starts the program; null (the reason written to the output) when it could not be started.
    static std::shared_ptr<Session> start(const ProcessContext &context, ChildProcessSpec spec, Options options);
    ~Session();

    // Queues a command; nothing happens once the session has ended.
    void send(SessionCommand command);
    bool isRunning() const;
    void setDefaultDisplayed(bool displayed);
    // Blocks until the writer has finished; false when the time passed first.
    bool waitUntilEnded(std::chrono::milliseconds timeout) const;

private:
    Session(const ProcessContext &context, std::unique_ptr<ChildProcess> process, Options options);

    void launch();
    void writerLoop();
    void readInteractive();
    void collectInteractive();
    void readDebugger();
    void handleDebuggerPiece(const QByteArray &piece);
    void outputEnded();

    void stopProcess();   // the program's job
    void requestExit();   // the debugger's exit job
    void endProcessJob(); // the program's job leaves the list: the cleanup handler runs once
    void write(const QString &text, OutputKind kind) const { m_context.write(text, kind); }

    const ProcessContext m_context;
    const std::unique_ptr<ChildProcess> m_process;
    Options m_options;
    std::unique_ptr<JobList::Entry> m_processEntry;
    std::unique_ptr<JobList::Entry> m_exitEntry;
    std::atomic<bool> m_processJobEnded = false;

    mutable std::mutex m_mutex; // the queue, the current command, the flags below
    mutable std::condition_variable m_changed;
    std::deque<SessionCommand> m_queue;
    std::optional<SessionCommand> m_current; // debugger: the command being answered
    bool m_currentClaimed = false;
    bool m_currentDisplayed = false;
    bool m_defaultDisplayed = true;
    bool m_running = true;
    bool m_commandSignalled = false;
    bool m_resumeSignalled = false;
    bool m_awaitingPrompt = false;
    bool m_writerDone = false;

    // The interactive reader's buffer, under its own lock.
    std::mutex m_bufferMutex;
    std::condition_variable m_bufferChanged;
    ProcessText m_buffer;
    bool m_lineReady = false;
    bool m_outputDone = false;
    bool m_outputShown = false; // the collector wrote the program's last output

    // Debugger reader state (its thread only).
    QByteArray m_collected;
    QByteArray m_pendingPhrase;
    int m_pendingHandler = -1;
};

// Whether a piece of debugger output ends with its prompt: "> ", or "] " after a bracket that follows a
// non-blank character (as in "main[1] ").
bool endsWithDebuggerPrompt(QByteArrayView piece);

} // namespace tovan
