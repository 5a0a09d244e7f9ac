// VBScript as the IDE runs it: the engine picked by language, Host members with and without the prefix, errors
// reported with file and line, and Stop.
#include "ScriptFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace tovan;
using namespace tovan::test;

namespace {

using VbsEngineTest = ScriptFixture;

// Each pass expects exactly these three alerts, so every prepared run has to start with no alerts
// kept from the pass before. The alerts show that a member is reachable bare and through Host, and
// that a property set through Host reads back bare.
TEST_F(VbsEngineTest, RunsScriptsInTheLanguageWrittenInAnyCaseWithHostMembersGlobal)
{
    for (const char *language : {"vbscript", "VBScript", "VBSCRIPT"}) {
        const QString path = writeScript("lang.script", QByteArray("!!script language = ") + language +
                                                            "\nAlert \"bare\"\nHost.alert \"prefixed \" & Host.Count\n"
                                                            "Host.Title = \"set\": alert Title\n!!/script\n");
        prepared(path);
        EXPECT_EQ(host()->alerts(), QStringList({"bare", "prefixed 1", "set"})) << language;
    }
    // Checked once after all three spellings: none of them printed an error or warning.
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();
}

TEST_F(VbsEngineTest, RuntimeAndSyntaxErrorsNameTheFileAndLine)
{
    const QString broken = writeScript("lib/broken.script", "' first\n!!language = vbscript\n!!script\nx = 1\n\tx = (1 +\n!!/script\n");
    const QString main = writeScript("main.script", "!!include lib/broken.script\n"
                                                    "!!language = vbscript\n"
                                                    "!!script\n"
                                                    "Function Divide(a)\n"
                                                    "\tDivide = a / 0\n"
                                                    "End Function\n"
                                                    "Host.getEditor \"x\"\n"
                                                    "!!/script\n");
    auto script = prepared(main);
    const QStringList lines = output.lines();
    // The include fails to compile, yet main's global code still runs: its getEditor failure is
    // the third line.
    ASSERT_EQ(lines.size(), 3) << output.joined().toStdString();
    // The report goes on past this text, so only its start is compared.
    EXPECT_TRUE(lines[0].startsWith(located(broken, 5, "Script Error:1023  Expected expression\n"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], located(broken, 0, "Syntax Error found above"));
    // The failing statement starts the line, so no caret is drawn.
    EXPECT_EQ(lines[2], located(main, 7, "Script Error:1000  Cannot comvert parameter 1 in call to Host.getEditor() to an "
                                         "integer"));

    // Cleared so that only the report from the call below is compared.
    output.clear();
    const ScriptValue argument(4);
    const ScriptCall call = script->call(QStringLiteral("Divide"), std::span(&argument, 1));
    // The function exists, so the call is made; it fails inside the function.
    EXPECT_TRUE(call.made);
    EXPECT_FALSE(call.succeeded);
    // The tab before Divide is drawn as four spaces. The caret in "----v" sits at the fifth
    // column, over the D where the failing statement starts.
    EXPECT_EQ(output.lines(), QStringList(located(main, 5, "Script Error:11  Division by zero\n----v\n    Divide = a / 0")));
}

TEST_F(VbsEngineTest, CallsEntryPointsWithTheIdesValues)
{
    auto script = prepared(writeScript("event.script", "!!language = vbscript\n!!script\n"
                                                             "Function OnEvent(path, count)\n"
                                                             "  OnEvent = (Right(path, 5) = \".java\") And count > 1\n"
                                                             "End Function\n!!/script\n"));
    const ScriptValue arguments[] = {ScriptValue(QStringLiteral("/work/A.java")), ScriptValue(2)};
    // The name is given in lower case for OnEvent, so lookup ignores case. Right("/work/A.java",
    // 5) is ".java" and 2 > 1, so the result is true.
    const ScriptCall call = script->call(QStringLiteral("onevent"), arguments);
    EXPECT_TRUE(call.made && call.succeeded);
    EXPECT_EQ(call.result, ScriptValue(true));
    // A function that does not exist gives made false, unlike Divide's failure above.
    EXPECT_FALSE(script->call(QStringLiteral("OnNotify"), {}).made);
}

TEST_F(VbsEngineTest, StopEndsAnEndlessAsynchronousRunWithoutAnErrorReport)
{
    const QString path = writeScript("endless.script", "!!language = vbscript\n!!script\n"
                                                       "Sub DoCommand()\n"
                                                       "  alert \"running\"\n"
                                                       "  Do\n"
                                                       "    i = i + 1\n"
                                                       "  Loop\n"
                                                       "End Sub\n!!/script\n");
    ASSERT_TRUE(CXScript::runAsynchronously(environment, path));
    // Holds this run's host for the wait below.
    const std::shared_ptr<TestHost> runningHost = host();
    const QDeadlineTimer patience(10000);
    // The alert comes just before the endless Do loop. Once it is recorded, the script has reached
    // the loop. Events are pumped in steps of at most 10 ms, for up to 10 s in all.
    while (runningHost->alerts().isEmpty() && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(runningHost->alerts(), QStringList("running"));
    EXPECT_TRUE(environment.runningJobs().stopHead());
    EXPECT_TRUE(environment.runningJobs().isEmpty());
    // Stop prints only the termination line, never a Script Error report.
    EXPECT_EQ(output.lines(), QStringList("Script terminated by user\r\n"));
}

} // namespace
