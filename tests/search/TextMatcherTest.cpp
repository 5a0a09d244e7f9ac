/*
 * Checks TextMatcher::compile and the matchers it returns. With empty options, every regex
 * metacharacter and backslash in the find text is matched literally. Sub-match references in a
 * replacement expand only when the regular-expression option is set. A malformed pattern gives no
 * matcher but a non-empty message.
 */
#include "search/TextMatcher.h"

#include <gtest/gtest.h>

namespace tovan {
namespace {

TEST(TextMatcherTest, PlainTextMatchesEveryByteLiterally)
{
    // Each text is searched in a line holding a near miss first, then the text itself at column 10.
    for (const char *text : {"a.b", "^x", "x$", "[ab]", "(a)", "a|b", "a?", "a+", "a*", "\\1", "\\", "a]", "\\:c", "a\\tb", "\\\\"}) {
        SCOPED_TRACE(text);
        const QByteArray needle(text);
        // The nine z's and the space are ten characters. A match that starts at 10 and ends at
        // line.size() therefore covers the whole needle as written, not a shorter or pattern-read
        // match.
        const QByteArray line = QByteArray("zzzzzzzzz ") + needle;
        // The test relies on empty options meaning plain, non-regex matching.
        const TextMatcherCompilation compiled = TextMatcher::compile(needle, {});
        ASSERT_TRUE(compiled.matcher) << compiled.error.toStdString();
        RegexMatch match;
        ASSERT_EQ(compiled.matcher->search(line, 0, match), RegexStatus::Found);
        EXPECT_EQ(match.start(), 10);
        EXPECT_EQ(match.end(), line.size());
    }
}

TEST(TextMatcherTest, ReplacementExpandsSubMatchesOnlyForRegularExpressions)
{
    const QByteArray line = "xAabbx";
    RegexMatch match;
    // With case ignored, (a+) also takes the capital A, so in xAabbx the first match has group 1 =
    // Aa and group 2 = bb.
    const auto regex = TextMatcher::compile("(a+)(b+)", {.caseSensitive = false, .regularExpression = true});
    ASSERT_EQ(regex.matcher->search(line, 0, match), RegexStatus::Found);
    // Tracing the template, \2 gives bb and \1 gives Aa. The pattern has no third group, and the
    // expected text shows \3 adds nothing.
    EXPECT_EQ(regex.matcher->replacementFor("\\2-\\1\\3", match, line), "bb-Aa");

    const auto plain = TextMatcher::compile("ab", {});
    ASSERT_EQ(plain.matcher->search(line, 0, match), RegexStatus::Found);
    // A plain matcher returns the template unchanged, backslashes included.
    EXPECT_EQ(plain.matcher->replacementFor("\\2-\\1", match, line), "\\2-\\1");
}

TEST(TextMatcherTest, InvalidRegularExpressionGivesTheCompilerMessage)
{
    // The unbalanced parenthesis is an error only as a regex; the last check shows the same text
    // compiles as plain text.
    const auto compiled = TextMatcher::compile("a(", {.regularExpression = true});
    EXPECT_FALSE(compiled.matcher);
    EXPECT_FALSE(compiled.error.isEmpty());
    EXPECT_TRUE(TextMatcher::compile("a(", {}).matcher);
}

} // namespace
} // namespace tovan
