// The Java tools as a user meets them: the shipped tool scripts compile and run real Java programs with the
// installed JDK, their output in the output panel (echoed to standard output), input typed for a running program,
// and Stop ending a program together with everything it started.
#include "JavaSamples.h"
#include "MenuSteps.h"
#include "TovanProcess.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"
#include "platform/ProcessGroupProbe.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::brokenJavaSource;
using tovan::test::chooseToolsStopSteps;
using tovan::test::liveProcessesInGroup;
using tovan::test::processesLeftInGroup;
using tovan::test::readBytes;
using tovan::test::zombieChildrenOf;
using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;
using tovan::test::waitUntil;

namespace {

bool haveJdk()
{
    return !QStandardPaths::findExecutable(QStringLiteral("javac")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty();
}

// A script started with -exec that opens each Java file named in its parameter in turn and runs a tool on it, or
// writes what the output panel holds as one line.
const QByteArray tourScript = R"(!!script
function DoCommand(parameter) {
    var steps = String(parameter).split(";");
    for (var i = 0; i < steps.length; ++i) {
        var step = steps[i].split("=");
        if (step[0] == "open") {
            openEditor(step[1], true);
        } else if (step[0] == "panel") {
            var panel = getOutput().getEditor();
            getOutput().writeLine("Panel: " + panel.copy(0, 0, panel.getLineCount() - 1).replace(/\r\n/g, " / "));
        } else {
            run("Java/" + step[0] + ".script");
        }
    }
}
!!/script
)";

const QByteArray helloSource = R"(import java.io.*;

public class Hello {
    public static void main(String[] args) throws IOException {
        System.out.println("Hello");
        String name = new BufferedReader(new InputStreamReader(System.in)).readLine();
        System.out.println("Hi " + name + " " + String.join(",", args));
    }
}
)";

const QByteArray endlessSource = R"(public class Endless {
    public static void main(String[] args) throws Exception {
        new ProcessBuilder("sleep", "300").start();
        System.out.println("started " + ProcessHandle.current().pid());
        while (true) Thread.sleep(1000);
    }
}
)";

const QByteArray quickSource = R"(public class Quick {
    public static void main(String[] args) {
        System.out.println("quick done");
    }
}
)";

} // namespace

// Compile reports javac's error with the file and line; a clean file compiles into the classes folder beside it;
// Run with arguments asks for the arguments, and the program reads the line the user sends it.
TEST(JavaTools, CompileRunWithArgumentsAndInput)
{
    if (!haveJdk())
        GTEST_SKIP() << "no JDK on PATH";
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/Test/tour.script", tourScript);
    const QString broken = tovan.writeBelowRoot("Projects/Broken.java", brokenJavaSource);
    const QString hello = tovan.writeBelowRoot("Projects/Hello.java", helloSource);
    tovan.setPromptAnswers({QStringLiteral("=World wide"), QStringLiteral("=Bob")});
    tovan.start({QStringLiteral("-exec"), QStringLiteral("Test/tour.script"),
                 QStringLiteral("-param=open=%1;Compile;open=%2;Compile;panel;Run with arguments;Send Input").arg(broken, hello)});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Interactive Session Ended"))) << tovan.standardOutput().toStdString();

    const QString output = tovan.standardOutput();
    EXPECT_TRUE(output.contains(broken + QStringLiteral(":3: error: ';' expected"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Compilation failed"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Compiled into ") + tovan.rootPath("Projects/classes")));
    EXPECT_TRUE(QFile::exists(tovan.rootPath("Projects/classes/Hello.class")));
    EXPECT_FALSE(QFile::exists(tovan.rootPath("Projects/classes/Broken.class")));
    // The second Compile began with an empty panel: the first one's error is gone from it.
    const QString panel = output.section(QStringLiteral("Panel: "), 1).section(u'\n', 0, 0);
    EXPECT_TRUE(panel.contains(QStringLiteral("Compiled into "))) << panel.toStdString();
    EXPECT_FALSE(panel.contains(QStringLiteral("expected"))) << panel.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Hello\n"))) << output.toStdString();
    // The arguments as the shell splits them, and the line the user typed.
    EXPECT_TRUE(output.contains(QStringLiteral("Hi Bob World,wide"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("Script Error"))) << output.toStdString();
    EXPECT_EQ(tovan.prompts().size(), 2);

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

// Tools > Stop ends an endless Java program and the program it started.
TEST(JavaTools, StopEndsTheProgramAndEverythingItStarted)
{
    if (!haveJdk())
        GTEST_SKIP() << "no JDK on PATH";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/Test/tour.script", tourScript);
    const QString endless = tovan.writeBelowRoot("Projects/Endless.java", endlessSource);
    tovan.showOn(display.name());
    tovan.start({QStringLiteral("-exec"), QStringLiteral("Test/tour.script"), QStringLiteral("-param=open=%1;Run").arg(endless)});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("started "))) << tovan.standardOutput().toStdString();
    const pid_t group = tovan.standardOutput().section(QStringLiteral("started "), 1).section(u'\n', 0, 0).toInt();
    ASSERT_GT(group, 0);
    ASSERT_EQ(liveProcessesInGroup(group), 2);

    QString error;
    ASSERT_TRUE(display.xdotoolSteps(chooseToolsStopSteps(), &error)) << error.toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Interactive Session Ended"))) << tovan.standardOutput().toStdString();
    EXPECT_EQ(processesLeftInGroup(group), 0);

    // Nothing runs any more, so exit asks nothing.
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
    EXPECT_TRUE(tovan.prompts().isEmpty()) << tovan.prompts().join(u'\n').toStdString();
}

