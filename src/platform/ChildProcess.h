#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>

namespace tovan {

// What to start and how to connect it.
struct ChildProcessSpec
{
    enum class Input { None, Pipe };
    enum class Output { Pipe, Discard }; // Pipe: standard output and standard error into one pipe

    QString program;          // a path, or a name looked up on PATH
    QStringList arguments;    // after the program name
    QString workingDirectory; // empty: the IDE's own
    Input input = Input::None;
    Output output = Output::Pipe;
    bool ownSession = false;  // a program that runs on by itself, away from the IDE's terminal
};

// A program started with posix_spawn, in a process group of its own, so that stopping it reaches everything it
// started. The IDE's pipe ends are never inherited by other children. The program is reaped only when its owner
// releases it (its run is over) or this object goes, so its process group id cannot be reused while the object can
// still signal it.
class ChildProcess
{
public:
    // Starts the program; null, with the reason in `error`, when it could not be started.
    static std::unique_ptr<ChildProcess> start(const ChildProcessSpec &spec, QString *error = nullptr);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return m_pid; }

    // Blocks until the program prints something: the bytes read, 0 at the end of its output, -1 on failure.
    qint64 read(char *buffer, qint64 size);
    // Writes every byte to the program's standard input; false once the program no longer reads it.
    bool write(QByteArrayView bytes);
    void closeInput();

    // Blocks until the program ends: its exit code, or -1 when a signal ended it. Any thread, any number of times
    // until release().
    int waitForExit() const;
    // The exit code once the program has ended; does not block.
    std::optional<int> exitCode() const;

    // Ends the whole process group: SIGTERM, and after the grace period (or as soon as the program itself has
    // ended) SIGKILL for whatever of the group is left. Does nothing once the program is released.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(500));

    // The run is over and nothing signals the program any more: it is reaped now when it has ended, else as soon
    // as it ends, so that it never lingers as a zombie. exitCode() keeps what it knew. A stop in progress finishes
    // first.
    void release();

private:
    explicit ChildProcess(pid_t pid, int inputFd, int outputFd);

    std::optional<int> peekExitCode() const;

    const pid_t m_pid;
    int m_input;
    int m_output;
    std::mutex m_signalling;               // a stop and the release never overlap
    std::atomic<bool> m_released = false;
    std::atomic<int> m_releasedExitCode = unknownExitCode;
    static constexpr int unknownExitCode = INT_MIN;
};

// The words of a command line as the shell would split them (quotes and backslashes), without any expansion.
QStringList splitCommandLine(const QString &commandLine);
// One shell word that stands for `text` exactly.
QString shellQuote(const QString &text);

} // namespace tovan
