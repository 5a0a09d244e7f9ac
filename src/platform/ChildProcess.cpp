/*
 * Starts programs with posix_spawnp and owns the parent's ends of their pipes. start collects the
 * spawn file actions and attributes in a SpawnSetup, which closes every descriptor it still holds
 * when it goes. Only the input pipe's write end and the output pipe's read end are handed to the
 * new ChildProcess. Exit codes are read with waitid and WNOWAIT, which leaves the program
 * unreaped, so its process group id stays taken until release or the destructor reaps it;
 * m_signalling keeps stop and release apart. splitCommandLine and shellQuote handle shell-style
 * words.
 */
#include "ChildProcess.h"

#include "platform/ProcessEnvironment.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// The current environment, given to the child as it is.
extern char **environ;

namespace tovan {

namespace {

// Owns the descriptors and spawn attributes of one start, whatever way the start ends.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // The child's pipe ends, and any parent end not taken, are closed here in the parent after
        // the spawn has duplicated them into the child.
        for (int fd : {inRead, inWrite, outRead, outWrite})
            if (fd >= 0)
                ::close(fd);
    }
    // Hands a descriptor over to the caller.
    static int take(int &fd)
    {
        // Leaves -1 behind, so the destructor does not close what the caller now owns.
        const int taken = fd;
        fd = -1;
        return taken;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int inRead = -1, inWrite = -1, outRead = -1, outWrite = -1;
};

QString errorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A program ended by a signal has no exit code and reports -1.
int exitCodeOf(const siginfo_t &info) { return info.si_code == CLD_EXITED ? info.si_status : -1; }

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const ChildProcessSpec &spec, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    if (spec.program.isEmpty())
        return fail(QStringLiteral("no program given"));

