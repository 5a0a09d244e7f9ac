/*
 * Drives the Tool object as a script would, through the fixture's dispatcher calls, and checks
 * what run answers and writes, where output and callback paths go, environment variables and
 * stopping. ToolTest gives each test one tool in the fixture's environment; WindowedToolTest adds
 * a second environment tied to a user-interface call object so synchronous runs and job-list
 * notices cross threads. The command lines are shell snippets, and those that print `$$` give the
 * shell's pid, which the tests use as the process group to check that nothing is left running.
 */
#include "objects/ToolFixture.h"
#include "platform/ProcessEnvironment.h"
#include "platform/ProcessGroupProbe.h"
#include "platform/UiThreadCall.h"

#include <QFile>
#include <QTimer>

using namespace tovan;
using namespace tovan::test;

namespace {

class ToolTest : public ToolFixture
{
protected:
    // Built after the base, so the fixture's environment already exists.
    std::shared_ptr<CXTool> tool = std::make_shared<CXTool>(environment);

    int run(const QString &commandLine)
    {
        // Goes through the member table, as a script call does, and answers the integer result.
        const auto result = call(*tool, "run", {ScriptValue(commandLine)});
        EXPECT_FALSE(result.isError());
        return int(result.value().integerPayload());
    }
};

TEST_F(ToolTest, RunAnswersOneOnlyForExitCodeZero)
{
    struct Case {
        const char *commandLine;
        int result;
        const char *text;
    };
    // A zero exit answers 1, any other exit or a missing command 0; text written to stderr and the
    // shell's own complaint still reach the output.
    const Case cases[] = {
        {"echo compiled", 1, "compiled"},
        {"echo 'Foo.java:3: error' >&2; exit 2", 0, "Foo.java:3: error"},
        {"no-such-command-here", 0, "not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commandLine);
        // Cleared per case so each text check sees only that case's output.
        output.clear();
        EXPECT_EQ(run(QString::fromLatin1(c.commandLine)), c.result);
        EXPECT_TRUE(text().contains(QString::fromLatin1(c.text))) << text().toStdString();
    }
}

TEST_F(ToolTest, AnOutputPathTakesTheOutputAndOneThatCannotBeOpenedIsAnError)
{
    const QString path = tools.file(QStringLiteral("out.txt"));
    put(*tool, "outputPath", ScriptValue(path));
    put(*tool, "async", ScriptValue(true));
    // With outputPath set the program's output goes to the file and none of it to the recorded
    // output.
    EXPECT_EQ(run(QStringLiteral("echo into the file")), 1);
    EXPECT_EQ(readBytes(path), "into the file\n");
    EXPECT_TRUE(output.lines().isEmpty());

    // A folder that does not exist makes run fail with an object error naming Tool.run().
    put(*tool, "outputPath", ScriptValue(tools.file(QStringLiteral("no/such/folder/out.txt"))));
    const auto result = call(*tool, "run", {ScriptValue(QStringLiteral("echo lost"))});
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().code, ScriptError::ObjectErrorCode);
    EXPECT_TRUE(result.error().description.startsWith(QStringLiteral("Cannot open output file \"")));
    EXPECT_TRUE(result.error().description.endsWith(QStringLiteral(" in call to Tool.run()")));
}

TEST_F(ToolTest, CallbackPathsAreFoundBelowTheToolsFolder)
{
    struct Case {
        const char *path;
        QString stored;
    };
    const QString existing = tools.write(QStringLiteral("here.script"), "");
    // A bare name gets the Tools folder and ".script"; backslashes become slashes and the
    // extension's case is kept; an absolute path is stored unchanged whatever its extension.
    const Case cases[] = {
        {"onCompiled", tools.path() + QStringLiteral("/onCompiled.script")},
        {"Java\\after.SCRIPT", tools.path() + QStringLiteral("/Java/after.SCRIPT")},
        {"/elsewhere/x.script", QStringLiteral("/elsewhere/x.script")},
        {"/elsewhere/notes.txt", QStringLiteral("/elsewhere/notes.txt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(call(*tool, "setCallback", {ScriptValue(QString::fromLatin1(c.path)), ScriptValue(QStringLiteral("done"))})
                        .value()
                        .toBool()
                        .value_or(false));
        EXPECT_EQ(tool->callbackPath(), c.stored);
        EXPECT_EQ(tool->callbackFunction(), QStringLiteral("done"));
    }
    // Set from C++ with a full path to a file that exists, the path is kept as given.
    tool->setCallback(existing, QStringLiteral("f"));
    EXPECT_EQ(tool->callbackPath(), existing);
}

TEST_F(ToolTest, EnvironmentChangesReachLaterPrograms)
{
    const QString name = QStringLiteral("TOVAN_TOOL_TEST_VARIABLE");
    // Cleared first so a value from elsewhere cannot decide the first check.
    ProcessEnvironment::set(name, std::nullopt);
    EXPECT_TRUE(call(*tool, "getEnvironmentVariable", {ScriptValue(name)}).value().isEmpty());
    // setEnvironmentVariable answers the previous value: empty here, then "1" below.
    EXPECT_EQ(call(*tool, "setEnvironmentVariable", {ScriptValue(name), ScriptValue(QStringLiteral("1"))}).value(),
              ScriptValue(QString()));
    EXPECT_EQ(call(*tool, "getEnvironmentVariable", {ScriptValue(name)}).value(), ScriptValue(QStringLiteral("1")));
    EXPECT_EQ(call(*tool, "setEnvironmentVariable", {ScriptValue(name), ScriptValue(QStringLiteral("2"))}).value(),
              ScriptValue(QStringLiteral("1")));
    // The shell started afterwards sees the latest value.
    EXPECT_EQ(run(QStringLiteral("echo \"$TOVAN_TOOL_TEST_VARIABLE\"")), 1);
    EXPECT_EQ(output.lines(), QStringList{QStringLiteral("2")});
    // A name containing "=" answers empty.
    EXPECT_TRUE(call(*tool, "setEnvironmentVariable", {ScriptValue(QStringLiteral("A=B")), ScriptValue(QStringLiteral("x"))})
                    .value()
                    .isEmpty());
    // Cleared again so later tests start without it.
    ProcessEnvironment::set(name, std::nullopt);
}

TEST_F(ToolTest, StopEndsAnAsynchronousRunsWholeGroupAndItsCallbackStillRuns)
{
    // The callback throws, so its message in the output proves it ran.
    writeScript(QStringLiteral("onDone.script"), "function done() { throw new Error('callback ran'); }\n");
    call(*tool, "setCallback", {ScriptValue(QStringLiteral("onDone")), ScriptValue(QStringLiteral("done"))});
    put(*tool, "async", ScriptValue(true));
    // The shell prints its pid, ignores TERM and starts a background sleep in its group; an empty
    // group at the end shows the stop ended all of it anyway.
    EXPECT_EQ(run(QStringLiteral("echo $$; trap '' TERM; sleep 300 & while :; do sleep 1; done")), 1);
    QDeadlineTimer printed(20000);
    // The output is polled here without serving events.
    while (output.lines().isEmpty() && !printed.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const pid_t group = printedPid();
    ASSERT_GT(group, 0);
    ASSERT_FALSE(environment.runningJobs().isEmpty());

    // Stops the first job in the list.
    EXPECT_TRUE(environment.runningJobs().stopHead());
    EXPECT_TRUE(waitForText(QStringLiteral("Process terminated")));
    EXPECT_TRUE(waitForText(QStringLiteral("callback ran")));
    EXPECT_TRUE(waitForNoJobs());
    EXPECT_EQ(processesLeftInGroup(group), 0);
}

// With a window: a synchronous run on its thread keeps serving events, so Stop (here from a timer) still works.
class WindowedToolTest : public ToolFixture
{
protected:
    // The second environment needs the same classes as the fixture's own.
    WindowedToolTest() { registerClasses(windowed); }
    // As at exit: a worker still waiting for this thread is let go before the environment waits for its workers.
    ~WindowedToolTest() override { uiThread.close(); }

    QObject window;
    UiThreadCall uiThread{&window};
    // Declared after uiThread, which it uses; members go in reverse order, so windowed is
    // destroyed first, after the destructor body has closed uiThread.
    ScriptEnvironment windowed{output, prompt, tools.path(), &uiThread};
};

TEST_F(WindowedToolTest, ASynchronousRunOnTheUserInterfaceThreadStaysStoppable)
{
    auto tool = std::make_shared<CXTool>(windowed);
    int timerTurns = 0;
    QTimer ticker;
    // Waits for a second turn and for the pid line, so the stop lands while the program is
    // running.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Stop once the program has shown it runs, as a user would after seeing it hang.
        if (++timerTurns > 1 && !output.lines().isEmpty())
            windowed.runningJobs().stopHead();
    });
    ticker.start(20);
    // No async is set, so this call returns only when the run ends, here through the timer's stop,
    // and the result is 0.
    const auto result = windowed.dispatcher().dispatch(
        *tool, QStringLiteral("run"), MemberAccess::Call,
        std::vector{ScriptValue(QStringLiteral("echo $$; trap '' TERM; while :; do sleep 1; done"))});
    ASSERT_FALSE(result.isError());
    EXPECT_EQ(result.value().integerPayload(), 0);
    // More than one timer turn during the call shows events were served while it ran.
    EXPECT_GT(timerTurns, 1);
    EXPECT_TRUE(text().contains(QStringLiteral("Process terminated")));
    EXPECT_EQ(processesLeftInGroup(printedPid()), 0);
}

TEST_F(WindowedToolTest, WorkersLeavingTheJobListNeverWaitForTheUserInterfaceUnderALock)
{
    // The Stop command's state is refreshed on the user-interface thread whenever a job leaves: workers hop there.
    std::atomic<int> notices = 0;
    // Each change in the job list hops to this thread through uiThread and counts one notice.
    windowed.runningJobs().setChangedCallback([&] { uiThread.call([&] { ++notices; }); });
    auto tool = std::make_shared<CXTool>(windowed);
    tool->setAsync(true);
    for (int round = 0; round < 20; ++round) {
        // An asynchronous run of `exit 0` answers 1 at once and ends on its own.
        ASSERT_EQ(tool->run(QStringLiteral("exit 0")).value(), 1);
        // Stop competes with the run's own end while the worker's notice waits for this thread.
        QDeadlineTimer deadline(20000);
        while (!windowed.runningJobs().isEmpty() && !deadline.hasExpired()) {
            // Stop races the run's own end; processEvents lets the worker's notice reach this
            // thread.
            windowed.runningJobs().stopHead();
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(windowed.runningJobs().isEmpty()) << "round " << round;
    }
    // A job leaves the list before its notice reaches this thread.
    QDeadlineTimer deadline(20000);
    while (notices.load() < 20 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    // At least one notice per round.
    EXPECT_GE(notices.load(), 20);
}

} // namespace
