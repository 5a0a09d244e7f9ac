/*
 * Exercises RegexProgram, a byte-oriented engine whose compile returns either a program or an
 * error message, and whose searches report Found, NotFound or TooComplex together with a
 * RegexMatch of byte offsets. The tests cover compile errors and size limits, leftmost-first
 * forward search with last-iteration sub-matches, anchors bound to the real ends of the line, the
 * pre-pass for \t, macros and case, one-column and backward searches, whole-word mode, replacement
 * expansion, step and memory budgets, and concurrent use of one program. The last test compares
 * results with QRegularExpression on random ASCII lines.
 */
#include "search/RegexProgram.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>
#include <thread>

using namespace tovan;

namespace {

// On a compile error it records a failure and returns the program for the empty pattern, so the
// test goes on instead of dereferencing an empty optional.
RegexProgram compiled(QByteArrayView pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive,
                      const RegexMacros &macros = {})
{
    RegexCompilation compilation = RegexProgram::compile(pattern, cs, macros);
    if (!compilation.program)
        ADD_FAILURE() << "pattern " << pattern.toByteArray().constData() << ": " << compilation.error.toStdString();
    return compilation.program ? *compilation.program : *RegexProgram::compile("", cs).program;
}

// "start-end" for the whole match, then " n:start-end" or " n:-" for each group of the pattern; "none" for no match.
std::string describe(const RegexProgram &program, RegexStatus status, const RegexMatch &match)
{
    // For example, "(a+)(b+)" on "xaabbb" prints "1-6 1:1-3 2:3-6"; slot 0 is the whole match, so
    // groups start at slot 1.
    if (status == RegexStatus::TooComplex)
        return "too complex";
    if (status == RegexStatus::NotFound)
        return "none";
    std::string text = std::to_string(match.start()) + "-" + std::to_string(match.end());
    for (int slot = 1; slot <= program.groupCount(); ++slot) {
        text += " " + std::to_string(slot) + ":";
        text += match.hasSlot(slot) ? std::to_string(match.start(slot)) + "-" + std::to_string(match.end(slot)) : "-";
    }
    return text;
}

std::string searchFrom(const RegexProgram &program, QByteArrayView line, qsizetype from,
                       const RegexSearchOptions &options = {})
{
    RegexMatch match;
    const RegexStatus status = program.search(line, from, match, options);
    return describe(program, status, match);
}

} // namespace

// Limits show in the pairs: ten groups fail while nine pass in the next test, and 32756 bytes of
// "a" fail while 32755 pass.
TEST(RegexCompile, ReportsEachErrorWithItsMessage)
{
    struct Case
    {
        QByteArray pattern;
        const char *message;
    };
    const Case cases[] = {
        {QByteArray(), "NULL argument"},
        {"((((((((((a))))))))))", "too many ()"},
        {"(a", "unmatched ()"},
        {"a(b|c", "unmatched ()"},
        {"a)", "junk on end"},
        {"(a*)*", "*+ operand could be empty"},
        {"()+", "*+ operand could be empty"},
        {"(a|)*", "*+ operand could be empty"},
        {"^*", "*+ operand could be empty"},
        {"a**", "nested *?+"},
        {"a?+", "nested *?+"},
        {"(ab)+*", "nested *?+"},
        {"*a", "?+* follows nothing"},
        {"a|+b", "?+* follows nothing"},
        {"(?a)", "?+* follows nothing"},
        {"[z-a]", "invalid [] range"},
        {"[a-z-0]", "invalid [] range"},
        {"[abc", "unmatched []"},
        {"[]", "unmatched []"},
        {"abc\\", "trailing \\"},
        {"a\\\\\\", "trailing \\"},
        // The first error met from the left wins, whatever follows it.
        {"(a**", "nested *?+"},
        {QByteArray(32756, 'a'), "regexp too big"},
        {"[\x01-\x7f]" + QByteArray(32700, 'b'), "regexp too big"}, // a range counts each of its bytes
    };
    // Each case must fail with no program and exactly that message.
    for (const Case &c : cases) {
        const RegexCompilation compilation = RegexProgram::compile(c.pattern, Qt::CaseSensitive);
        EXPECT_FALSE(compilation.program.has_value()) << c.pattern.left(40).constData();
        EXPECT_EQ(compilation.error, QString::fromLatin1(c.message)) << c.pattern.left(40).constData();
    }
}

