/*
 * Drives EditorFind against a real editor and document: finding forward and back with wrapping,
 * whole-word, regular-expression and caseless matching, folds, and replacing one match or all of
 * them. The fixture's search() only loads a FindParameters. Each find, replace or replace-all call
 * then reads those parameters and reports through feedback, which records statuses, beeps and
 * read-only events. The document stores line ends as CR LF, as the expected texts show.
 */
#include "editor/EditControllerFixture.h"
#include "search/EditorFind.h"
#include "search/FindParameters.h"

#include <gmock/gmock.h>

namespace tovan::test {
namespace {

class EditorFindTest : public EditControllerTest
{
protected:
    // Leaves the direction and the replacement text as the parameters already hold them.
    void search(const QString &findWhat, FindOptions options = {})
    {
        parameters.setFindWhat(findWhat);
        parameters.setCaseSensitive(options.caseSensitive);
        parameters.setWholeWord(options.wholeWord);
        parameters.setRegularExpression(options.regularExpression);
    }
    TextRange selection() const { return editor.selection(); }
    void select(TextPosition start, TextPosition end) { editor.setSelection(start, end); }
    // Gives an empty string when no status has been reported.
    QString lastStatus() const { return feedback.statuses.isEmpty() ? QString() : feedback.statuses.last(); }

    FindParameters parameters;
    // Declared after parameters and built from the base fixture's editor and feedback.
    EditorFind find{editor, feedback};
};

// Compares both ends, so a caret and a selection never count as equal.
MATCHER_P2(IsRange, start, end, "")
{
    return arg.start == start && arg.end == end;
}

// Only the regular-expression flag is set; the other options keep their defaults.
constexpr FindOptions kRegex{.regularExpression = true};

TEST_F(EditorFindTest, FindNextOnTheLastMatchWrapsToTheFirst)
{
    setText("foo\nbar foo\nfoo");
    search("foo");
    select({2, 0}, {2, 3});
    EXPECT_TRUE(find.findNext(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 0}, TextPosition{0, 3}));
    // Wrapping reports one status and beeps once. The second find below stays inside the file and
    // adds neither.
    EXPECT_EQ(feedback.statuses, QStringList{"Passed end of file"});
    EXPECT_EQ(feedback.beeps, 1);

    EXPECT_TRUE(find.findNext(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{1, 4}, TextPosition{1, 7}));
    EXPECT_EQ(feedback.statuses.size(), 1);
}

TEST_F(EditorFindTest, TheOnlyMatchSelectedIsNoMatchInBothDirections)
{
    setText("one foo two");
    search("foo");
    select({0, 4}, {0, 7});
    // The search wraps around to the selected match itself, so the result is no match. The
    // selection is left where it was.
    EXPECT_FALSE(find.findNext(parameters));
    EXPECT_EQ(feedback.statuses, (QStringList{"Passed end of file", "No match found"}));
    EXPECT_FALSE(find.findPrevious(parameters));
    EXPECT_EQ(feedback.statuses.mid(2), (QStringList{"Passed begining of file", "No match found"}));
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 4}, TextPosition{0, 7}));
}

TEST_F(EditorFindTest, WrappingFindsADifferentMatchAtTheSelectionStart)
{
    setText("abc");
    search("abc");
    // A selection that is not a whole match lets the match starting at the same place count as the
    // next one.
    select({0, 0}, {0, 2}); // the user selected "ab" only
    EXPECT_TRUE(find.findNext(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 0}, TextPosition{0, 3}));
}

TEST_F(EditorFindTest, FindPreviousWalksBackAndWrapsToTheEnd)
{
    setText("foo foo\nfoo");
    search("foo");
    select({1, 0}, {1, 3});
    EXPECT_TRUE(find.findPrevious(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 4}, TextPosition{0, 7}));
    select({0, 0}, {0, 3});
    EXPECT_TRUE(find.findPrevious(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{1, 0}, TextPosition{1, 3}));
    EXPECT_EQ(feedback.statuses, QStringList{"Passed begining of file"});
}

TEST_F(EditorFindTest, WholeWordNeedsNoLetterOrDigitOnEitherSide)
{
    struct Case
    {
        const char *line;
        bool found;
    };
    for (const Case &c : {Case{"abc", false}, Case{"xab", false}, Case{"ab1", false}, Case{"ab_", true},
                          Case{"(ab)", true}, Case{"abc ab", true}}) {
        SCOPED_TRACE(c.line);
        setText(c.line);
        feedback.statuses.clear();
        // An underscore or a parenthesis counts as a word boundary; a letter or digit does not. In
        // "abc ab" the first "ab" is rejected and the second is found.
        search("ab", {.wholeWord = true});
        EXPECT_EQ(find.findNext(parameters), c.found);
    }
    setText("xab ab");
    // The "ab" at 1 in "xab" is rejected, so the one at 4 is selected.
    EXPECT_TRUE(find.findNext(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 4}, TextPosition{0, 6}));
}

