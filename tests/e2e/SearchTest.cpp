#include "TovanProcess.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using tovan::test::readBytes;
using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;
using tovan::test::waitUntil;

// The Search menu's keys in the real program on a real X display: find next and previous select the matches a
// typed letter then replaces, Replace all takes the rest, the Find dialog finds what is typed into it, and find in
// files lists its results in the output panel (passing over a named pipe), where Next Error opens the file at the
// matching line.
TEST(Search, FindReplaceAndFindInFilesFromTheKeys)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    const QString sample = tovan.writeBelowRoot("Documents/src/Sample.java",
                                                "class Sample {\n    int needle = 1;\n    int other = needle + needle;\n}\n");
    const QString other = tovan.writeBelowRoot("Documents/src/deep/Other.java",
                                               "// none here\nclass Other {\n    void needle() {}\n}\n");
    tovan.writeBelowRoot("Documents/src/notes.txt", "needle\n");
    tovan.writeProfile("[FindParameters]\nFindWhat=needle\nReplaceWith=pin\nFileTypes=*.java\nSearchPath="
                       + tovan.rootPath("Documents/src").toUtf8() + "\n");
    tovan.showOn(display.name());
    tovan.start({sample});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();

    const auto run = [&](const QList<QStringList> &steps) {
        QString error;
        EXPECT_TRUE(display.xdotoolSteps(steps, &error)) << error.toStdString();
    };
    run({
        VirtualDisplay::focusStep("^Tovan"),
        {"key", "F3", "F3"},      // the second match is selected...
        {"type", "B"},            // ...and typed over
        {"key", "shift+F3"},      // back to the first
        {"type", "A"},
        {"key", "ctrl+shift+h"},  // Replace all: the one left
        {"key", "ctrl+s"},
    });
    const QByteArray replaced = "class Sample {\n    int A = 1;\n    int other = B + pin;\n}\n";
    EXPECT_TRUE(waitUntil([&] { return readBytes(sample) == replaced; })) << readBytes(sample).toStdString();

    // The Find dialog: what is typed into it is found in the editor.
    run({
        {"key", "ctrl+f"},
        VirtualDisplay::focusStep("^Find$"),
        {"key", "ctrl+a"},
        {"type", "other"},
        {"key", "Return", "Escape"},
    });
    run({
        VirtualDisplay::focusStep("^Tovan"),
        {"type", "C"},
        {"key", "ctrl+s"},
    });
    EXPECT_TRUE(waitUntil([&] { return readBytes(sample).contains("int C = B + pin;"); })) << readBytes(sample).toStdString();

    // Find in files: one located line per matching line of the Java files, then the count. A named pipe among
    // them is passed over rather than waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tovan.rootPath("Documents/src/pipe.java")).constData(), 0600), 0);
    run({
        {"key", "ctrl+shift+f"},
        VirtualDisplay::focusStep("^Find In Files$"),
        {"key", "ctrl+a"},
        {"type", "needle"},
        {"key", "Return"},
    });
    const QString located = QStringLiteral("File \"%1\" Line 3:     void needle() {}").arg(other);
    EXPECT_TRUE(waitUntil([&] { return tovan.standardOutput().contains(QStringLiteral("Found 1 occurrence(s)")); }))
        << tovan.standardOutput().toStdString();
    EXPECT_TRUE(tovan.standardOutput().contains(located)) << tovan.standardOutput().toStdString();

    // Next Error opens the file of the first result at its line.
    run({
        VirtualDisplay::focusStep("^Tovan"),
        {"key", "F4"},
        {"type", "Z"},
        {"key", "ctrl+s"},
    });
    EXPECT_TRUE(waitUntil([&] { return readBytes(other).contains("\nZ    void needle() {}\n"); }))
        << readBytes(other).toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
    const QByteArray profile = readBytes(tovan.profilePath());
    EXPECT_TRUE(profile.contains("[FindHistory]")) << profile.toStdString();
    EXPECT_TRUE(profile.contains("FindWhat=needle")) << profile.toStdString();
}

// The dialogs offer their texts selected, so what the user types replaces them; Find in Files looks in the active
// document's folder and, unless told otherwise, in every file, with an extension or without.
TEST(Search, TypingReplacesTheOfferedTextsAndFindInFilesLooksBesideTheActiveDocument)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    const QString readme = tovan.writeBelowRoot("Projects/notes/README", "needle here\n");
    tovan.writeBelowRoot("Documents/elsewhere.txt", "needle elsewhere\n");
    tovan.writeProfile("[FindParameters]\nFindWhat=stale\nSearchPath=" + tovan.rootPath("Documents").toUtf8() + "\n");
    tovan.showOn(display.name());
    tovan.start({readme});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();

    QString error;
    ASSERT_TRUE(display.xdotoolSteps({
        VirtualDisplay::focusStep("^Tovan"),
        {"key", "ctrl+f"},
        VirtualDisplay::focusStep("^Find$"),
        {"type", "here"},
        {"key", "Return", "Escape"},
        VirtualDisplay::focusStep("^Tovan"),
        {"type", "X"},
        {"key", "ctrl+s"},
    }, &error)) << error.toStdString();
    EXPECT_TRUE(waitUntil([&] { return readBytes(readme) == "needle X\n"; })) << readBytes(readme).toStdString();

    ASSERT_TRUE(display.xdotoolSteps({
        {"key", "ctrl+shift+f"},
        VirtualDisplay::focusStep("^Find In Files$"),
        {"type", "needle"},
        {"key", "Return"},
    }, &error)) << error.toStdString();
    EXPECT_TRUE(waitUntil([&] { return tovan.standardOutput().contains(QStringLiteral("Found 1 occurrence(s)")); }))
        << tovan.standardOutput().toStdString();
    EXPECT_TRUE(tovan.standardOutput().contains(QStringLiteral("File \"%1\" Line 1: needle X").arg(readme)))
        << tovan.standardOutput().toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

// Scripts reach the one set of find parameters under the global name "FindParameters": what the profile held, and
// their changes are what the program writes back at exit.
TEST(Search, ScriptsShareTheFindParameters)
{
    TovanProcess tovan;
    tovan.writeProfile("[FindParameters]\nFindWhat=stored\n[FindHistory]\nCount=2\n0=stored\n1=older\n");
    tovan.writeBelowRoot("Tools/find.script", R"(!!script
function DoCommand() {
    var p = getGlobal('FindParameters');
    var before = p.findWhat;
    p.updateFindWhat('from script');
    p.updateHistory();
    var history = [], list = p.findHistory, at = list.getHeadPosition();
    while (at.valid) history.push(list.getNext(at));
    alert([p.type, before, p.findWhat, history.join(',')].join('|'));
}
!!/script
)");
    tovan.start({QStringLiteral("-exec"), QStringLiteral("find.script")});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !tovan.prompts().isEmpty(); })) << tovan.standardOutput().toStdString();
    EXPECT_EQ(tovan.prompts().value(0), QStringLiteral("FindParameters|stored|from script|from script,stored,older"));

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    const QByteArray profile = readBytes(tovan.profilePath());
    EXPECT_TRUE(profile.contains("FindWhat=from script")) << profile.toStdString();
}
