/*
 * Checks incremental syntax colouring of a Java ColouredDocument. Lines are coloured when asked
 * for, colouringValidUpTo marks how far the colouring is known to be right, edits lower that mark,
 * and bringForwardSome extends it in slices. document.line renders a line as {style|text} runs, so
 * each expected string shows the style of every span.
 */
#include "SyntaxTestSupport.h"

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// Joins count copies of line with newlines, leaving no break after the last one.
QByteArray repeatedLines(const char *line, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text.append(line).append('\n');
    text.chop(1);
    return text;
}

class SyntaxColouringTest : public ::testing::Test
{
protected:
    ColouredDocument document{SyntaxLanguage::Java};
    LineStore &lines = document.lines;
};

TEST_F(SyntaxColouringTest, JumpIntoLongCommentColoursItAsComment)
{
    lines.assign("/* start\n" + repeatedLines("int a;", 5000) + "\n*/ int b;");
    EXPECT_EQ(document.line(4000), "{comment|int a;}");
    EXPECT_EQ(document.line(5001), "{comment|*/} {java keywords|int} b;");
}

TEST_F(SyntaxColouringTest, OpeningCommentAtTopIsRecordedAndFollowingLinesColouredWhenAsked)
{
    lines.assign(repeatedLines("int a;", 3000));
    EXPECT_EQ(document.line(2999), "{java keywords|int} a;");
    ASSERT_EQ(lines.colouringValidUpTo(), 2999);

    lines.insertText({0, 0}, "/*");
    // The keystroke only lowers the valid line; nothing below the changed line has been scanned yet.
    EXPECT_EQ(lines.colouringValidUpTo(), 0);
    EXPECT_EQ(document.line(20), "{comment|int a;}");
    EXPECT_EQ(lines.colouringValidUpTo(), 20);
    EXPECT_EQ(document.line(2999), "{comment|int a;}");

    // Taking the "/*" away gives every following line its colours back.
    lines.deleteRange({0, 0}, {0, 2});
    EXPECT_EQ(document.line(0), "{java keywords|int} a;");
    EXPECT_EQ(document.line(2999), "{java keywords|int} a;");
}

TEST_F(SyntaxColouringTest, TokensTypedInPiecesAreSeenWhole)
{
    lines.assign("x\nint y;");
    lines.insertText({0, 1}, "/");
    lines.insertText({0, 2}, "*");
    EXPECT_EQ(document.all(), (QStringList{"x{comment|/*}", "{comment|int y;}"}));

    lines.assign("in y;");
    EXPECT_EQ(document.line(0), "in y;");
    lines.insertText({0, 2}, "t");
    EXPECT_EQ(document.line(0), "{java keywords|int} y;");
    lines.removeCharacters(*lines.lineAt(0), 3, 4);
    EXPECT_EQ(document.line(0), "inty;");
}

TEST_F(SyntaxColouringTest, RemovedAndRestoredLinesCarryTheRightState)
{
    lines.assign("a /*\nb\n*/ int c;\nint d;");
    EXPECT_EQ(document.line(3), "{java keywords|int} d;");
    std::vector<OwnedLine> removed = lines.deleteLines(2, 2);
    EXPECT_EQ(document.line(2), "{comment|int d;}");
    lines.insertLine(2, std::move(removed.front()));
    EXPECT_EQ(document.all(), (QStringList{"a {comment|/*}", "{comment|b}", "{comment|*/} {java keywords|int} c;",
                                           "{java keywords|int} d;"}));
}

TEST_F(SyntaxColouringTest, IdleWalkReachesTheEndInSlices)
{
    lines.assign("/*\n" + repeatedLines("x", 999));
    int slices = 0;
    // Counts the calls that report more work left. With 1000 lines and 300 lines a call, the test
    // expects three such calls.
    while (document.colouring->bringForwardSome(300))
        ++slices;
    EXPECT_EQ(slices, 3);
    EXPECT_EQ(lines.colouringValidUpTo(), 1000);
    EXPECT_EQ(SyntaxColouring::endStateOf(*lines.lineAt(999)), SyntaxColouring::endStateOf(*lines.lineAt(0)));
}

} // namespace
} // namespace tovan::test
