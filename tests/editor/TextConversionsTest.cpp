/*
 * Tests for byte-level text conversions: replacing invalid control bytes, choosing the line-end
 * format from the first break, removing one final break, and turning spaces into tabs and back at
 * tab stops. The two local wrappers start from an empty buffer, so the result holds only the
 * converted line.
 */
#include "editor/TextConversions.h"

#include <gtest/gtest.h>

using namespace tovan;
using namespace tovan::TextConversions;

namespace {

QByteArray spacesAsTabs(QByteArrayView line, int tabSize, bool entireLine)
{
    QByteArray out;
    appendSpacesAsTabs(out, line, tabSize, entireLine);
    return out;
}

QByteArray tabsAsSpaces(QByteArrayView line, int tabSize, bool entireLine)
{
    QByteArray out;
    appendTabsAsSpaces(out, line, tabSize, entireLine);
    return out;
}

} // namespace

TEST(TextConversions, ReplacesEveryInvalidCharacterNotOnlyTheFirstHundred)
{
    QByteArray text(150, '\x01');
    text.append("ok\t\n\v\f\r");
    // All 150 \x01 bytes are replaced and counted, while tab, LF, VT, FF and CR stay as they are.
    EXPECT_EQ(replaceInvalidCharacters(text, true, '$'), 150);
    EXPECT_EQ(text, QByteArray(150, '$') + "ok\t\n\v\f\r");
}

TEST(TextConversions, WithoutTheCheckOnlyNulsAreReplaced)
{
    // The explicit length keeps the first three bytes; append('\0') then adds a real NUL. Without
    // the check only that NUL is replaced, so the count is 1 and \x01 and \x1f survive.
    QByteArray text("a\x01" "b", 3);
    text.append('\0').append("c\x1f");
    EXPECT_EQ(replaceInvalidCharacters(text, false, '$'), 1);
    EXPECT_EQ(text, QByteArray("a\x01" "b$c\x1f"));
}

TEST(TextConversions, CheckFindsBadBytesInsideLongCleanBlocks)
{
    // Bad bytes at the edges of the 64-byte blocks and in the tail after the last whole block.
    QByteArray text(200, 'x');
    // Odd positions (63, 127, 199) get 0x1b and even ones (0, 64) get NUL, so both byte kinds are
    // tested on each side of a 64-byte boundary and in the tail after byte 192.
    for (int at : {0, 63, 64, 127, 199})
        text[at] = char(at % 2 ? 0x1b : 0x00);
    EXPECT_EQ(replaceInvalidCharacters(text, true, '#'), 5);
    EXPECT_EQ(text.count('#'), 5);
    EXPECT_EQ(text[199], '#');
}

TEST(TextConversions, FirstBreakDecidesTheLineEndFormat)
{
    // Only the first break counts: "a\r\nb\nc" is Windows despite its later \n, and in "a\rb\r\n"
    // the first \r has no \n after it, so the text is Macintosh.
    const struct { QByteArray text; LineEndFormat format; } cases[] = {
        {"a\r\nb\nc", LineEndFormat::Windows},
        {"a\nb\r\n", LineEndFormat::Unix},
        {"a\rb\r\n", LineEndFormat::Macintosh},
        {"abc", LineEndFormat::Unix},   // no break at all: the platform's format
        {"", LineEndFormat::Unix},
        {"a\r", LineEndFormat::Macintosh},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detectLineEndFormat(c.text), c.format) << c.text.toStdString();
}

TEST(TextConversions, OneFinalBreakIsRemovedAsSplittingPairsThem)
{
    // A final \n\r is removed as one pair ("a\n\r" becomes "a"), while "a\r\r\n" loses only its
    // \r\n and "a\r\n\r" loses only its lone \r.
    const struct { QByteArray text; QByteArray stripped; } cases[] = {
        {"a\r\n", "a"},       {"a\n", "a"},        {"a\r", "a"},       {"a\n\n", "a\n"},
        {"a\r\n\r\n", "a\r\n"}, {"a\r\n\r", "a\r\n"}, {"a\n\r", "a"},     {"a", "a"},
        {"", ""},             {"\r\n", ""},        {"a\r\r\n", "a\r"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutFinalLineBreak(c.text).toByteArray(), c.stripped) << c.text.toStdString();
}

TEST(TextConversions, SpacesBecomeTabsAtTabStops)
{
    // Without entireLine only leading blanks change. A tab replaces only spaces that fill a whole
    // stop: in "x   y       z" the spaces at columns 5 to 7 stay, and columns 8 to 11 become one
    // tab.
    const struct { QByteArray line; int tabSize; bool entireLine; QByteArray converted; } cases[] = {
        {"        x", 4, false, "\t\tx"},
        {"  x  y", 4, false, "  x  y"},
        {"      x", 4, false, "\t  x"},
        // An existing tab moves to the next tab stop, so the spaces after it start at one.
        {" \t    x", 4, false, " \t\tx"},
        {"\t    x", 4, false, "\t\tx"},
        {"x   y       z", 4, true, "x   y   \tz"},
        {"x       y", 4, false, "x       y"},
        {"    ", 2, false, "\t\t"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(spacesAsTabs(c.line, c.tabSize, c.entireLine), c.converted) << c.line.toStdString();
}

TEST(TextConversions, TabsBecomeSpacesUpToTheNextTabStop)
{
    // " \tx" gives four spaces because the space takes column 0 and the tab fills columns 1 to 3.
    // A tab after text changes only when entireLine is set.
    const struct { QByteArray line; int tabSize; bool entireLine; QByteArray converted; } cases[] = {
        {"\tx", 2, false, "  x"},
        {" \tx", 4, false, "    x"},
        {"x\ty", 4, false, "x\ty"},
        {"x\ty", 4, true, "x   y"},
        // A two-byte character is one column.
        {"\xc3\xa9\ty", 4, true, "\xc3\xa9   y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tabsAsSpaces(c.line, c.tabSize, c.entireLine), c.converted) << c.line.toStdString();
}
