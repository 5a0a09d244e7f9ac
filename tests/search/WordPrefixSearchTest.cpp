/*
 * Checks WordPrefixSearch::findPrefix over a LineStore. It returns the position just past the next
 * occurrence of the prefix that begins a word, or nullopt when none follows. The prefix is matched
 * as literal, case-sensitive bytes.
 */
#include "editor/LineStore.h"
#include "search/WordPrefixSearch.h"

#include <gtest/gtest.h>

namespace tovan {
namespace {

TEST(WordPrefixSearchTest, FindsThePrefixOnlyAtWordStarts)
{
    LineStore lines;
    lines.assign("foo = 1;\nx.fooBar = afoo + $foo + _foo + foo2;");
    const WordPrefixSearch search;
    struct Case
    {
        TextPosition from;
        std::optional<TextPosition> end;
    };
    // Looking for a word start, afoo, $foo and _foo are all skipped, so from {1,5} the hit is foo2
    // at column 32, ending at 35. From {1,32} itself the expected result is nullopt.
    for (const Case &c : {Case{{0, 0}, TextPosition{0, 3}}, Case{{0, 1}, TextPosition{1, 5}},
                          Case{{1, 5}, TextPosition{1, 35}}, Case{{1, 32}, std::nullopt}}) {
        // Encodes the start as line*100+column so a failing case can be identified; for example,
        // {1,32} traces as 132.
        SCOPED_TRACE(c.from.line * 100 + c.from.character);
        EXPECT_EQ(search.findPrefix(lines, "foo", c.from), c.end);
    }
}

TEST(WordPrefixSearchTest, PrefixIsMatchedLiterallyAndWithCase)
{
    LineStore lines;
    lines.assign("aXb A.b a.b");
    const WordPrefixSearch search;
    // The dot is literal, so aXb does not match, and A.b fails on case. Only the last a.b matches,
    // ending at column 11, the line end.
    EXPECT_EQ(search.findPrefix(lines, "a.b", {0, 0}), (TextPosition{0, 11}));
    // An unbalanced parenthesis is no error here; the text simply does not occur.
    EXPECT_EQ(search.findPrefix(lines, "a(", {0, 0}), std::nullopt);
}

} // namespace
} // namespace tovan
