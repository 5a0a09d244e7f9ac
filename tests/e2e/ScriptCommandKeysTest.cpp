/*
 * Drives a sandboxed instance through a virtual X display to check that accelerators registered by
 * the start-up script reach command scripts. One key is bound only for the .java extension and one
 * with no extension, and both command scripts come from a single template. Each key is sent
 * through xdotool, and its expected line is awaited on standard output before the next key is
 * sent.
 */
#include "TovanProcess.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>

using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;

// Keys that the start-up script binds, pressed through a real X server: the Java type's key in a Java editor runs
// its command script with the command's number, and the main window's key runs the main window's command.
TEST(ScriptCommandKeys, KeysBoundAtStartUpRunTheirCommandScripts)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/EventHandlers/Startup/onStartup.script",
                         "!!script\n"
                         "function OnNotify(message) {\n"
                         "    Application.registerAccelerator('Ctrl+Alt+K', 'Commands/Format', '.java');\n"
                         "    Application.registerAccelerator('Ctrl+Alt+M', 'Commands/Main');\n"
                         "}\n"
                         "!!/script\n");
    // %1 is replaced per command below so each script's output says which one ran;
    // QByteArray(command) copies the template first, since replace changes the array it is called
    // on.
    const QByteArray command = "!!script\n"
                               "function DoCommand(id, data) { Host.getOutput().writeLine('%1 ran ' + id); }\n"
                               "!!/script\n";
    tovan.writeBelowRoot("Tools/Commands/Format.script", QByteArray(command).replace("%1", "format"));
    tovan.writeBelowRoot("Tools/Commands/Main.script", QByteArray(command).replace("%1", "main"));
    const QString path = tovan.writeBelowRoot("Documents/Hello.java", "class Hello {}\n");
    tovan.showOn(display.name());
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();

    // Focus goes first to the window whose title starts with Tovan, so the key reaches the Java
    // editor the file opened in.
    const QList<QStringList> steps = {
        VirtualDisplay::focusStep("^Tovan"),
        {"key", "ctrl+alt+k"},
    };
    QString error;
    ASSERT_TRUE(display.xdotoolSteps(steps, &error)) << error.toStdString();
    EXPECT_TRUE(tovan.waitForOutput("format ran 25000")) << tovan.standardOutput().toStdString();
    // No focus step here: the key relies on focus staying where the previous steps left it.
    ASSERT_TRUE(display.xdotool({"key", "ctrl+alt+m"}, &error)) << error.toStdString();
    EXPECT_TRUE(tovan.waitForOutput("main ran 20000")) << tovan.standardOutput().toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}
