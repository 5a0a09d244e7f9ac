/*
 * Tests running external programs through the process object and through sessions started
 * directly: starting a shell session and sending it input, reporting a missing program, stopping a
 * Java program together with its child, and stopping a debugger in two steps. Sessions are listed
 * in the environment's running jobs, and `stopHead` stops the first one. Cleanup scripts throw an
 * error whose text lands in the output, so the test can count how often they ran. Results are
 * awaited by polling output text and the job list.
 */
#include "objects/ToolFixture.h"
#include "platform/ProcessGroupProbe.h"

#include <QDir>
#include <QStandardPaths>

using namespace tovan;
using namespace tovan::test;

namespace {

using namespace std::chrono_literals;

class ProcessTest : public ToolFixture
{
protected:
    // Calls the script-facing `run` with the command, its parameter string and an optional cleanup
    // script name, and returns its integer result: 1 when a session started, 0 when not.
    int startProcess(const std::shared_ptr<CXProcess> &process, const QString &command, const QString &parameters,
                     const QString &cleanupHandler = {})
    {
        const auto result = call(*process, "run", {ScriptValue(command), ScriptValue(parameters), ScriptValue(cleanupHandler)});
        EXPECT_FALSE(result.isError());
        return int(result.value().integerPayload());
    }
};

TEST_F(ProcessTest, TheSessionTakesCommandsOutlivesTheScriptsReferenceAndRunsItsCleanupOnce)
{
    // Each run of the cleanup handler leaves "cleanup ran" in the output once, so the count below
    // shows how many times it ran.
    writeScript(QStringLiteral("onEnded.script"), "function OnNotify(text) { throw new Error('cleanup ran'); }\n");
    {
        auto process = std::make_shared<CXProcess>(environment);
        ASSERT_EQ(startProcess(process, QStringLiteral("/bin/sh"), QStringLiteral("-c 'read line; echo \"got $line\"'"),
                               QStringLiteral("onEnded.script")),
                  1);
        // Feeds the shell's `read`; the shell answers "got abc" and exits, which ends the session.
        call(*process, "sendCommand", {ScriptValue(QStringLiteral("abc\n"))});
    } // the script lets go of the object; the running session keeps it
    EXPECT_TRUE(waitForText(QStringLiteral("Interactive Session Ended")));
    EXPECT_TRUE(waitForNoJobs());
    EXPECT_TRUE(text().startsWith(QStringLiteral("\ngot abc\n"))) << text().toStdString();
    // The cleanup ran exactly once, even though the script's reference was gone before the session
    // ended.
    EXPECT_EQ(text().count(QStringLiteral("cleanup ran")), 1);
}

TEST_F(ProcessTest, AMissingProgramIsNamedAndNothingStarts)
{
    auto process = std::make_shared<CXProcess>(environment);
    // A missing program gives 0 and the one line below, exactly as written.
    EXPECT_EQ(startProcess(process, QStringLiteral("/nonexistent/java"), QString()), 0);
    EXPECT_EQ(output.lines(), QStringList{QStringLiteral("Cannnot find /nonexistent/java")});
    // A command sent to a process that never started does nothing and adds no job.
    call(*process, "sendCommand", {ScriptValue(QStringLiteral("ignored\n"))});
    EXPECT_TRUE(environment.runningJobs().isEmpty());
}

// A real Java program that starts a child of its own and then never ends.
TEST_F(ProcessTest, StopEndsAnEndlessJavaProgramAndEverythingItStarted)
{
    const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    // The test needs both the compiler and the runtime, and is skipped without them.
    if (javac.isEmpty() || java.isEmpty())
        GTEST_SKIP() << "no JDK on PATH";
    const QString source = tools.write(QStringLiteral("src/Endless.java"), R"(
public class Endless {
    public static void main(String[] args) throws Exception {
        Process child = new ProcessBuilder("sleep", "300").start();
        System.out.println("pid " + ProcessHandle.current().pid() + " child " + child.pid());
        while (true) Thread.sleep(1000);
    }
}
)");
    const QString classes = tools.file(QStringLiteral("classes"));
    auto tool = std::make_shared<CXTool>(environment);
    // The Java source is compiled with the tool object, whose result 1 means the compiler ran
    // successfully.
    ASSERT_EQ(tool->run(QStringLiteral("javac -d '%1' '%2'").arg(classes, source)).value(), 1) << text().toStdString();

    auto process = std::make_shared<CXProcess>(environment);
    ASSERT_EQ(startProcess(process, java, QStringLiteral("-cp '%1' Endless").arg(classes)), 1);
    ASSERT_TRUE(waitForText(QStringLiteral(" child ")));
    // Takes the number after "pid " and uses it as a process group id, so the test relies on the
    // Java process leading its own group.
    const pid_t group = pid_t(text().section(QStringLiteral("pid "), 1).section(u' ', 0, 0).toInt());
    ASSERT_GT(group, 0);
    // The Java process and its `sleep` child make 2 live processes in the group.
    EXPECT_EQ(liveProcessesInGroup(group), 2);

    EXPECT_TRUE(environment.runningJobs().stopHead());
    EXPECT_TRUE(waitForText(QStringLiteral("Interactive Session Ended")));
    EXPECT_TRUE(waitForNoJobs());
    // Stopping the head job must end the whole group, the child included.
    EXPECT_EQ(processesLeftInGroup(group), 0);
}

TEST_F(ProcessTest, TheFirstStopAsksADebuggerToExitAndTheSecondEndsIt)
{
    writeScript(QStringLiteral("onDebugEnd.script"), "function OnNotify(text) { throw new Error('debug cleanup'); }\n");
    Session::Options options;
    options.kind = Session::Kind::Debugger;
    options.echo = Session::Echo::EveryLine;
    options.handlers = std::make_shared<ScriptSessionHandlers>(environment);
    options.cleanupHandler = QStringLiteral("onDebugEnd.script");
    // A debugger that shows every command it reads and will not exit.
    ChildProcessSpec spec;
    spec.program = QStringLiteral("/bin/sh");
    spec.arguments = {QStringLiteral("-c"),
                      QStringLiteral("trap '' TERM; printf '> '; while read c; do printf 'read %s\\n> ' \"$c\"; done")};
    const auto session = Session::start(processContext(environment), spec, options);
    ASSERT_TRUE(session);
    ASSERT_TRUE(waitForText(QStringLiteral("> ")));
    // The debugger session counts as two running jobs here; the first stop removes one.
    EXPECT_EQ(environment.runningJobs().count(), 2u);

    // The first stop sends "exit" as a command, seen echoed as "read exit", and leaves the session
    // running.
    EXPECT_TRUE(environment.runningJobs().stopHead());
    EXPECT_TRUE(waitForText(QStringLiteral("read exit")));
    EXPECT_EQ(environment.runningJobs().count(), 1u);
    EXPECT_TRUE(session->isRunning());

    // The second stop must end a debugger that ignores SIGTERM, within 20 seconds, and its cleanup
    // must run once.
    EXPECT_TRUE(environment.runningJobs().stopHead());
    EXPECT_TRUE(session->waitUntilEnded(20s));
    EXPECT_TRUE(waitForText(QStringLiteral("Debug Session Ended")));
    EXPECT_EQ(text().count(QStringLiteral("debug cleanup")), 1);
    EXPECT_TRUE(environment.runningJobs().isEmpty());
}

} // namespace
