/*
 * Runs real /bin/sh children through CapturedRun and Session and checks what reaches a
 * RecordingOutput. It covers lines, kinds, exit codes, start failures, asynchronous completion,
 * interactive prompts, reaping, and a debugger session's hand-off to SessionHandlers. The
 * fixture's ProcessContext carries only the recorder, with its other two fields null. waitForText
 * and the similar loops sleep in 10 ms steps for up to about ten seconds, so a fault fails the
 * test instead of blocking it.
 */
#include "platform/ProcessGroupProbe.h"
#include "support/TestSupport.h"
#include "tools/CapturedRun.h"
#include "tools/Session.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>

#include <unistd.h>

using namespace tovan;
using namespace tovan::test;

namespace {

using namespace std::chrono_literals;

// No working folder is set, so the child runs in the test process's current one.
ChildProcessSpec shell(const QString &script)
{
    ChildProcessSpec spec;
    spec.program = QStringLiteral("/bin/sh");
    spec.arguments = {QStringLiteral("-c"), script};
    return spec;
}

class ProcessRunTest : public ::testing::Test
{
protected:
    // Lines are joined with nothing between them, so every "\n" in an expected text comes from the
    // message text itself.
    QString text() const { return output.lines().join(QString()); }
    // Waits until the output holds `expected`; a hang guard, not a timing check.
    bool waitForText(const QString &expected) const
    {
        for (int i = 0; i < 1000 && !text().contains(expected); ++i)
            std::this_thread::sleep_for(10ms);
        return text().contains(expected);
    }

