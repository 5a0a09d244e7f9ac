#include "TovanProcess.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>

using tovan::test::readBytes;
using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;
using tovan::test::waitUntil;

// A person's keystrokes, through a real X server into the real program: typing, a new line and Ctrl+S. The file on
// disk is exactly the text shown, in the file's own line ends and without a final line end it never had.
TEST(Typing, KeysTypedIntoTheWindowAreSavedInTheFilesOwnFormat)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    const QString path = tovan.writeBelowRoot("Documents/typed.txt", "hello\r\nworld");
    tovan.showOn(display.name());
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();

    const QList<QStringList> steps = {
        VirtualDisplay::focusStep("^Tovan"),
        {"type", "--delay", "10", "abc"},
        {"key", "ctrl+End", "Return"},
        {"type", "--delay", "10", "tail"},
        {"key", "ctrl+s"},
    };
    QString error;
    ASSERT_TRUE(display.xdotoolSteps(steps, &error)) << error.toStdString();
    EXPECT_TRUE(waitUntil([&] { return readBytes(path) == "abchello\r\nworld\r\ntail"; })) << readBytes(path).toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
    EXPECT_TRUE(tovan.prompts().isEmpty()) << tovan.prompts().join(u'\n').toStdString();
}
