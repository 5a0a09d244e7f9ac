/*
 * Checks how COutputDoc turns OutputMessage values into lines. It covers how each OutputKind joins
 * or ends lines, and requires appending one message at a time to give the same text as appending a
 * batch. It also checks that the document refuses edits and records no undo history. Finally it
 * checks that the document remembers the folder each line came from until it is cleared. textOf
 * reads the text back through lines(), so each expectation is a plain list of strings that
 * includes the empty last line left after a line end.
 */
#include "editor/EditController.h"
#include "editor/EditHistory.h"
#include "editor/EditorFeedback.h"
#include "tools/OutputDoc.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

using namespace tovan;

namespace {

// Converts every stored line from UTF-8, including the empty one that follows a final line end.
QStringList textOf(const COutputDoc &document)
{
    QStringList lines;
    for (int i = 0; i < document.lines().lineCount(); ++i)
        lines << QString::fromUtf8(document.lines().lineAt(i)->text());
    return lines;
}

// outputCount and messageCount are what the batched document reports; in these cases a CountedLine
// raises messageCount instead of outputCount, and an unknown kind raises neither.
struct KindCase
{
    const char *name;
    std::vector<OutputMessage> messages;
    QStringList lines;
    int outputCount;
    int messageCount;
};

} // namespace

TEST(OutputDocTest, AppendsEachKindAsItSays)
{
    // Builds a message with an empty folder, so these cases do not touch folder tracking.
    const auto O = [](const char *text, OutputKind kind) { return OutputMessage{QString::fromUtf8(text), kind, {}}; };
    // For example "a\rb\nc\r\nd" gives four lines, with "\r\n" breaking once. A ProcessEvent after
    // "run" starts a new line. After a line that has already ended, "end" adds no empty line
    // before itself, and no empty line is left after it.
    const KindCase cases[] = {
        {"text as is joins the last line", {O("ab", OutputKind::Text), O("c", OutputKind::Text)}, {"abc"}, 2, 0},
        {"lines end", {O("a", OutputKind::Line), O("b", OutputKind::ParserLine)}, {"a", "b", ""}, 2, 0},
        {"kind 0 counts apart", {O("m", OutputKind::CountedLine), O("o", OutputKind::Line)}, {"m", "o", ""}, 1, 1},
        {"every line break becomes one break", {O("a\rb\nc\r\nd", OutputKind::Text)}, {"a", "b", "c", "d"}, 1, 0},
        {"process event starts a fresh line", {O("run", OutputKind::Text), O("Process terminated\r\n", OutputKind::ProcessEvent)},
         {"run", "Process terminated", ""}, 2, 0},
        {"process event on an empty line adds none", {O("a", OutputKind::Line), O("end", OutputKind::ProcessEvent)},
         {"a", "end"}, 2, 0},
        {"process event first in the panel", {O("end", OutputKind::ProcessEvent)}, {"end"}, 1, 0},
        {"session output as is", {O("> ", OutputKind::SessionOutput), O("x", OutputKind::SessionOutput)}, {"> x"}, 2, 0},
        {"unknown kinds append nothing", {O("lost", OutputKind(7)), O("kept", OutputKind::Line)}, {"kept", ""}, 1, 0},
    };
    for (const KindCase &c : cases) {
        // Names the case in any failure message, since all cases share one loop.
        SCOPED_TRACE(c.name);
        // Each message alone and all of them as one batch must give the same text.
        COutputDoc oneByOne;
        for (const OutputMessage &message : c.messages)
            oneByOne.append(message);
        COutputDoc batched;
        batched.append(c.messages);
        // Only the batched document's counters are checked; the one-by-one document is compared by
        // text alone.
        EXPECT_EQ(textOf(oneByOne), c.lines);
        EXPECT_EQ(textOf(batched), c.lines);
        EXPECT_EQ(batched.outputCount(), c.outputCount);
        EXPECT_EQ(batched.messageCount(), c.messageCount);
    }
}

TEST(OutputDocTest, KeepsNoUndoHistoryAndRefusesEdits)
{
    // Counts refusals so the test can tell a refused edit from one that silently did nothing.
    struct SilentFeedback final : EditorFeedback
    {
        void beep() override {}
        void showStatus(const QString &) override {}
        void readOnlyEditRefused() override { ++refused; }
        int refused = 0;
    } feedback;
    COutputDoc document;
    EditController controller(document, feedback);
    // A thousand Line messages leave 1001 lines, the last one empty, ready for the next output.
    for (int i = 0; i < 1000; ++i)
        document.append(OutputMessage{QStringLiteral("line %1").arg(i), OutputKind::Line, {}});
    EXPECT_EQ(document.lines().lineCount(), 1001);
    // Appended output bypasses the edit history, so there is nothing to undo and the document
    // never counts as modified.
    EXPECT_EQ(controller.history().undoCount(), 0);
    EXPECT_FALSE(controller.undo());
    EXPECT_FALSE(document.isModified());

    controller.moveCaret({0, 0});
    // Typing at the start is refused exactly once, and the first line keeps its text.
    EXPECT_FALSE(controller.typeCharacter("x"));
    EXPECT_EQ(feedback.refused, 1);
    EXPECT_EQ(document.lines().lineAt(0)->text(), "line 0");
}

TEST(OutputDocTest, RemembersTheFolderOfEachLineUntilCleared)
{
    COutputDoc document;
    const std::vector<OutputMessage> batch = {
        {QStringLiteral("startup note"), OutputKind::Line, {}},
        {QStringLiteral("A.java:1: error"), OutputKind::Line, QStringLiteral("/work/a")},
        {QStringLiteral("A.java:2: error\r\nA.java:3: error"), OutputKind::Line, QStringLiteral("/work/a")},
        {QStringLiteral("partial "), OutputKind::Text, QStringLiteral("/work/b")},
        {QStringLiteral("B.java:4: error"), OutputKind::Line, QStringLiteral("/work/b")},
    };
    document.append(batch);
    const QStringList expected = {"", "/work/a", "/work/a", "/work/a", "/work/b", "/work/b"};
    for (int line = 0; line < expected.size(); ++line)
        EXPECT_EQ(document.folderOfLine(line), expected[line]) << "line " << line;

    document.clear();
    EXPECT_EQ(textOf(document), QStringList{""});
    EXPECT_EQ(document.folderOfLine(0), QString());
    EXPECT_EQ(document.outputCount(), 0);
    document.append(OutputMessage{QStringLiteral("after"), OutputKind::Line, {}});
    EXPECT_EQ(textOf(document), (QStringList{"after", ""}));
}