TEST_F(EditorFindTest, WholeWordRegularExpressionFindsALaterWordOnTheSameLine)
{
    setText("abc ab");
    search("a[a-z]+", {.wholeWord = true, .regularExpression = true});
    // The caret sits inside "abc", so that word is passed over and "ab" at 4 is taken.
    select({0, 1}, {0, 1});
    EXPECT_TRUE(find.findNext(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 4}, TextPosition{0, 6}));
}

TEST_F(EditorFindTest, LineStartPatternFromTheMiddleOfALineGoesOnToTheNextLine)
{
    setText("foo foo\nfoo");
    search("^foo", kRegex);
    select({0, 2}, {0, 2});
    EXPECT_TRUE(find.findNext(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{1, 0}, TextPosition{1, 3}));
}

TEST_F(EditorFindTest, CaselessPlainTextMatchesMetacharactersLiterally)
{
    setText("aXb A.B");
    // Plain text treats "." literally, so "aXb" does not match. "A.B" at column 4 matches with
    // case ignored.
    search("a.b", {.caseSensitive = false});
    EXPECT_TRUE(find.findNext(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 4}, TextPosition{0, 7}));
}

TEST_F(EditorFindTest, EmptyMatchesMoveTheSelectionOn)
{
    setText("ab\nc");
    search("x*", kRegex);
    std::vector<TextPosition> visited;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(find.findNext(parameters));
        visited.push_back(editor.caret());
    }
    // Each empty match moves the caret on by one, the line end at (0,2) included. After (1,1) the
    // search wraps to (0,0).
    const std::vector<TextPosition> expected{{0, 1}, {0, 2}, {1, 0}, {1, 1}, {0, 0}};
    EXPECT_EQ(visited, expected);
}

TEST_F(EditorFindTest, InvalidPatternIsReportedWithTheCompilerMessage)
{
    setText("a(b");
    search("a(", kRegex);
    const QString error = parameters.matcher().error;
    ASSERT_FALSE(error.isEmpty());
    EXPECT_FALSE(find.findNext(parameters));
    EXPECT_FALSE(find.replaceNext(parameters));
    EXPECT_EQ(find.replaceAll(parameters), 0);
    // The compile error is reported once for each of the three calls, and the text is left
    // unchanged.
    EXPECT_EQ(feedback.statuses, (QStringList{error, error, error}));
    EXPECT_EQ(text(), "a(b");
}

TEST_F(EditorFindTest, MatchInsideFoldedCodeOpensTheFolds)
{
    // line 0 holds line 1, which holds line 2; both folds are closed.
    setText("class A {\n  void f() {\n    target();\n  }\n}", {{0, 0}, {0, 1}, {1, 1}, {1, -1}, {1, -1}});
    ASSERT_LT(doc.lines().rowOfIndexExact(2), 0);
    search("target");
    EXPECT_TRUE(find.findNext(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{2, 4}, TextPosition{2, 10}));
    EXPECT_GE(doc.lines().rowOfIndexExact(2), 0);
    EXPECT_TRUE(doc.lines().lineAt(0)->isExpanded());
    EXPECT_TRUE(doc.lines().lineAt(1)->isExpanded());
}

TEST_F(EditorFindTest, ReplaceNextSelectsFirstThenReplacesAndSelectsTheNext)
{
    setText("a1 a2\na3");
    search("a[0-9]", kRegex);
    parameters.setReplaceWith("<\\0>");
    // Nothing matching is selected yet, so this call only selects a1 and replaces nothing.
    EXPECT_TRUE(find.replaceNext(parameters));
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 0}, TextPosition{0, 2}));
    EXPECT_EQ(text(), "a1 a2\r\na3");
    EXPECT_TRUE(find.replaceNext(parameters));
    EXPECT_EQ(text(), "<a1> a2\r\na3");
    // \0 is the whole match. "<a1>" adds two characters, so a2 moves from 3–5 to 5–7.
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 5}, TextPosition{0, 7}));

    parameters.setSearchDown(false);
    EXPECT_TRUE(find.replaceNext(parameters));
    EXPECT_EQ(text(), "<a1> <a2>\r\na3");
    EXPECT_EQ(feedback.statuses, QStringList{});
    // Two replacements make two undo steps; selecting alone adds none.
    EXPECT_EQ(editor.history().undoCount(), 2);
}

