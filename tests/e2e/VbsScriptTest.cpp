/*
 * Runs the real program with VBScript tools and event handlers placed below its root, then checks
 * what it printed and which dialogs it showed. Each test writes its script files first, starts the
 * process and waits until it is ready. It then reads standard output and the recorded prompts.
 * exitNormally ends the process with SIGTERM and requires exit code 0.
 */
#include "TovanProcess.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::TovanProcess;

namespace {

// Builds the text of a located script error as the program prints it: the path in quotes, then
// "Line" and the line number, then the message.
QString located(const QString &path, int line, const QString &message)
{
    return QStringLiteral("File \"%1\" Line %2: %3").arg(path).arg(line).arg(message);
}

// ASSERT_TRUE in a void helper returns only from the helper, not from the test. A process that
// does not exit is reported, and the caller's later checks still run.
void exitNormally(TovanProcess &tovan)
{
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

} // namespace

// A VBScript tool run with -exec: its DoCommand gets the parameter, writes to the output panel, walks a List with
// For Each and answers Host dialogs; a VBScript it runs that fails is reported with its file and line.
TEST(VbsScript, ExecRunsAVbscriptDoCommandAndReportsErrorsWithFileAndLine)
{
    TovanProcess tovan;
    const QString fails = tovan.writeBelowRoot("Tools/fails.script", "!!language = vbscript\n!!script\n"
                                                                     "Sub DoCommand(id, data)\n"
                                                                     "    Dim zero\n"
                                                                     "    getOutput().writeLine 1 / zero\n"
                                                                     "End Sub\n"
                                                                     "!!/script\n");
    // After its MsgBox, the tour tool runs fails.script through Host.Run, so one -exec run yields
    // the list output, one prompt and the error report. The language header is spelled VBScript
    // here and vbscript above, and both must work.
    tovan.writeBelowRoot("Tools/tour.script", "!!language = VBScript\n!!script\n"
                                              "Sub DoCommand(param)\n"
                                              "    Dim fruit, item\n"
                                              "    Set fruit = newList()\n"
                                              "    fruit.addTail \"pear\"\n"
                                              "    fruit.addTail \"apple\"\n"
                                              "    For Each item In fruit\n"
                                              "        getOutput().writeLine \"fruit \" & UCase(item)\n"
                                              "    Next\n"
                                              "    MsgBox \"done with \" & param\n"
                                              "    Host.Run \"fails.script\"\n"
                                              "End Sub\n"
                                              "!!/script\n");

    tovan.start({QStringLiteral("-exec"), QStringLiteral("tour.script"), QStringLiteral("-param=x y")});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    const QString output = tovan.standardOutput();
    // Either line end is accepted between the two writeLine results.
    EXPECT_TRUE(output.contains(QStringLiteral("fruit PEAR\r\nfruit APPLE")) || output.contains(QStringLiteral("fruit PEAR\nfruit APPLE")))
        << output.toStdString();
    // The -param value reaches DoCommand as one string, with its space kept.
    EXPECT_EQ(tovan.prompts(), QStringList({"done with x y"}));
    EXPECT_TRUE(output.contains(located(fails, 5, QStringLiteral("Script Error:11  Division by zero")))) << output.toStdString();
    exitNormally(tovan);
}

// An onOpenFile.script written in VBScript fires with the editor of the opened file.
TEST(VbsScript, OnOpenFileWrittenInVbscriptFires)
{
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/EventHandlers/File/onOpenFile.script",
                         "!!language = vbscript\n!!script\n"
                         "Sub OnNotify(editor)\n"
                         "    alert \"open \" & editor.path & \" \" & editor.getLineCount()\n"
                         "End Sub\n"
                         "!!/script\n");
    const QString path = tovan.writeBelowRoot("Documents/notes.txt", "one\ntwo\n");
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    exitNormally(tovan);
    // Prompts are compared only after the process has exited. The alert must show the path and a
    // line count of 2 for the text "one\ntwo\n", whose final break adds no third line.
    EXPECT_EQ(tovan.prompts(), QStringList({"open " + path + " 2"})) << tovan.standardOutput().toStdString();
}
