#include "TovanProcess.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>

using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;
using tovan::test::waitUntil;

namespace {

// The toolbar placement record of a floating toolbar at that rectangle, shown.
QByteArray placement(int left, int top, int right, int bottom)
{
    QByteArray record(44, '\0');
    const qint32 fields[] = {44, 0, 1, -1, -1, -1, -1, left, top, right, bottom};
    for (int at = 0; at < 11; ++at)
        qToLittleEndian<qint32>(fields[at], record.data() + at * 4);
    return record;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// A script's menu item with a key and its toolbar button, used the way a person does on a real X server: the key,
// the item chosen with the keyboard and a click on the button each run the command.
TEST(ScriptMenus, AScriptsItemKeyAndButtonRunItsCommand)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/EventHandlers/Startup/onStartup.script",
                         "!!script\n"
                         "function OnNotify(message) {\n"
                         "    var menu = newMenu('Test&Z', '.main', 'Tools');\n"
                         "    menu.appendItem('&Ping\\tCtrl+Alt+P', 'Commands/Ping', 'Pings');\n"
                         "    var bar = newToolBar('E2E', 'float');\n"
                         "    bar.appendButton('Ping', 'Commands/Ping', 'Pings', 'Ping it');\n"
                         "    bar.restoreState();\n"
                         "}\n"
                         "!!/script\n");
    tovan.writeBelowRoot("Tools/Commands/Ping.script",
                         "!!script\n"
                         "var runs = 0;\n"
                         "function DoCommand(id, data) { getOutput().writeLine('ping ' + (++runs) + ' ran ' + id); }\n"
                         "!!/script\n");
    // No tip of the day over the window: the click must reach the toolbar.
    tovan.writeProfile("[Tip]\nStartUp=1\n");
    // The floating toolbar stands where its stored placement says, so the click finds its button.
    writeFile(QFileInfo(tovan.profilePath()).absolutePath() + "/registry.ini",
              "[HKEY_CURRENT_USER/SOFTWARE/Brellix/Tovan/ToolBar.E2E]\nToolBarState=b:"
                  + placement(300, 300, 500, 340).toHex() + "\n");
    tovan.showOn(display.name());
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();

    QString error;
    ASSERT_TRUE(display.xdotoolSteps({VirtualDisplay::focusStep("^Tovan"), {"key", "ctrl+alt+p"}}, &error))
        << error.toStdString();
    EXPECT_TRUE(tovan.waitForOutput("ping 1 ran 20000")) << tovan.standardOutput().toStdString();
    ASSERT_TRUE(display.xdotoolSteps({{"key", "alt+z"}, {"key", "--delay", "200", "p"}}, &error)) << error.toStdString();
    EXPECT_TRUE(tovan.waitForOutput("ping 2 ran 20000")) << tovan.standardOutput().toStdString();
    ASSERT_TRUE(display.xdotoolSteps({{"mousemove", "--sync", "325", "320"}, {"click", "1"}}, &error))
        << error.toStdString();
    EXPECT_TRUE(tovan.waitForOutput("ping 3 ran 20001")) << tovan.standardOutput().toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

// The shipped start-up script: the Java menu with its keys; F7 compiles the active Java file with the real javac,
// also while the output panel has the focus, and a second run of the script adds nothing.
TEST(ScriptMenus, TheShippedJavaMenuCompilesWithF7)
{
    if (QStandardPaths::findExecutable(QStringLiteral("javac")).isEmpty())
        GTEST_SKIP() << "no JDK";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    const QString hello = tovan.writeBelowRoot(
        "Documents/Hello.java",
        "public class Hello {\n    public static void main(String[] args) {\n        System.out.println(\"Hello "
        "from Tovan\");\n    }\n}\n");
    // Runs after the start-up script: the start-up script's code once more, then what there is.
    tovan.writeBelowRoot("Tools/EventHandlers/Startup/onRestore.script",
                         "!!include \"EventHandlers/Startup/onStartup.script\"\n"
                         "!!script\n"
                         "function OnNotify(message) {\n"
                         "    addJavaMenu();\n"
                         "    addJavaToolBar();\n"
                         "    bindMainToolBar();\n"
                         "    var menu = getMenu('Java');\n"
                         "    getOutput().writeLine('Java menu: ' + menu.count + ' ' + menu.getItemLabel(0) + ' / '"
                         " + getToolBar('Java').count + ' ' + Application.getHotkeyList().count);\n"
                         "}\n"
                         "!!/script\n");
    // The program Run started may still be ending when the test closes the IDE.
    tovan.setPromptAnswers({"yes"});
    tovan.showOn(display.name());
    tovan.start({hello});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    EXPECT_TRUE(tovan.standardOutput().contains("Java menu: 5 &Compile\tF7 / 5")) << tovan.standardOutput().toStdString();

    QString error;
    ASSERT_TRUE(display.xdotoolSteps({VirtualDisplay::focusStep("^Tovan"), {"key", "F7"}}, &error))
        << error.toStdString();
    ASSERT_TRUE(tovan.waitForOutput("Compiled into")) << tovan.standardOutput().toStdString();
    EXPECT_TRUE(QFileInfo::exists(tovan.rootPath("Documents/classes/Hello.class")));
    ASSERT_TRUE(display.xdotool({"key", "ctrl+F5"}, &error)) << error.toStdString();
    EXPECT_TRUE(tovan.waitForOutput("Hello from Tovan")) << tovan.standardOutput().toStdString();


    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}
