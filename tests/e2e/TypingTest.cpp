#include "TovanProcess.h"
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::readBytes;
using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;

namespace {

// Waits for the program to have written `expected` (its save runs after the key presses were delivered).
bool waitForBytes(const QString &path, const QByteArray &expected)
{
    const QDeadlineTimer guard(30000);
    while (readBytes(path) != expected) {
        if (guard.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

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

    // One xdotool run per step: chained after a window search, xdotool would send synthetic events to that window,
    // which the toolkit rightly ignores, and "type" takes every later argument as text.
    const QList<QStringList> steps = {
        {"search", "--sync", "--onlyvisible", "--name", "^Tovan", "windowfocus", "--sync"},
        {"type", "--delay", "10", "abc"},
        {"key", "ctrl+End", "Return"},
        {"type", "--delay", "10", "tail"},
        {"key", "ctrl+s"},
    };
    for (const QStringList &step : steps) {
        QString error;
        ASSERT_TRUE(display.xdotool(step, &error)) << step.join(u' ').toStdString() << ": " << error.toStdString();
    }
    EXPECT_TRUE(waitForBytes(path, "abchello\r\nworld\r\ntail")) << readBytes(path).toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
    EXPECT_TRUE(tovan.prompts().isEmpty()) << tovan.prompts().join(u'\n').toStdString();
}