    RecordingOutput output;
    // Declared after output so that it is built from a recorder that already exists; members are
    // initialised in declaration order.
    ProcessContext context{output, nullptr, nullptr};
};

TEST_F(ProcessRunTest, ACapturedRunCopiesEveryLineAndAnswersTheExitCode)
{
    struct Case {
        const char *script;
        QStringList lines;
        int exitCode;
    };
    // stderr arrives alongside stdout. "\r\n" and an empty line each end one line, a last line
    // without a line end is still delivered, and a silent exit gives no messages.
    const Case cases[] = {
        {"echo one; echo two >&2; exit 2", {"one", "two"}, 2},
        {"printf 'a\\r\\n\\nDone'", {"a", "", "Done"}, 0},
        {"exit 0", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        output.clear();
        EXPECT_EQ(CapturedRun::run(context, {shell(QString::fromLatin1(c.script))}), c.exitCode);
        // One message per line, never a line in two pieces.
        EXPECT_EQ(output.lines(), c.lines);
        // Every captured line arrives as OutputKind::Line.
        EXPECT_EQ(output.kinds(), std::vector<OutputKind>(c.lines.size(), OutputKind::Line));
    }
}

TEST_F(ProcessRunTest, OutputIntoAFileStaysOutOfThePanelEvenWhenAsynchronous)
{
    ScratchDir scratch;
    QFile file(scratch.file(QStringLiteral("out.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // With a file attached, the bytes go to it unchanged, "\r\n" included, and nothing reaches the
    // recorder.
    CapturedRunSpec spec{shell(QStringLiteral("printf 'x\\r\\ny'; exit 4"))};
    spec.async = true;
    spec.file = &file;
    EXPECT_EQ(CapturedRun::run(context, spec), 4); // waited for, whatever async says
    file.close();
    EXPECT_EQ(readBytes(file.fileName()), "x\r\ny"); // bytes as printed
    EXPECT_TRUE(output.lines().isEmpty());
}

TEST_F(ProcessRunTest, AProgramThatCannotStartAnswersMinusOneAndSaysWhy)
{
    ChildProcessSpec spec;
    spec.program = QStringLiteral("/nonexistent/javac");
    // The message quotes the program and then gives the reason.
    EXPECT_EQ(CapturedRun::run(context, {spec}), CapturedRun::NotStarted);
    EXPECT_TRUE(text().startsWith(QStringLiteral("Error: could not start \"/nonexistent/javac\": "))) << text().toStdString();
}

TEST_F(ProcessRunTest, AnAsynchronousRunReturnsAtOnceAndCallsItsCompletionAfterTheOutput)
{
    std::atomic<bool> completed = false;
    std::atomic<bool> outputWasThere = false;
    // Reading from /dev/null ends at once, so the child prints "finished" and exits. The flags are
    // atomics because the completion sets them while this thread reads them.
    CapturedRunSpec spec{shell(QStringLiteral("read never < /dev/null; echo finished"))};
    spec.async = true;
    spec.completion = [&] {
        outputWasThere.store(text().contains(QStringLiteral("finished")));
        completed.store(true);
    };
    // An asynchronous run answers 0 without waiting; the completion then has to see "finished"
    // already recorded.
    EXPECT_EQ(CapturedRun::run(context, spec), 0);
    for (int i = 0; i < 1000 && !completed.load(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(completed.load());
    EXPECT_TRUE(outputWasThere.load());
}

TEST_F(ProcessRunTest, AnInteractiveSessionShowsAPromptWithoutLineEndAndTakesTheAnswer)
{
    const auto session = Session::start(
        context, shell(QStringLiteral("printf 'Name? '; read name; printf 'Hello %s\\r\\nbye' \"$name\"")), {});
    ASSERT_TRUE(session);
    // The prompt shows although no line end follows it.
    ASSERT_TRUE(waitForText(QStringLiteral("Name? ")));
    // The answer carries its own newline, just as typed input would.
    session->send(SessionCommand{"Ann\n", std::nullopt, {}, {}});
    ASSERT_TRUE(session->waitUntilEnded(10s));
    // The sent command appears as "Ann\n" and "Hello Ann\r\n" arrives with "\n" alone. The
    // unfinished "bye" gets a line end before the end notice.
    EXPECT_EQ(text(), QStringLiteral("Name? Ann\nHello Ann\nbye\nInteractive Session Ended"));
    const auto kinds = output.kinds();
    // Index 1 is the command, directly after the prompt.
    EXPECT_EQ(kinds[1], OutputKind::ProcessEvent); // the command, shown as it was sent
    EXPECT_EQ(kinds.back(), OutputKind::SessionOutput);
}

// A program whose session has ended is reaped at once, although the session object lives on (a script holds it):
// it never lingers as a zombie of the IDE.
TEST_F(ProcessRunTest, AnEndedSessionLeavesNoZombie)
{
    // The script prints its own process id so that the test can look for it afterwards.
    const auto session = Session::start(context, shell(QStringLiteral("echo \"pid $$\"")), {});
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->waitUntilEnded(10s));
    // Takes the text between "pid " and the next line end; for "pid 4321\n" that is "4321".
    const QString pid = text().section(QStringLiteral("pid "), 1).section(u'\n', 0, 0);
    ASSERT_FALSE(pid.isEmpty()) << text().toStdString();
    // A hang guard: a program that closed its output a moment before it ended is reaped as it ends.
    for (int i = 0; i < 500 && zombieChildrenOf(::getpid()).contains(pid); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(zombieChildrenOf(::getpid()).contains(pid));
    // Apart from not being a zombie, the process must have left no stat fields at all.
    EXPECT_TRUE(procStatFields(pid).isEmpty());
}

TEST_F(ProcessRunTest, ACommandNotShownLeavesALineEndInItsPlace)
{
    const auto session = Session::start(context, shell(QStringLiteral("read a; echo \"<$a>\"")), {});
    ASSERT_TRUE(session);
    // With commands hidden by default, "cont" is replaced by a bare line end, which gives the
    // leading "\n".
    session->setDefaultDisplayed(false);
    session->send(SessionCommand{"cont\n", std::nullopt, {}, {}});
    ASSERT_TRUE(session->waitUntilEnded(10s));
    EXPECT_EQ(text(), QStringLiteral("\n<cont>\nInteractive Session Ended"));
}

TEST_F(ProcessRunTest, ASessionWhoseProgramIsMissingDoesNotStart)
{
    ChildProcessSpec spec;
    spec.program = QStringLiteral("/nonexistent/java");
    EXPECT_FALSE(Session::start(context, spec, {}));
    // A missing program yields exactly one message, and start returns nothing.
    EXPECT_EQ(output.lines(), QStringList{QStringLiteral("Cannnot find /nonexistent/java")});
}

// What a debugger session asks of the scripts, as they would see it.
class RecordingHandlers final : public SessionHandlers
{
public:
    // Records the script path and text as "path(text)".
    void runHandler(const QString &scriptPath, const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        m_calls << scriptPath + u'(' + text + u')';
    }
    // Records "handler(answer,userValue)" using the string payloads; the mutex guards the list
    // against calls made on another thread while calls() reads it.
    void runResultHandler(const ScriptValue &handler, const QString &answer, const ScriptValue &userValue) override
    {
        std::lock_guard lock(m_mutex);
        m_calls << handler.stringPayload() + u'(' + answer + u',' + userValue.stringPayload() + u')';
    }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

TEST_F(ProcessRunTest, ADebuggerSessionHandsAnswersToResultHandlersAndPhrasesToTheirScripts)
{
    // A stand-in debugger with the prompts and the breakpoint report of the JDK's.
    const QString debugger = QStringLiteral(
        "printf 'Initializing\\n> '\n"
        "while read cmd; do case $cmd in\n"
        "  where) printf '  [1] Main.main (Main.java:3)\\nmain[1] ';;\n"
        "  cont) printf 'Breakpoint hit: \"thread=main\", Main.main(), line=7 bci=0\\nmain[1] ';;\n"
        "  exit) exit 0;;\n"
        "esac; done\n");
    // The debugger kind with Quiet echo. The phrase "Breakpoint hit:" is tied to onBreak.script,
    // and the handlers receive what the session hands on.
    auto handlers = std::make_shared<RecordingHandlers>();
    Session::Options options;
    options.kind = Session::Kind::Debugger;
    options.echo = Session::Echo::Quiet;
    options.handlers = handlers;
    options.phrases = {QStringLiteral("Breakpoint hit:")};
    options.phraseHandlers = {QStringLiteral("onBreak.script")};
    const auto session = Session::start(context, shell(debugger), options);
    ASSERT_TRUE(session);
    // "where" carries the result handler whereDone and the user value u1, so its answer goes to
    // runResultHandler. "cont" is displayed, and its answer holds the phrase, so runHandler gets
    // the script name with that line.
    session->send(SessionCommand{"where\n", false, ScriptValue(QStringLiteral("whereDone")), ScriptValue(QStringLiteral("u1"))});
    session->send(SessionCommand{"cont\n", true, {}, {}});
    session->send(SessionCommand{"exit\n", false, {}, {}});
    ASSERT_TRUE(session->waitUntilEnded(10s));
    // The answer passed to whereDone ends with its own line end and leaves out the following
    // "main[1] " prompt.
    EXPECT_EQ(handlers->calls(),
              (QStringList{QStringLiteral("whereDone(  [1] Main.main (Main.java:3)\n,u1)"),
                           QStringLiteral("onBreak.script(Breakpoint hit: \"thread=main\", Main.main(), line=7 bci=0)")}));
    // Quiet: only the displayed command and its answer reach the output; the others leave a line end.
    EXPECT_EQ(text(), QStringLiteral("\ncont\nBreakpoint hit: \"thread=main\", Main.main(), line=7 bci=0\n\nDebug Session "
                                     "Ended"));
}

// A prompt is "> " or a name directly followed by a bracketed number and a space. "list [1] "
// fails for the space before the bracket, "[1] " for having no name, and "main[1]" for the missing
// trailing space.
TEST(DebuggerPromptTest, PromptsEndInAnglebracketOrAThreadBracket)
{
    EXPECT_TRUE(endsWithDebuggerPrompt("> "));
    EXPECT_TRUE(endsWithDebuggerPrompt("main[1] "));
    EXPECT_FALSE(endsWithDebuggerPrompt("list [1] "));
    EXPECT_FALSE(endsWithDebuggerPrompt("[1] "));
    EXPECT_FALSE(endsWithDebuggerPrompt("main[1]"));
}

} // namespace