TEST_F(EditorFindTest, ReplaceNextAtLineEndsAdvancesLineByLine)
{
    setText("a\nb\nc");
    search("$", kRegex);
    parameters.setReplaceWith(";");
    for (int i = 0; i < 5; ++i)
        find.replaceNext(parameters);
    // The fifth press found nothing after the last line end and wrapped to the first, now replaced.
    EXPECT_EQ(text(), "a;\r\nb;\r\nc;");
    EXPECT_EQ(feedback.statuses, QStringList{"Passed end of file"});
    // The wrapped match is the empty line end after "a;" at column 2. It is selected, not replaced
    // again.
    EXPECT_THAT(selection(), IsRange(TextPosition{0, 2}, TextPosition{0, 2}));
}

TEST_F(EditorFindTest, ReplaceAllFromTheStartVisitsEveryMatchOnce)
{
    struct Case
    {
        const char *text;
        const char *pattern;
        const char *replacement;
        bool regex;
        int count;
        const char *expected;
    };
    // Replacements are not searched again: "xx" from "x" counts 3. "x*" on "xxa" replaces "xx",
    // the empty match before "a" and the one at the end, giving "yyay". "^a" matches once, because
    // the next "a" no longer starts the line. "1\n2" splits lines.
    const Case cases[] = {
        {"x x\nx", "x", "xx", false, 3, "xx xx\r\nxx"},
        {"aabb", "(a+)(b+)", "\\2-\\1", true, 1, "bb-aa"},
        {"ab\n\ncd", "$", ";", true, 3, "ab;\r\n;\r\ncd;"},
        {"xxa", "x*", "y", true, 3, "yyay"},
        {"aaa", "^a", "", true, 1, "aa"},
        {"abab\nb", "b", "1\n2", false, 3, "a1\r\n2a1\r\n2\r\n1\r\n2"},
        {"A.b a.B", "a.b", "-", false, 2, "- -"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        setText(c.text);
        search(c.pattern, {.caseSensitive = false, .regularExpression = c.regex});
        parameters.setReplaceWith(c.replacement);
        EXPECT_EQ(find.replaceAll(parameters), c.count);
        EXPECT_EQ(text(), c.expected);
        EXPECT_EQ(lastStatus(), "Replace all completed");
    }
}

TEST_F(EditorFindTest, ReplaceAllFromTheMiddleWrapsAndStopsAtTheCaret)
{
    setText("aaaaa\naaa");
    search("aaa");
    parameters.setReplaceWith("X");
    select({0, 1}, {0, 1});
    // From the caret: "aaa" at 1 and on line 1; after wrapping, the match at 0 would run into text already replaced.
    EXPECT_EQ(find.replaceAll(parameters), 2);
    EXPECT_EQ(text(), "aXa\r\nX");

    setText("ab ab\nab");
    search("ab");
    parameters.setReplaceWith("ab ab");
    select({0, 3}, {0, 3});
    EXPECT_EQ(find.replaceAll(parameters), 3);
    EXPECT_EQ(text(), "ab ab ab ab\r\nab ab");
}

TEST_F(EditorFindTest, ReplaceAllIsOneUndoStep)
{
    setText("a b a\nb a");
    search("a");
    parameters.setReplaceWith("xyz");
    const DocumentSnapshot before = snapshot();
    ASSERT_EQ(find.replaceAll(parameters), 3);
    const DocumentSnapshot after = snapshot();
    EXPECT_EQ(editor.history().undoCount(), 1);
    // The whole replace-all makes one entry, labelled as a replace.
    EXPECT_EQ(undoLabel(), "&Undo Replace");
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(editor.redo());
    EXPECT_EQ(snapshot(), after);
}

TEST_F(EditorFindTest, ReadOnlyDocumentRefusesReplacing)
{
    setText("a a");
    doc.setReadOnly(true);
    search("a");
    parameters.setReplaceWith("b");
    select({0, 0}, {0, 1});
    EXPECT_FALSE(find.replaceNext(parameters));
    EXPECT_EQ(find.replaceAll(parameters), 0);
    // Each refused call raises one read-only event.
    EXPECT_EQ(feedback.readOnlyEvents, 2);
    EXPECT_EQ(text(), "a a");
}

} // namespace
} // namespace tovan::test
