/*
 * Runs tool scripts through -exec and start-up handlers and checks what they leave behind:
 * prompts, standard output lines that place errors by file and line, and a map file in the
 * sandbox. Two tests start an endless asynchronous script from the onRestore handler and end it,
 * once through the Tools menu on a virtual display and once by exiting with answers queued for the
 * prompts. exitNormally closes the process in the tests that use it.
 */
#include "MenuSteps.h"
#include "TovanProcess.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::chooseToolsStopSteps;
using tovan::test::readBytes;
using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;

namespace {

QString located(const QString &path, int line, const QString &message)
{
    return QStringLiteral("File \"%1\" Line %2: %3").arg(path).arg(line).arg(message);
}

// Map files keep their text values as big-endian UTF-16.
QByteArray bigEndianUtf16(const QString &text)
{
    // Each QChar is one UTF-16 code unit, written high byte first; for example 'r' (0x0072)
    // becomes the bytes 0x00 0x72.
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    return bytes;
}

// Sends SIGTERM and requires exit code 0; anything written at exit, such as the map file, can only
// be checked after this returns.
void exitNormally(TovanProcess &tovan)
{
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

} // namespace

// A script named with -exec runs its DoCommand with the param= text during start-up; Host members answer whatever
// their letter case, with or without the Host prefix, and the map file it fills is on disk after exit.
TEST(ScriptExec, ExecRunsDoCommandWithTheParameter)
{
    TovanProcess tovan;
    const QString script = tovan.scratchPath("t.script");
    QDir().mkpath(QFileInfo(script).path());
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The line before !!script lies outside the script markers; the run succeeding shows that text
    // is not run as code. Calls in mixed case (GETMAPFILE, forceUPDATE, Define) and the bare Alert
    // exercise member lookup that ignores case and the Host prefix.
    file.write("The script a shell user names from the current folder.\n"
               "!!script\n"
               "function DoCommand(param) {\n"
               "    var results = Host.GETMAPFILE('ExecResult', true);\n"
               "    results.Define('param', 'received ' + param);\n"
               "    results.forceUPDATE();\n"
               "    Alert('done with ' + param);\n"
               "}\n"
               "!!/script\n");
    file.close();

    // "x y" is a single argument, so the space must reach DoCommand inside one parameter.
    tovan.start({QStringLiteral("-exec"), QStringLiteral("t.script"), QStringLiteral("-param=x y")});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    EXPECT_EQ(tovan.prompts(), QStringList({"done with x y"}));
    EXPECT_FALSE(tovan.standardOutput().contains(QStringLiteral("Script Error")))
        << tovan.standardOutput().toStdString();
    exitNormally(tovan);
    // Read only after exit, with the expected text encoded the way map files store it.
    EXPECT_TRUE(readBytes(tovan.rootPath("Ide/Data/ExecResult.map")).contains(bigEndianUtf16("received x y")));
}

// Errors name the file and line they happen in: an exception thrown inside an included tool script names that
// script, and a syntax error names its own file, then the line-0 note.
TEST(ScriptExec, ScriptErrorsNameTheirFileAndLine)
{
    TovanProcess tovan;
    const QString helper = tovan.writeBelowRoot("Tools/lib/helper.script", "!!script\n"
                                                                         "function helperFails() {\n"
                                                                         "    throw new Error('helper broke');\n"
                                                                         "}\n"
                                                                         "!!/script\n");
    tovan.writeBelowRoot("Tools/throws.script", "!!include lib/helper.script\n"
                                                "!!script\n"
                                                "function DoCommand(param) {\n"
                                                "    helperFails();\n"
                                                "}\n"
                                                "!!/script\n");
    const QString syntax = tovan.writeBelowRoot("Tools/syntax.script", "!!script\n"
                                                                       "function DoCommand(param) {\n"
                                                                       "    var x = ;\n"
                                                                       "}\n"
                                                                       "!!/script\n");
    // The syntax error comes from a file the onRestore handler runs, so both kinds of error appear
    // in one start-up.
    tovan.writeBelowRoot("Tools/EventHandlers/Startup/onRestore.script",
                         "!!script\nfunction OnNotify(text) { Host.run('syntax.script'); }\n!!/script\n");

    tovan.start({QStringLiteral("-exec"), QStringLiteral("throws.script")});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    const QString output = tovan.standardOutput();
    // The two spaces after the colon are part of the expected text.
    EXPECT_TRUE(output.contains(located(helper, 3, QStringLiteral("Script Error:  Error: helper broke"))))
        << output.toStdString();
    EXPECT_TRUE(output.contains(located(syntax, 3, QStringLiteral("Script Error:")))) << output.toStdString();
    EXPECT_TRUE(output.contains(located(syntax, 0, QStringLiteral("Syntax Error found above"))))
        << output.toStdString();
    exitNormally(tovan);
}

// Tools > Stop ends an endless asynchronous script: "Script terminated by user" and no error after it, and the
// running-job list is empty again, so exit asks nothing.
TEST(ScriptExec, StopEndsAnEndlessAsynchronousScript)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/EventHandlers/endless.script",
                         "!!script\nfunction DoCommand() { alert('looping'); for (;;) {} }\n!!/script\n");
    tovan.writeBelowRoot("Tools/EventHandlers/Startup/onRestore.script",
                         "!!script\nfunction OnNotify(text) { Host.RUN('EventHandlers/endless.script', true); }\n"
                         "!!/script\n");
    tovan.showOn(display.name());
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Prompt: looping")));

    QString error;
    // The steps that open the Tools menu and choose Stop.
    ASSERT_TRUE(display.xdotoolSteps(chooseToolsStopSteps(), &error)) << error.toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Script terminated by user"))) << tovan.standardOutput().toStdString();

    exitNormally(tovan);
    EXPECT_FALSE(tovan.standardOutput().contains(QStringLiteral("Script Error"))) << tovan.standardOutput().toStdString();
    // Only the script's own prompt appears, so exit after Stop asked no question, showing the
    // running-job list was empty.
    EXPECT_EQ(tovan.prompts(), QStringList({"looping"}));
}

// Closing while an asynchronous script runs asks first; yes ends the script within the exit sequence's bounded wait.
TEST(ScriptExec, ExitStopsRunningScriptsAfterAsking)
{
    TovanProcess tovan;
    // Answers are taken in prompt order: ok for the looping alert, yes for the busy question asked
    // at exit.
    tovan.setPromptAnswers({QStringLiteral("ok"), QStringLiteral("yes")});
    tovan.writeBelowRoot("Tools/EventHandlers/endless.script",
                         "!!script\nfunction DoCommand() { alert('looping'); for (;;) {} }\n!!/script\n");
    tovan.writeBelowRoot("Tools/EventHandlers/Startup/onRestore.script",
                         "!!script\nfunction OnNotify(text) { Host.run('EventHandlers/endless.script', true); }\n"
                         "!!/script\n");
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Prompt: looping")));

    exitNormally(tovan);
    const QStringList prompts = tovan.prompts();
    // Exactly two prompts are expected, the alert and the exit question; any other question would
    // show up here.
    ASSERT_EQ(prompts.size(), 2) << prompts.join(u'\n').toStdString();
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("Tovan is busy either executing a script")));
    EXPECT_TRUE(tovan.standardOutput().contains(QStringLiteral("Script terminated by user")));
    EXPECT_FALSE(tovan.standardOutput().contains(QStringLiteral("Script Error")));
}
