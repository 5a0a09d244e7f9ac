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

// Smart indentation as a person meets it (Smart chosen in the profile's TabInfo, as Tab Options writes it): a line
// after "if (x)" goes one deeper, the line after the statement comes back, a typed "}" moves to its block's level,
// and a method after an annotation stays at member level.
TEST(Typing, SmartIndentationFollowsTheJavaBeingTyped)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    tovan.writeProfile("[TabInfo]\nAutoIndentOption=2\nTabSize=4\n");
    const QString path = tovan.writeBelowRoot("Documents/Smart.java", "class A {\n\tvoid f() {\n\t}\n}");
    tovan.showOn(display.name());
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();

    const QList<QStringList> steps = {
        VirtualDisplay::focusStep("^Tovan"),
        {"key", "ctrl+Home", "Down", "End", "Return"},
        {"type", "--delay", "10", "if (x)"},
        {"key", "Return"},
        {"type", "--delay", "10", "y();"},
        {"key", "Return"},
        {"type", "--delay", "10", "while (a) {"},
        {"key", "Return"},
        {"type", "--delay", "10", "b();"},
        {"key", "Return"},
        {"type", "--delay", "10", "}"},
        {"key", "Down", "End", "Return"},
        {"type", "--delay", "10", "@Override"},
        {"key", "Return"},
        {"type", "--delay", "10", "void g() {"},
        {"key", "ctrl+s"},
    };
    QString error;
    ASSERT_TRUE(display.xdotoolSteps(steps, &error)) << error.toStdString();
    const QByteArray expected = "class A {\n\tvoid f() {\n\t\tif (x)\n\t\t\ty();\n\t\twhile (a) {\n\t\t\tb();\n\t\t}\n\t}\n"
                                "\t@Override\n\tvoid g() {\n}";
    EXPECT_TRUE(waitUntil([&] { return readBytes(path) == expected; })) << readBytes(path).toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_TRUE(tovan.prompts().isEmpty()) << tovan.prompts().join(u'\n').toStdString();
}
