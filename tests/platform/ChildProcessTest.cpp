/*
 * Tests for starting and driving child processes. Most tests build a ChildProcessSpec through
 * `shell`, which runs a script under /bin/sh, then start it and pass it to `runToEnd`. That helper
 * reads the child's single output pipe until `read` stops returning data, then waits for the exit
 * code, so stdout and stderr arrive together in one buffer. The tests cover exit codes, literal
 * argument passing, the child's own working folder, failed starts, writes after the child has
 * gone, stopping a whole process group, environment changes made from another thread, and
 * shell-style splitting and quoting.
 */
#include "platform/ChildProcess.h"
#include "platform/ProcessEnvironment.h"
#include "platform/ProcessGroupProbe.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <thread>

using namespace tovan;
using namespace tovan::test;

namespace {

// Everything the program prints, and its exit code.
struct Finished
{
    QByteArray output;
    // Stays 0 until `waitForExit` fills it; the cases below expect -1 for a child ended by a
    // signal.
    int exitCode = 0;
};

Finished runToEnd(ChildProcess &process)
{
    Finished finished;
    char buffer[4096];
    // `count` is declared in the loop header and assigned in the condition, so the loop ends on
    // the first read that returns 0 or less.
    for (qint64 count; (count = process.read(buffer, sizeof buffer)) > 0;)
        finished.output.append(buffer, count);
    // This is reached only after the output loop has ended, so the exit code is read once the
    // child has nothing more to deliver.
    finished.exitCode = process.waitForExit();
    return finished;
}

ChildProcessSpec shell(const QString &script, const QStringList &arguments = {})
{
    ChildProcessSpec spec;
    spec.program = QStringLiteral("/bin/sh");
    // With `sh -c`, the word after the script becomes $0, so the caller's arguments are $1 onward.
    // For example, shell("echo $1", {"x"}) runs `/bin/sh -c 'echo $1' sh x` and prints x.
    spec.arguments = QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments;
    return spec;
}

TEST(ChildProcessTest, ExitCodesAndBothOutputStreamsArriveThroughOnePipe)
{
    struct Case {
        const char *script;
        QByteArray output;
        int exitCode;
    };
    // The first case proves that stderr, redirected by `>&2`, lands in the same output in write
    // order. The last case ends the shell with SIGKILL, for which the expected code is -1.
    const Case cases[] = {
        {"echo out; echo err >&2; exit 0", "out\nerr\n", 0},
        {"printf Done; exit 3", "Done", 3},
        {"exit 255", "", 255},
        {"kill -9 $$", "", -1}, // ended by a signal
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const auto process = ChildProcess::start(shell(QString::fromLatin1(c.script)));
        ASSERT_TRUE(process);
        const Finished finished = runToEnd(*process);
        EXPECT_EQ(finished.output, c.output);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        // The code that `waitForExit` returned must also be kept and reported again by
        // `exitCode()`.
        EXPECT_EQ(process->exitCode(), c.exitCode);
    }
}

TEST(ChildProcessTest, ArgumentsArriveAsGivenAndTheWorkingFolderIsTheChildsAlone)
{
    ScratchDir scratch;
    // The space in the folder name checks that the working directory is passed as one path and is
    // not split.
    const QString folder = scratch.path() + QStringLiteral("/with space");
    ASSERT_TRUE(QDir().mkpath(folder));
    // This is recorded so the test can show that starting a child in another folder leaves this
    // process's current folder unchanged.
    const QString before = QDir::currentPath();
    // Each argument holds shell-significant characters (a blank, quotes, `$` and `;`). The script
    // prints every argument in brackets, so any splitting or expansion would show in the output.
    ChildProcessSpec spec = shell(QStringLiteral("pwd; for a in \"$@\"; do echo \"[$a]\"; done"),
                                  {QStringLiteral("two words"), QStringLiteral("it's \"quoted\""), QStringLiteral("$HOME;x")});
    spec.workingDirectory = folder;
    const auto process = ChildProcess::start(spec);
    ASSERT_TRUE(process);
    // `pwd` prints the resolved path, so the expected text uses the canonical form of the folder
    // rather than the scratch path as built.
    EXPECT_EQ(QString::fromUtf8(runToEnd(*process).output),
              QDir(folder).canonicalPath() + QStringLiteral("\n[two words]\n[it's \"quoted\"]\n[$HOME;x]\n"));
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(ChildProcessTest, AProgramThatCannotStartIsReportedWithItsReason)
{
    ChildProcessSpec spec;
    spec.program = QStringLiteral("/nonexistent/program");
    QString error;
    // A failed start returns an empty result and fills `error` with a reason.
    EXPECT_FALSE(ChildProcess::start(spec, &error));
    EXPECT_FALSE(error.isEmpty());
    // A bare program name without a slash must fail too. Only the empty result is checked here,
    // not the error text.
    spec.program = QStringLiteral("tovan-no-such-program-on-path");
    EXPECT_FALSE(ChildProcess::start(spec, &error));
}

TEST(ChildProcessTest, InputReachesTheProgramAndWritingAfterItStoppedReadingFailsQuietly)
{
    ChildProcessSpec spec = shell(QStringLiteral("read line; echo \"got $line\""));
    // Without `Input::Pipe`, the test could not send anything to the child through `write`.
    spec.input = ChildProcessSpec::Input::Pipe;
    const auto process = ChildProcess::start(spec);
    ASSERT_TRUE(process);
    // The newline ends the `read` line in the script, so the child prints its reply and exits.
    EXPECT_TRUE(process->write("abc\n"));
    const Finished finished = runToEnd(*process);
    EXPECT_EQ(finished.output, "got abc\n");
    // The program is gone: the write fails instead of ending this process with SIGPIPE.
    EXPECT_FALSE(process->write(QByteArray(1 << 16, 'x')));
}

TEST(ChildProcessTest, StopEndsTheWholeGroupEvenWhatIgnoresTerm)
{
    struct Case {
        const char *name;
        const char *script;
    };
    const Case cases[] = {
        {"children that outlive the shell", "sleep 300 & sleep 300 & wait"},
        {"a loop that ignores SIGTERM, with a child", "trap '' TERM; sleep 300 & while :; do sleep 1; done"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto process = ChildProcess::start(shell(QString::fromLatin1(c.script)));
        ASSERT_TRUE(process);
        // The child's pid is used as the group id, so this test relies on the child leading its
        // own process group.
        const pid_t group = process->pid();
        // The test waits until the shell and at least one of its children are alive, so `stop` has
        // more than the shell itself to end.
        while (liveProcessesInGroup(group) < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        process->stop();
        runToEnd(*process); // the pipe ends once every holder of it is gone
        // The process object is destroyed before the group is counted, so the count covers what
        // outlives both `stop` and destruction.
        process.reset();
        // `processesLeftInGroup` polls for up to a second, allowing for processes that are killed
        // but not yet gone from /proc.
        EXPECT_EQ(processesLeftInGroup(group), 0);
    }
}

TEST(ChildProcessTest, ChildrenSeeTheEnvironmentWhileItChangesConcurrently)
{
    const QString name = QStringLiteral("TOVAN_TEST_SWITCH");
    ASSERT_TRUE(ProcessEnvironment::set(name, QStringLiteral("first")));
    std::atomic<bool> done = false;
    std::thread changer([&] {
        // The two values differ in length, so a child that saw a half-written change would print
        // something other than either whole value.
        for (int i = 0; !done.load(); ++i)
            ProcessEnvironment::set(name, i % 2 ? QStringLiteral("first") : QStringLiteral("second-value"));
    });
    for (int i = 0; i < 40; ++i) {
        const auto process = ChildProcess::start(shell(QStringLiteral("printf %s \"$TOVAN_TEST_SWITCH\"")));
        ASSERT_TRUE(process);
        const QByteArray seen = runToEnd(*process).output;
        // Every child must see exactly one complete value. Which value it sees depends on timing.
        EXPECT_TRUE(seen == "first" || seen == "second-value") << seen.constData();
    }
    done.store(true);
    changer.join();
    // Passing `std::nullopt` removes the variable, and the `get` on the next line then finds
    // nothing.
    EXPECT_TRUE(ProcessEnvironment::set(name, std::nullopt));
    EXPECT_FALSE(ProcessEnvironment::get(name));
    // A name containing '=' cannot be set.
    EXPECT_FALSE(ProcessEnvironment::set(QStringLiteral("A=B"), QStringLiteral("x")));
}

TEST(ChildProcessTest, CommandLinesSplitAndQuoteLikeTheShell)
{
    EXPECT_EQ(splitCommandLine(QStringLiteral("  -cp 'a b' \"c \\\"d\\\"\" e\\ f  ")),
              (QStringList{"-cp", "a b", "c \"d\"", "e f"}));
    // An empty quoted pair still yields an empty argument.
    EXPECT_EQ(splitCommandLine(QStringLiteral("'' x")), (QStringList{"", "x"}));
    // Each text, including quotes, command substitution and backticks, must come back as the
    // single original word after quoting and then splitting.
    for (const QString text : {QStringLiteral("plain"), QStringLiteral("it's"), QStringLiteral("$(rm -rf x) `y` \"z\"")})
        EXPECT_EQ(splitCommandLine(shellQuote(text)), QStringList{text});
}

} // namespace
