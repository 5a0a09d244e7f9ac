// A tool script that never returns cannot freeze the IDE: past the time limit it is stopped with an error that
// says why, and a termination signal stops it at once and closes the program as usual.
#include "TovanProcess.h"
#include "VirtualDisplay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

using tovan::test::profileValue;
using tovan::test::readBytes;
using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;

namespace {

// The first entry of the Tools menu: scripts at the top of the Tools folder come before its folders.
const QByteArray endlessTool = R"(!!script
function DoCommand() {
    getOutput().writeLine("looping");
    var i = 0;
    while (true) { ++i; }
}
!!/script
)";

const QList<QStringList> chooseFirstToolSteps = {
    VirtualDisplay::focusStep("^Tovan"),
    {"key", "alt+t"},
    {"key", "--delay", "100", "Return"},
};

} // namespace

TEST(ScriptTimeLimit, AnEndlessToolScriptIsStoppedAndTheProgramClosesOnOneSignal)
{
    struct Case
    {
        const char *name;
        QByteArray profile;
        bool signalWhileLooping;
        const char *stopNote;
    };
    const Case cases[] = {
        {"over the limit", "[Scripts]\nSynchronousTimeLimit=1\n", false, "ran too long on the user-interface thread"},
        {"signal without a limit", "[Scripts]\nSynchronousTimeLimit=0\n", true, "Script terminated by user"},
    };
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TovanProcess tovan;
        tovan.writeProfile(c.profile);
        tovan.writeBelowRoot("Tools/Endless.script", endlessTool);
        tovan.showOn(display.name());
        tovan.start();
        ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
        QString error;
        ASSERT_TRUE(display.xdotoolSteps(chooseFirstToolSteps, &error)) << error.toStdString();
        ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("looping"))) << tovan.standardOutput().toStdString();
        if (c.signalWhileLooping)
            tovan.sendSignal(SIGTERM);
        ASSERT_TRUE(tovan.waitForOutput(QString::fromLatin1(c.stopNote))) << tovan.standardOutput().toStdString();
        if (!c.signalWhileLooping) {
            EXPECT_TRUE(tovan.standardOutput().contains(QStringLiteral("asynchronous run")));
            tovan.sendSignal(SIGTERM);
        }
        // One signal is enough: the program closes as usual, writing its settings.
        ASSERT_TRUE(tovan.waitForExit()) << tovan.standardOutput().toStdString();
        EXPECT_EQ(tovan.exitCode(), 0);
        EXPECT_NE(profileValue(readBytes(tovan.profilePath()), "Preferences", "ShowLineNumbers"), "<missing>");
    }
}