// javac's error line in the panel leads back to its source: Next Error (F4) puts the caret on the reported line of
// the reported file, where a typed letter lands.
TEST(JavaTools, NextErrorGoesToTheLineJavacReported)
{
    if (!haveJdk())
        GTEST_SKIP() << "no JDK on PATH";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/Test/tour.script", tourScript);
    const QString broken = tovan.writeBelowRoot("Projects/Broken.java", brokenJavaSource);
    const QString hello = tovan.writeBelowRoot("Projects/Hello.java", helloSource);
    tovan.showOn(display.name());
    // Hello.java is the active editor when the error is followed, so the error has to open Broken.java's window.
    tovan.start({QStringLiteral("-exec"), QStringLiteral("Test/tour.script"),
                 QStringLiteral("-param=open=%1;Compile;open=%2").arg(broken, hello)});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Compilation failed"))) << tovan.standardOutput().toStdString();

    const QList<QStringList> steps = {
        VirtualDisplay::focusStep("^Tovan"),
        {"key", "F4"},
        {"type", "Z"},
        {"key", "ctrl+s"},
    };
    QString error;
    ASSERT_TRUE(display.xdotoolSteps(steps, &error)) << error.toStdString();
    const QByteArray expected = "    public static void main(String[] args) {\nZ        System.out.println(\"never\")\n";
    EXPECT_TRUE(waitUntil([&] { return readBytes(broken).contains(expected); })) << readBytes(broken).toStdString();
    EXPECT_EQ(readBytes(hello), helloSource);

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
}

// A program that has ended is reaped at once: it never lingers as a defunct child of the IDE, although the tool
// script keeps its process object.
TEST(JavaTools, AFinishedProgramLeavesNoZombie)
{
    if (!haveJdk())
        GTEST_SKIP() << "no JDK on PATH";
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/Test/tour.script", tourScript);
    const QString quick = tovan.writeBelowRoot("Projects/Quick.java", quickSource);
    tovan.start({QStringLiteral("-exec"), QStringLiteral("Test/tour.script"), QStringLiteral("-param=open=%1;Run").arg(quick)});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Interactive Session Ended"))) << tovan.standardOutput().toStdString();
    EXPECT_TRUE(tovan.standardOutput().contains(QStringLiteral("quick done")));
    // A hang guard only: the program may close its output a moment before it ends.
    EXPECT_TRUE(waitUntil([&] { return zombieChildrenOf(tovan.processId()).isEmpty(); }))
        << zombieChildrenOf(tovan.processId()).join(u' ').toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

// Compile on a file with unsaved changes saves it first and compiles what the user sees: the line the user fixed
// by typing compiles, and the file on disk holds the fix.
TEST(JavaTools, CompileSavesAModifiedFileFirst)
{
    if (!haveJdk())
        GTEST_SKIP() << "no JDK on PATH";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/Test/tour.script", tourScript);
    const QString broken = tovan.writeBelowRoot("Projects/Broken.java", brokenJavaSource);
    tovan.showOn(display.name());
    tovan.start({QStringLiteral("-exec"), QStringLiteral("Test/tour.script"), QStringLiteral("-param=open=%1").arg(broken)});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();

    // The missing ';' at the end of line 3, typed; then Tools > Java > Compile, the second entry of its first folder
    // (after Build Project).
    const QList<QStringList> steps = {
        VirtualDisplay::focusStep("^Tovan"),
        {"key", "ctrl+Home", "Down", "Down", "End"},
        {"type", ";"},
        {"key", "alt+t"},
        {"key", "--delay", "100", "Right", "Down", "Return"},
    };
    QString error;
    ASSERT_TRUE(display.xdotoolSteps(steps, &error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return tovan.standardOutput().contains(QStringLiteral("Compiled into")); }))
        << tovan.standardOutput().toStdString();
    EXPECT_TRUE(readBytes(broken).contains("System.out.println(\"never\");\n")) << readBytes(broken).toStdString();
    EXPECT_TRUE(QFile::exists(tovan.rootPath("Projects/classes/Broken.class")));
    EXPECT_FALSE(tovan.standardOutput().contains(QStringLiteral("Script Error"))) << tovan.standardOutput().toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
    EXPECT_TRUE(tovan.prompts().isEmpty()) << tovan.prompts().join(u'\n').toStdString();
}