    SpawnSetup setup;
    int fds[2];
    if (spec.input == ChildProcessSpec::Input::Pipe) {
        // Both ends are close-on-exec. The dup2 in the child gives descriptor 0 a copy without
        // that flag, so only standard input stays open across exec.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return fail(QStringLiteral("input pipe: ") + errorText(errno));
        setup.inRead = fds[0];
        setup.inWrite = fds[1];
        posix_spawn_file_actions_adddup2(&setup.actions, setup.inRead, STDIN_FILENO);
    } else {
        // Without a pipe, standard input reads from /dev/null, so a program that reads gets end of
        // file at once instead of the IDE's own input.
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (spec.output == ChildProcessSpec::Output::Pipe) {
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return fail(QStringLiteral("output pipe: ") + errorText(errno));
        setup.outRead = fds[0];
        setup.outWrite = fds[1];
        posix_spawn_file_actions_adddup2(&setup.actions, setup.outWrite, STDOUT_FILENO);
        // Standard error shares the output pipe, so reads return both, interleaved as the program
        // writes them.
        posix_spawn_file_actions_adddup2(&setup.actions, setup.outWrite, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Nothing else the IDE has open reaches the child, whichever thread opened it without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    const QByteArray folder = spec.workingDirectory.toLocal8Bit();
    // An empty working folder adds no chdir, so the child starts in the IDE's current folder.
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());

    // The child starts with default signal handling and nothing blocked, whatever the IDE's threads set up.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    // SETSID makes a new session, and with it a new group, with no controlling terminal. Otherwise
    // SETPGROUP with group 0 makes a new group whose id is the child's pid. Either way, stop
    // reaches the group as -pid.
    flags |= spec.ownSession ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes, flags);

    const QByteArray program = spec.program.toLocal8Bit();
    // argv[0] is the program as given. argv points into words, which stay alive until the spawn
    // has used them.
    std::vector<QByteArray> words{program};
    for (const QString &argument : spec.arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int result = 0;
    {
        // The child copies the environment while no script can change it.
        std::shared_lock environmentGuard(ProcessEnvironment::lock());
        // posix_spawnp searches PATH when the program has no slash. It returns its error number
        // instead of setting errno.
        result = ::posix_spawnp(&pid, program.constData(), &setup.actions, &setup.attributes, argv.data(), environ);
    }
    if (result != 0)
        return fail(errorText(result));
    // With Input::None or Output::Discard those descriptors stay -1, so write and read later fail
    // at once.
    return std::unique_ptr<ChildProcess>(
        new ChildProcess(pid, SpawnSetup::take(setup.inWrite), SpawnSetup::take(setup.outRead)));
}

ChildProcess::ChildProcess(pid_t pid, int inputFd, int outputFd) : m_pid(pid), m_input(inputFd), m_output(outputFd) {}

ChildProcess::~ChildProcess()
{
    // Closing input first lets a program waiting on it see end of file.
    closeInput();
    if (m_output >= 0)
        ::close(m_output);
    release();
}

void ChildProcess::release()
{
    std::lock_guard lock(m_signalling);
    // A second release, or the destructor after a release, does nothing.
    if (m_released.load())
        return;
    // The code is kept before the program is reaped: from then on the system no longer knows it.
    const std::optional<int> code = peekExitCode();
    // The code is stored before the flag, so a thread that sees m_released also sees the kept
    // code. A program still running leaves unknownExitCode, and exitCode stays empty from then on.
    if (code)
        m_releasedExitCode.store(*code);
    m_released.store(true);
    if (code) {
        ::waitpid(m_pid, nullptr, 0);
        return;
    }
    // A program that runs on is reaped when it ends.
    std::thread([pid = m_pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

qint64 ChildProcess::read(char *buffer, qint64 size)
{
    // No output pipe, as with Output::Discard or after the destructor closed it, reads as -1.
    if (m_output < 0)
        return -1;
    for (;;) {
        // An interrupted read is retried. Any other result, end of file included, goes back to the
        // caller.
        const ssize_t count = ::read(m_output, buffer, size_t(size));
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

bool ChildProcess::write(QByteArrayView bytes)
{
    if (m_input < 0)
        return false;
    // A program that closed its input must not end the IDE with SIGPIPE: block it for this thread and swallow the
    // one the failed write raises.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // The previous mask is saved here and restored after the loop, whatever way it ends.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool written = true;
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A short write is not an error; the loop goes on with the rest.
        const ssize_t count = ::write(m_input, data, size_t(left));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE) {
                // A zero timeout takes the pending SIGPIPE without waiting, so it is not delivered
                // when the old mask returns.
                const timespec none{};
                ::sigtimedwait(&pipeSignal, nullptr, &none);
            }
            written = false;
            break;
        }
        data += count;
        left -= count;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

void ChildProcess::closeInput()
{
    // A second call finds -1 and closes nothing.
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

int ChildProcess::waitForExit() const
{
    siginfo_t info{};
    // WNOWAIT leaves the program unreaped, so any number of threads can wait on it and its group
    // id stays reserved. Once release has reaped it, waitid fails and the loop falls to the kept
    // code.
    while (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno == EINTR)
            continue;
        // Released meanwhile: the code was kept before the program was reaped.
        const int kept = m_releasedExitCode.load();
        return kept == unknownExitCode ? -1 : kept;
    }
    return exitCodeOf(info);
}

std::optional<int> ChildProcess::exitCode() const
{
    // After release the program may have been reaped, so only the kept code counts.
    if (m_released.load()) {
        const int kept = m_releasedExitCode.load();
        return kept == unknownExitCode ? std::nullopt : std::optional<int>(kept);
    }
    return peekExitCode();
}

std::optional<int> ChildProcess::peekExitCode() const
{
    siginfo_t info{};
    // WNOHANG makes waitid succeed with si_pid left 0 while the program runs. info is zeroed first
    // so that case reads as still running.
    if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT | WNOHANG) != 0 || info.si_pid == 0)
        return std::nullopt;
    return exitCodeOf(info);
}

void ChildProcess::stop(std::chrono::milliseconds grace)
{
    std::lock_guard lock(m_signalling);
    // Once released the program may be reaped, and its group id someone else's.
    if (m_released.load())
        return;
    ::kill(-m_pid, SIGTERM);
    // With the default 500 ms grace the loop polls every 5 ms, about a hundred times, and stops
    // early once the program itself has ended.
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (!peekExitCode() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Whatever it started, and whatever ignored SIGTERM, ends here.
    ::kill(-m_pid, SIGKILL);
}

QStringList splitCommandLine(const QString &commandLine)
{
    // Walks the text with at most one open quote. Inside single quotes every character is literal.
    // Inside double quotes a backslash escapes only a double quote, backslash, $ or backquote and
    // otherwise stays. Outside quotes a backslash takes the next character literally. Example: a
    // "b c" 'd\e' gives a, b c and d\e.
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (quote == u'\'') {
            if (c == u'\'')
                quote = QChar();
            else
                word += c;
        } else if (quote == u'"') {
            if (c == u'"')
                quote = QChar();
            else if (c == u'\\' && i + 1 < commandLine.size()
                     && QStringView(u"\"\\$`").contains(commandLine[i + 1]))
                word += commandLine[++i];
            else
                word += c;
        } else if (c.isSpace()) {
            if (inWord)
                words << std::exchange(word, QString());
            inWord = false;
        } else {
            // An opening quote starts a word too, so '' alone yields one empty word.
            inWord = true;
            // A backslash as the very last character has nothing to escape and falls through to be
            // kept as itself.
            if (c == u'\'' || c == u'"')
                quote = c;
            else if (c == u'\\' && i + 1 < commandLine.size())
                word += commandLine[++i];
            else
                word += c;
        }
    }
    // An unclosed quote runs to the end of the text, and the word is still kept.
    if (inWord)
        words << word;
    return words;
}

QString shellQuote(const QString &text)
{
    QString quoted = text;
    // Each single quote becomes close, escaped quote, reopen: it's becomes 'it'\''s', and empty
    // text becomes ''.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace tovan