// Quirks accepted here: "]" first in a bracket and "-" at either end of a bracket are literals,
// "$?" may be repeated, and a trailing "\:" is allowed.
TEST(RegexCompile, AcceptsTheLimitsAndQuirksOfTheSyntax)
{
    const QByteArray accepted[] = {
        "(((((((((a)))))))))", // nine groups
        QByteArray(32755, 'a'),
        "", "a?b?", "(a?)?", "[]a]", "[a-]", "[-a]", "[a-a]", "a\\:", "$?", "(^a|b$)",
    };
    for (const QByteArray &pattern : accepted) {
        const RegexCompilation compilation = RegexProgram::compile(pattern, Qt::CaseSensitive);
        EXPECT_TRUE(compilation.program.has_value()) << pattern.left(40).constData() << ": "
                                                    << compilation.error.toStdString();
    }
    // Groups are counted by their opening parentheses, nested ones included.
    EXPECT_EQ(RegexProgram::compile("(a)(b(c))", Qt::CaseSensitive).program->groupCount(), 3);
}

// Alternatives are tried in order and the first that lets the whole pattern match wins, so
// "ab|abcd" gives 0-2, not the longest match. Repeats are greedy but give back bytes ("a*ab" on
// "aaab" is 0-4), and a repeated group keeps its last iteration ("(a|b)*c" on "abac" leaves
// 1:2-3). A group outside the chosen path prints "-".
TEST(RegexSearch, FindsLeftmostFirstMatchesAndSubMatches)
{
    struct Case
    {
        const char *pattern;
        QByteArray line;
        qsizetype from;
        const char *expected;
    };
    const Case cases[] = {
        {"abc", "xxabcxxabc", 0, "2-5"},
        {"abc", "xxabcxxabc", 3, "7-10"},
        {"abc", "xxabxx", 0, "none"},
        {"a.c", "abcaxc", 1, "3-6"},
        {"a\\.c", "abca.c", 0, "3-6"},
        {"[]a]+", "x]a]y", 0, "1-4"},
        {"[a-]+", "x-a-y", 0, "1-4"},
        {"[^a-c]", "abcd", 0, "3-4"},
        {"[a-cx-z]+", "__byq", 0, "2-4"},
        {"ab|abcd", "abcd", 0, "0-2"},
        {"abcd|ab", "abcd", 0, "0-4"},
        {"a*ab", "aaab", 0, "0-4"},
        {"[a-z]*x", "abxcdxef", 0, "0-6"},
        {"(a+)(b+)", "xaabbb", 0, "1-6 1:1-3 2:3-6"},
        {"(a|b)*c", "abac", 0, "0-4 1:2-3"},
        {"(ab)*c", "ababc", 0, "0-5 1:2-4"},
        {"(ab)+", "xababy", 0, "1-5 1:3-5"},
        {"(a)|b", "b", 0, "0-1 1:-"},
        {"(a)b|ac", "ac", 0, "0-2 1:-"},
        {"(a|ab)(c|bcd)(d*)", "abcd", 0, "0-4 1:0-1 2:1-4 3:4-4"},
        {"colou?r", "color colour", 1, "6-12"},
        {"x*", "bbb", 0, "0-0"},
        {"x*", "bbb", 3, "3-3"},
        {"", "abc", 2, "2-2"},
        {"abc", "abc", 4, "none"},
        {"a.b", QByteArray("a\0b", 3), 0, "0-3"},
        {"\\(", "f(x)", 0, "1-2"},
        {"(.*)x", "abxcx", 1, "1-5 1:1-4"},
        {".*b", "aab", 1, "1-3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(searchFrom(compiled(c.pattern), c.line, c.from), c.expected)
            << c.pattern << " on " << c.line.constData() << " from " << c.from;
}

// ^ holds only at column 0 and $ only at the line's end, whatever the start column. Hence "a(^b)?"
// matches 0-1 with its group unset.
TEST(RegexSearch, AnchorsHoldOnlyAtTheEndsOfTheLine)
{
    struct Case
    {
        const char *pattern;
        const char *line;
        qsizetype from;
        const char *expected;
    };
    const Case cases[] = {
        {"^a", "aa", 0, "0-1"},
        {"^b", "abc", 1, "none"}, // a search from column 1 does not turn column 1 into a line start
        {"x|^b", "abc", 1, "none"},
        {"(^b)", "abc", 1, "none 1:-"},
        {"b|^a", "ab", 0, "0-1"},
        {"b|^a", "ab", 1, "1-2"},
        {"a(^b)?", "ab", 0, "0-1 1:-"},
        {"c$", "abcc", 0, "3-4"},
        {"a$", "ab", 0, "none"},
        {"$", "ab", 0, "2-2"},
        {"^$", "", 0, "0-0"},
        {"^$", "a", 0, "none"},
        {"(a|$)", "ba", 2, "2-2 1:2-2"},
    };
    for (const Case &c : cases) {
        const RegexProgram program = compiled(c.pattern);
        std::string expected = c.expected;
        // describe prints just "none" for no match, so the group part of cases such as "none 1:-"
        // is dropped before comparing.
        if (expected.starts_with("none"))
            expected = "none";
        EXPECT_EQ(searchFrom(program, c.line, c.from), expected) << c.pattern << " on " << c.line;
    }
}

// \t becomes a tab only in lower case: case-sensitive "\T" is an escaped T, so it skips "t" and
// the tab. Caseless folding covers ASCII letters inside ranges and negated sets, not the bytes of
// É and é. Without whole-word, "Int" first matches inside "INTEGER".
TEST(RegexSearch, PrePassRewritesTabsMacrosAndCase)
{
    struct Case
    {
        const char *pattern;
        Qt::CaseSensitivity cs;
        const char *line;
        const char *expected;
    };
    const Case cases[] = {
        {"a\\tb", Qt::CaseSensitive, "xa\tb", "1-4"},
        {"\\\\t", Qt::CaseSensitive, "\\t\t", "2-3"}, // a backslash before "\t" escapes the tab
        {"a\\:xb", Qt::CaseSensitive, "ab", "0-2"},    // an unknown macro vanishes
        {"a\\:", Qt::CaseSensitive, "aa:", "1-3"},     // a trailing "\:" stays an escaped colon
        {"ABC", Qt::CaseInsensitive, "xaBcx", "1-4"},
        {"abc", Qt::CaseInsensitive, "XABCX", "1-4"},
        {"ABC", Qt::CaseSensitive, "abcABC", "3-6"},
        {"\\T", Qt::CaseInsensitive, "xT", "1-2"},
        {"\\T", Qt::CaseSensitive, "t\tT", "2-3"},
        {"[A-C]+", Qt::CaseInsensitive, "xbBcz", "1-4"},
        {"[^a]", Qt::CaseInsensitive, "Ab", "1-2"},
        {"x[a-z]*y", Qt::CaseInsensitive, "XabCY", "0-5"},
        {"Int", Qt::CaseInsensitive, "the INTEGER value of an int", "4-7"},
        {"\xC3\x89t\xC3\xA9", Qt::CaseInsensitive, "\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\xA9", "6-11"}, // only ASCII folds
    };
    for (const Case &c : cases)
        EXPECT_EQ(searchFrom(compiled(c.pattern, c.cs), c.line, 0), c.expected) << c.pattern << " on " << c.line;

    // The macro d expands to "[0-9]" before the + applies, giving a[0-9]+b, which skips "ab" and
    // matches "a42b" at 3-7.
    const RegexMacros macros{{'d', "[0-9]"}};
    EXPECT_EQ(searchFrom(compiled("a\\:d+b", Qt::CaseSensitive, macros), "ab a42b", 0), "3-7");
}

// matchAt does not scan ahead: "b+" fails at column 0, a column past the end (5 on a 4-byte line)
// is not found, ^ holds only at 0, and $ matches at column 2, the line's end.
TEST(RegexSearch, MatchAtTriesOneColumnOnly)
{
    RegexMatch match;
    const RegexProgram b = compiled("b+");
    EXPECT_EQ(b.matchAt("abbc", 1, match), RegexStatus::Found);
    EXPECT_EQ(match.end(), 3);
    EXPECT_EQ(b.matchAt("abbc", 0, match), RegexStatus::NotFound);
    EXPECT_EQ(b.matchAt("abbc", 5, match), RegexStatus::NotFound);
    const RegexProgram anchored = compiled("^a");
    EXPECT_EQ(anchored.matchAt("aa", 0, match), RegexStatus::Found);
    EXPECT_EQ(anchored.matchAt("aa", 1, match), RegexStatus::NotFound);
    EXPECT_EQ(compiled("$").matchAt("ab", 2, match), RegexStatus::Found);
}

// The match must start strictly before the given column: "$" on "ab" is found before 3 but not
// before 2. A column past the end, such as 100, acts like the end of the line.
TEST(RegexSearch, BackwardFindsTheLastStartBeforeTheColumn)
{
    struct Case
    {
        const char *pattern;
        const char *line;
        qsizetype before;
        const char *expected;
    };
    const Case cases[] = {
        {"a", "aXaXa", 4, "2-3"},
        {"a", "aXaXa", 5, "4-5"},
        {"a", "aXaXa", 1, "0-1"},
        {"a", "aXaXa", 0, "none"},
        {"a+", "aaa", 3, "2-3"},
        {"a+", "aaa", 100, "2-3"},
        {"$", "ab", 3, "2-2"},
        {"$", "ab", 2, "none"},
        {"^a", "aaa", 3, "0-1"},
        {"(b)c", "bcbc", 4, "2-4 1:2-3"},
        {"zz", "abc", 4, "none"},
    };
    for (const Case &c : cases) {
        const RegexProgram program = compiled(c.pattern);
        RegexMatch match;
        const RegexStatus status = program.searchBackward(c.line, c.before, match);
        EXPECT_EQ(describe(program, status, match), c.expected) << c.pattern << " on " << c.line;
    }
}

// A match whose neighbours are letters or digits is rejected and the search goes on along the
// line; "x" in "xx" never stands alone, so it ends in none.
TEST(RegexSearch, WholeWordGoesOnWithinTheLine)
{
    struct Case
    {
        const char *pattern;
        QByteArray line;
        const char *expected;
    };
    const Case cases[] = {
        {"ab", "abc xab ab_ ab", "8-10"}, // "_" is neither letter nor digit
        {"ab", "abc ab", "4-6"},
        {"ab|abc", "abc", "0-3"},         // a shorter alternative that ends inside a word gives way
        {"a[a-z]*", "xa aa", "3-5"},
        {"[a-z]+x", "abxy ax", "5-7"},
        {"caf", "caf\xC3\xA9 caf", "6-9"}, // bytes of non-ASCII letters belong to words
        {"x", "xx", "none"},
    };
    const RegexSearchOptions wholeWord{.wholeWord = true};
    for (const Case &c : cases)
        EXPECT_EQ(searchFrom(compiled(c.pattern), c.line, 0, wholeWord), c.expected)
            << c.pattern << " on " << c.line.constData();

    RegexMatch match;
    // Searching backward from past the end skips "ab" inside "abc" and returns the one at 0.
    EXPECT_EQ(compiled("ab").searchBackward("ab abc", 7, match, wholeWord), RegexStatus::Found);
    EXPECT_EQ(match.start(), 0);
}

namespace {

// Replaces every match of a line the way replace-all walks it.
QByteArray replaceAll(const RegexProgram &program, const QByteArray &line, const QByteArray &replacement)
{
    QByteArray result;
    qsizetype copied = 0;
    RegexMatch match;
    for (qsizetype column = 0; program.search(line, column, match) == RegexStatus::Found;
         column = match.nextSearchColumn()) {
        result += line.mid(copied, match.start() - copied) + match.expandReplacement(replacement, line);
        copied = match.end();
    }
    return result + line.mid(copied);
}

} // namespace

TEST(RegexReplace, WalksPastEmptyMatchesAndExpandsSubMatches)
{
    EXPECT_EQ(replaceAll(compiled("x*"), "axb", "-"), "-a--b-");
    EXPECT_EQ(replaceAll(compiled("^a"), "aaa", "-"), "-aa");
    EXPECT_EQ(replaceAll(compiled("$"), "ab", "!"), "ab!");
    EXPECT_EQ(replaceAll(compiled(""), "", "e"), "e");
    EXPECT_EQ(replaceAll(compiled("(a+)(b+)"), "aabb ab", "\\2-\\1"), "bb-aa b-a");
    // \0 is the whole match and an unset or absent group (\1 when "b" matched, \9 here) gives
    // nothing, while unknown escapes such as \x and \> are copied as they are.
    EXPECT_EQ(replaceAll(compiled("(a)|b"), "ab", "<\\0\\1\\9\\x\\>"), "<aa\\x\\><b\\x\\>");
    // Sub-matches come from the line as given, so a caseless match keeps the line's case.
    EXPECT_EQ(replaceAll(compiled("(A+)", Qt::CaseInsensitive), "xaAx", "[\\1]"), "x[aA]x");
}

// "(a|aa)*b" has exponentially many ways to split 60 "a"s before failing at "c", so the search
// gives up with TooComplex, and backward does the same under a 1,000,000-step budget. With the "b"
// directly after the "a"s it matches 0-61 quickly.
TEST(RegexBudget, GivesUpOnRunawayBacktracking)
{
    const RegexProgram runaway = compiled("(a|aa)*b");
    const QByteArray line = QByteArray(60, 'a') + "cb";
    RegexMatch match;
    EXPECT_EQ(runaway.search(line, 0, match), RegexStatus::TooComplex);
    EXPECT_EQ(runaway.searchBackward("b" + line.chopped(1), line.size(), match, {.stepBudget = 1'000'000}),
              RegexStatus::TooComplex);
    EXPECT_EQ(runaway.search(QByteArray(60, 'a') + "b", 0, match), RegexStatus::Found);
    EXPECT_EQ(match.end(), 61);

    const RegexProgram simple = compiled("b");
    // A budget of 0 fails even a trivial pattern, while 10 steps are enough to find "b" in "aaab".
    EXPECT_EQ(simple.search("aaab", 0, match, {.stepBudget = 0}), RegexStatus::TooComplex);
    EXPECT_EQ(simple.search("aaab", 0, match, {.stepBudget = 10}), RegexStatus::Found);
    EXPECT_FALSE(RegexProgram::tooComplexMessage().isEmpty());
}

TEST(RegexBudget, LongLinesNeedNoRecursion)
{
    // 200,001 bytes; (ab)* iterates 100,000 times, and the last iteration of group 1 starts 3
    // bytes before the end.
    const QByteArray line = QByteArray("ab").repeated(100'000) + "c";
    RegexMatch match;
    ASSERT_EQ(compiled("(ab)*c").search(line, 0, match), RegexStatus::Found);
    EXPECT_EQ(match.end(), line.size());
    EXPECT_EQ(match.start(1), line.size() - 3);
    ASSERT_EQ(compiled("(a|b)+$").search(line.chopped(1), 0, match), RegexStatus::Found);
    EXPECT_EQ(match.end(), line.size() - 1);
    // Few steps per byte but a frame for each: the memory cap ends the search, not the step count.
    EXPECT_EQ(compiled("(ab)*c").search(line, 0, match, {.stepBudget = 2'000'000}), RegexStatus::TooComplex);
}

// Four threads search the same const program 50 times over 200 lines against answers computed
// single-threaded. Each thread writes only its own mismatch slot, so the counters need no lock.
TEST(RegexThreads, OneProgramServesSeveralThreadsAtOnce)
{
    const RegexProgram program = compiled("([a-z]+)([0-9]+)(x|y)?");
    std::vector<QByteArray> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(QByteArray("  ") + QByteArray(i % 7 + 1, char('a' + i % 26)) + QByteArray::number(i)
                        + (i % 3 ? "x" : ""));
    std::vector<std::string> expected;
    for (const QByteArray &line : lines)
        expected.push_back(searchFrom(program, line, 0));

    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round)
                for (size_t i = 0; i < lines.size(); ++i)
                    if (searchFrom(program, lines[i], 0) != expected[i])
                        ++mismatches[size_t(t)];
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// Where the two dialects agree (ASCII text, no escapes that differ), the matches of QRegularExpression are the
// expected ones: same leftmost-first choice, same greedy repeats, same last-iteration sub-matches.
TEST(RegexOracle, AgreesWithQRegularExpression)
{
    // Only syntax read the same way by both engines: no escapes, ASCII only.
    const char *patterns[] = {
        "a|ab", "ab|a", "(a|ab)(c|bcd)(d*)", "[a-c]+x?", "(ab|a)*c", "^a.*b$", "a(b|c)*d", "x*", "(a*b)+",
        "[^ab]+", ".+a", "(a|b)(c|d)?", "b*a", "(a)|(b)|(c)", "a?b?c?d", "((a)|b)+", "^(a|b)*$", "(x|$)",
        "[ab][cd]", "ab*c", "[ab]c*d", "(a)b*c", "a[^x]*b", "(a.)*d", "b|^a", "c$|b", ".*c", "(.*)(b+)", "(ba|a)+c", "d[abc]+d",
    };
    // A fixed seed makes the random lines the same on every run.
    std::mt19937 random(20261213);
    std::vector<QByteArray> lines{"", "a", "ab", "abcd", "aabbccdd", "dcba"};
    const char alphabet[] = "abcdx ";
    for (int i = 0; i < 300; ++i) {
        QByteArray line;
        const int length = int(random() % 14);
        for (int j = 0; j < length; ++j)
            line += alphabet[random() % 6];
        lines.push_back(line);
    }

    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (const char *pattern : patterns) {
            const RegexProgram program = compiled(pattern, cs);
            const QRegularExpression oracle(QString::fromLatin1(pattern),
                                            cs == Qt::CaseSensitive ? QRegularExpression::NoPatternOption
                                                                    : QRegularExpression::CaseInsensitiveOption);
            ASSERT_TRUE(oracle.isValid()) << pattern;
            for (const QByteArray &plain : lines) {
                // Caseless runs use upper-cased lines, so folding is actually exercised.
                const QByteArray line = cs == Qt::CaseSensitive ? plain : plain.toUpper();
                for (qsizetype from : {qsizetype(0), line.size() / 2}) {
                    const QRegularExpressionMatch expected = oracle.match(QString::fromLatin1(line), from);
                    RegexMatch match;
                    const RegexStatus status = program.search(line, from, match);
                    ASSERT_EQ(status == RegexStatus::Found, expected.hasMatch())
                        << pattern << " on '" << line.constData() << "' from " << from;
                    if (!expected.hasMatch())
                        continue;
                    // Every slot must agree, including unset groups, for which QRegularExpression
                    // reports -1 as both start and end.
                    for (int slot = 0; slot <= program.groupCount(); ++slot) {
                        EXPECT_EQ(match.start(slot), expected.capturedStart(slot))
                            << pattern << " on '" << line.constData() << "' slot " << slot;
                        EXPECT_EQ(match.end(slot), expected.capturedEnd(slot))
                            << pattern << " on '" << line.constData() << "' slot " << slot;
                    }
                }
            }
        }
}
