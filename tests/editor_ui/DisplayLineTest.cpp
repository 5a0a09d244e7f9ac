#include "editor/ui/DisplayLine.h"

#include <gtest/gtest.h>

using tovan::DisplayLine;

namespace {

std::vector<int> boundariesForward(const DisplayLine &line)
{
    std::vector<int> stops{0};
    while (stops.back() < line.byteLength())
        stops.push_back(line.nextBoundary(stops.back()));
    return stops;
}

std::vector<int> boundariesBackward(const DisplayLine &line)
{
    std::vector<int> stops{line.byteLength()};
    while (stops.front() > 0)
        stops.insert(stops.begin(), line.previousBoundary(stops.front()));
    return stops;
}

} // namespace

TEST(DisplayLine, StepsOverWholeCharactersOfUtf8AndLatin1Lines)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool latin1;
        QString text;
        std::vector<int> boundaries;
    };
    const Case cases[] = {
        {"ascii", "ab", false, QStringLiteral("ab"), {0, 1, 2}},
        {"two, three and four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b", false,
         QStringLiteral("a\u00E9\u20AC") + QString::fromUcs4(U"\U0001F600") + u'b', {0, 1, 3, 6, 10, 11}},
        // E9 A9 would pass for the start of a UTF-8 sequence; the line is not UTF-8, so each byte is a character.
        {"latin-1", "caf\xE9\xA9x", true, QStringLiteral("caf\u00E9\u00A9x"), {0, 1, 2, 3, 4, 5, 6}},
        {"truncated sequence at the end", "a\xE2\x82", true, QStringLiteral("a\u00E2\u0082"), {0, 1, 2, 3}},
        {"byte order mark kept", "\xEF\xBB\xBFx", false, QStringLiteral("\uFEFFx"), {0, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayLine line(c.bytes, 4);
        EXPECT_EQ(line.isLatin1(), c.latin1);
        EXPECT_EQ(line.text(), c.text);
        EXPECT_EQ(boundariesForward(line), c.boundaries);
        EXPECT_EQ(boundariesBackward(line), c.boundaries);
        EXPECT_EQ(line.columnOf(line.byteLength()), int(c.boundaries.size()) - 1);
    }
}

TEST(DisplayLine, TabsReachTheNextStopAndColumnsMapToTheNearerBoundary)
{
    const DisplayLine line("a\tbc\t\xC3\xA9", 4);   // a at 0, tab to 4, b c at 4 5, tab to 8, é at 8
    EXPECT_EQ(line.columnCount(), 9);
    EXPECT_EQ(line.columnOf(1), 1);
    EXPECT_EQ(line.columnOf(2), 4);
    EXPECT_EQ(line.columnOf(5), 8);
    EXPECT_EQ(line.byteAtColumn(2), 1);   // inside the first tab, nearer its start
    EXPECT_EQ(line.byteAtColumn(3), 2);   // nearer its end
    EXPECT_EQ(line.byteAtColumn(8), 5);
    EXPECT_EQ(line.byteAtColumn(50), 7);
    EXPECT_EQ(line.byteAtColumn(-3), 0);

    const std::vector<DisplayLine::Segment> pieces = line.segments(0, 20);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1].column, 4);
    EXPECT_EQ(pieces[1].text, QStringLiteral("bc"));
    EXPECT_EQ(pieces[2].column, 8);
    EXPECT_EQ(pieces[2].text, QStringLiteral("\u00E9"));
    // Scrolled sideways, only the characters from the first column shown are drawn.
    const std::vector<DisplayLine::Segment> scrolled = line.segments(5, 2);
    ASSERT_EQ(scrolled.size(), 1u);
    EXPECT_EQ(scrolled[0].column, 5);
    EXPECT_EQ(scrolled[0].text, QStringLiteral("c"));
}

TEST(DisplayLine, WordMovesAndWordSelection)
{
    const DisplayLine line("foo  bar.baz \xC3\xA9t\xC3\xA9", 4);
    EXPECT_EQ(line.wordStartAfter(0), 5);
    EXPECT_EQ(line.wordStartAfter(5), 8);    // punctuation is a run of its own
    EXPECT_EQ(line.wordStartAfter(9), 13);
    EXPECT_EQ(line.wordStartAfter(13), line.byteLength());
    EXPECT_EQ(line.wordStartBefore(line.byteLength()), 13);
    EXPECT_EQ(line.wordStartBefore(13), 9);
    EXPECT_EQ(line.wordStartBefore(5), 0);
    EXPECT_EQ(line.wordAround(6), std::make_pair(5, 8));
    EXPECT_EQ(line.wordAround(8), std::make_pair(5, 8));   // just after a word: that word
    EXPECT_EQ(line.wordAround(14), std::make_pair(13, line.byteLength()));
    EXPECT_EQ(DisplayLine("", 4).wordAround(0), std::make_pair(0, 0));
}
