/*
 * Checks the Java lexer by turning each token into its kind letter and text and comparing whole
 * strings. A wrong split, a wrong kind or an extra token therefore all show as one mismatch.
 * Further tests check line and column numbers across every kind of line break, keeping a 300-byte
 * token whole, and that a refused keep-going callback ends the token stream for good.
 */
#include "java/JavaLexer.h"
#include "java/JavaLineSource.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tovan::test {
namespace {

// Tokens as "kind:text", kind I(dentifier), K(eyword), L(iteral), O(perator).
QString lex(QByteArrayView text)
{
    JavaTextLines lines(text);
    JavaLexer lexer(lines);
    QStringList tokens;
    for (JavaToken token = lexer.next(); token.kind != JavaTokenKind::End; token = lexer.next()) {
        // The letter is picked by the kind's numeric value, so this string must follow the order
        // of JavaTokenKind with End first. End itself never reaches this line.
        const char kind = "EIKLO"[int(token.kind)];
        tokens << QStringLiteral("%1:%2").arg(QChar::fromLatin1(kind), QString::fromLatin1(token.view()));
    }
    return tokens.join(u' ');
}

struct LexCase
{
    const char *name;
    QByteArray text;
    const char *tokens;
};

TEST(JavaLexerTest, SplitsTextIntoTokens)
{
    // A hex literal without a p exponent stops before a plus sign, while the hex float takes p-3d
    // and stops at the next plus. Closing angle brackets come out one at a time, contextual words
    // lex as identifiers, and comments and control characters outside literals produce no token.
    const LexCase cases[] = {
        {"hex long", "0x1FL", "L:0x1FL"},
        {"decimal with exponent", ".5e-3f", "L:.5e-3f"},
        {"binary with underscores", "0b1010_1010L", "L:0b1010_1010L"},
        {"hex float", "0x1.8p-3d+1", "L:0x1.8p-3d O:+ L:1"},
        {"hex without exponent stops at sign", "0x1E+1", "L:0x1E O:+ L:1"},
        {"member of an array element", "a[0].length", "I:a O:[ L:0 O:] O:. I:length"},
        {"escaped quote in a string", R"(s = "a\"b" + c)", R"(I:s O:= L:"a\"b" O:+ I:c)"},
        {"character literals", R"('\'' '\\' 'x')", R"(L:'\'' L:'\\' L:'x')"},
        {"unterminated string ends at the line", "\"abc\nx", "L:\"abc I:x"},
        {"arrow, method reference, varargs", "x -> a::b(String... s)",
         "I:x O:-> I:a O::: I:b O:( I:String O:... I:s O:)"},
        {"closing type arguments are single", "Map<K,List<V>>= >>>", "I:Map O:< I:K O:, I:List O:< I:V O:> O:> O:= O:> O:> O:>"},
        {"compound operators", "a += b && c || d == e <<= 2", "I:a O:+= I:b O:&& I:c O:|| I:d O:== I:e O:<<= L:2"},
        {"keywords, literals and contextual names",
         "enum assert strictfp var record yield sealed when module byvalue threadsafe true null",
         "K:enum K:assert K:strictfp I:var I:record I:yield I:sealed I:when I:module I:byvalue I:threadsafe L:true "
         "L:null"},
        {"unicode escapes in a name", R"(\u0041b c\uu00e9)", R"(I:\u0041b I:c\uu00e9)"},
        {"a lone backslash is an operator", R"(\ x)", R"(O:\ I:x)"},
        {"bytes above 127 are name characters", "caf\xC3\xA9 = 1", "I:caf\xC3\xA9 O:= L:1"},
        {"comments", "a // b\n/* c\n d */ e", "I:a I:e"},
        {"control characters separate tokens", QByteArrayLiteral("a\x01" "b\x00" "c\x1A d"), "I:a I:b I:c I:d"},
        {"control characters stay inside literals", "\"a\x01" "b\" c", "L:\"a\x01" "b\" I:c"},
        {"byte-order mark", "\xEF\xBB\xBFpackage a;", "K:package I:a O:;"},
        {"text block", "s = \"\"\"\n  a \\\"\"\" \" b\n  \"\"\"; t", "I:s O:= L:\"\"\" O:; I:t"},
        {"non-sealed is three tokens", "non-sealed", "I:non O:- I:sealed"},
    };
    for (const LexCase &c : cases)
        EXPECT_EQ(lex(c.text), QString::fromLatin1(c.tokens)) << c.name;
}

TEST(JavaLexerTest, CountsLinesOfEveryBreakKindAndKeepsLongTokens)
{
    JavaTextLines lines("a /* x\r\ny */ b\rc\n\n  d " + QByteArray(300, 'z'));
    JavaLexer lexer(lines);
    const int expectedLines[] = {1, 2, 3, 5, 5};
    const int expectedColumns[] = {0, 5, 0, 2, 4};
    for (int i = 0; i < 5; ++i) {
        const JavaToken token = lexer.next();
        EXPECT_EQ(token.position.line, expectedLines[i]) << i;
        EXPECT_EQ(token.position.column, expectedColumns[i]) << i;
        if (i == 4) {
            EXPECT_EQ(token.length, 300);
        }
    }
    EXPECT_EQ(lexer.next().kind, JavaTokenKind::End);
}

TEST(JavaLexerTest, StopsWhenAskedAndStaysStopped)
{
    JavaTextLines lines("a b c d");
    JavaLexer lexer(lines);
    int asked = 0;
    // The callback answers true only for its first two calls. So the third read gives End and
    // leaves the lexer stopped, and a later read stays at End although c and d were never
    // returned.
    lexer.setKeepGoing([&] { return ++asked <= 2; });
    EXPECT_EQ(lexer.next().kind, JavaTokenKind::Identifier);
    EXPECT_EQ(lexer.next().kind, JavaTokenKind::Identifier);
    EXPECT_EQ(lexer.next().kind, JavaTokenKind::End);
    EXPECT_TRUE(lexer.stopped());
    EXPECT_EQ(lexer.next().kind, JavaTokenKind::End);
}

} // namespace
} // namespace tovan::test
