/*
 * Drives EditController through the fixture and checks its undo history: how keystrokes group into
 * steps, the undo, redo and repeat labels and when they are enabled, and refusal on read-only
 * documents. Other tests cover character-wise deletion on UTF-8 and non-UTF-8 lines, outline
 * depths kept through Enter, cut and paste, line shifting with Tab, go-to-line over collapsed
 * lines, and word completion driven by a scanning CompletionSearch. Expected text joins lines with
 * \r\n even where setText was given \n.
 */
#include "EditControllerFixture.h"

#include "editor/CompletionSearch.h"

using namespace tovan;
using namespace tovan::test;

// "ab cd" is three steps, "ab", " " and "cd", so three undos reach "" and the last one returns to
// the unmodified state.
TEST_F(EditControllerTest, TypingUndoesWordsAndSpacesAsSeparateSteps)
{
    type("ab cd");
    ASSERT_EQ(text(), "ab cd");
    for (const char *expected : {"ab ", "ab", ""}) {
        EXPECT_EQ(undoLabel(), "&Undo Typing");
        ASSERT_TRUE(editor.undo());
        EXPECT_EQ(text(), expected);
    }
    EXPECT_FALSE(editor.commandStates().undo.enabled);
    EXPECT_FALSE(doc.isModified()) << "undoing back to the saved text clears the modified flag";
}

// The text is contiguous, yet the caret's round trip closes the first group, so "c" becomes a
// second step.
TEST_F(EditControllerTest, CaretMovedAwayAndBackStartsANewTypingStep)
{
    type("ab");
    editor.moveLeft();
    editor.moveRight();
    type("c");
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(doc.isModified(), true);
    EXPECT_EQ(EditHistory::of(doc).undoCount(), 2);
}

// Both editors share the document's one history, so the other editor's undo and redo also close
// this editor's typing group.
TEST_F(EditControllerTest, TypingDoesNotJoinAcrossAnotherEditorsUndoAndRedo)
{
    EditController other(doc, feedback);
    type("ab");
    ASSERT_TRUE(other.undo());
    EXPECT_EQ(text(), "");
    ASSERT_TRUE(other.redo());
    ASSERT_EQ(editor.caret(), (TextPosition{0, 2})) << "where the typing action ended";
    type("c");
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(EditHistory::of(doc).undoCount(), 2);
    ASSERT_TRUE(other.undo());
    EXPECT_EQ(text(), "ab") << "the other editor undoes this editor's step: one history per document";
}

// After undo the redo stack holds the typing; a new keystroke empties it, and redo then turns into
// repeating the last typing.
TEST_F(EditControllerTest, RedoShowsRedoThenRepeatAfterANewKeystroke)
{
    type("ab");
    editor.undo();
    EXPECT_EQ(editor.commandStates().redo.label, "&Redo Typing");
    type("x");
    EXPECT_EQ(EditHistory::of(doc).redoCount(), 0);
    UndoCommandStates states = editor.commandStates();
    EXPECT_TRUE(states.redo.enabled);
    EXPECT_EQ(states.redo.label, "&Repeat Typing");
    EXPECT_EQ(states.repeat.label, "&Repeat Typing");
    // menuItemText swaps the label but keeps any tab-separated shortcut suffix.
    EXPECT_EQ(menuItemText("&Redo\tCtrl+Y", states.redo.label), "&Repeat Typing\tCtrl+Y");
    EXPECT_EQ(menuItemText("&Redo", states.redo.label), "&Repeat Typing");

    // With a selection, redo and repeat are both disabled while undo stays available.
    editor.setSelection({0, 0}, {0, 1});
    states = editor.commandStates();
    EXPECT_FALSE(states.redo.enabled);
    EXPECT_FALSE(states.repeat.enabled);
    EXPECT_TRUE(states.undo.enabled);
}

// The redo stack is empty, so redo repeats the typing at the caret: "ab" goes in at column 0 and
// the caret ends after it.
TEST_F(EditControllerTest, RedoWithEmptyRedoStackRepeatsTheTyping)
{
    type("ab");
    editor.setCaret({0, 0});
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(text(), "abab");
    EXPECT_EQ(editor.caret(), (TextPosition{0, 2}));
}

TEST_F(EditControllerTest, RepeatAfterPasteInsertsTheSameTextAgainAtTheCaret)
{
    setText("0123");
    editor.setCaret({0, 4});
    ASSERT_TRUE(editor.paste({"xy", {}}));
    // The first repeat inserts "xy" again at the caret left at the paste's end; after moving to
    // column 1 the next repeat inserts there: "0" + "xy" + "123xyxy".
    ASSERT_TRUE(editor.repeat());
    EXPECT_EQ(text(), "0123xyxy");
    editor.setCaret({0, 1});
    ASSERT_TRUE(editor.repeat());
    EXPECT_EQ(text(), "0xy123xyxy");
    EXPECT_EQ(undoLabel(), "&Undo Paste");
}

// The replaced text and the typed text form one step, and undo brings back the original selection.
TEST_F(EditControllerTest, TypingOverASelectionIsOneReplaceStep)
{
    setText("hello world");
    editor.setSelection({0, 6}, {0, 11});
    type("XY");
    EXPECT_EQ(text(), "hello XY");
    EXPECT_EQ(EditHistory::of(doc).undoCount(), 1);
    EXPECT_EQ(undoLabel(), "&Undo Replace");
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(text(), "hello world");
    EXPECT_EQ(editor.selection().start, (TextPosition{0, 6}));
    EXPECT_EQ(editor.selection().end, (TextPosition{0, 11}));
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(text(), "hello XY");
}

TEST_F(EditControllerTest, ReadOnlyDocumentRefusesEveryChange)
{
    setText("one\ntwo");
    editor.setSelection({0, 1}, {1, 1});
    // The cut runs before the document becomes read-only, so the history has an entry that undo
    // must still refuse.
    ASSERT_TRUE(editor.cut());
    doc.setReadOnly(true);
    const QByteArray before = text();
    const std::pair<const char *, std::function<bool()>> commands[] = {
        {"type", [&] { return editor.typeCharacter("x"); }},
        {"tab", [&] { return editor.tab(); }},
        {"enter", [&] { return editor.newLine(); }},
        {"backspace", [&] { return editor.backspace(); }},
        {"delete", [&] { return editor.deleteForward(); }},
        {"paste", [&] { return editor.paste({"p", {}}); }},
        {"insert file", [&] { return editor.insertFile("f"); }},
    };
    for (const auto &[name, command] : commands) {
        // Cleared before each command so every command must give exactly one beep, one status and
        // one read-only event.
        feedback = {};
        EXPECT_FALSE(command()) << name;
        EXPECT_EQ(text(), before) << name;
        EXPECT_EQ(feedback.beeps, 1) << name;
        EXPECT_EQ(feedback.statuses, QStringList{"Cannot modify a read-only file"}) << name;
        EXPECT_EQ(feedback.readOnlyEvents, 1) << name;
    }
    EXPECT_FALSE(editor.undo());
    const UndoCommandStates states = editor.commandStates();
    // Even with the cut in the history, undo, redo and repeat are all disabled while read-only.
    EXPECT_FALSE(states.undo.enabled || states.redo.enabled || states.repeat.enabled);
}

// After undo only the redo entry exists; backspace at column 0 of the first line and backTab with
// nothing to shift both fail without pushing a step or clearing redo.
TEST_F(EditControllerTest, RefusedActionIsNotPushedAndKeepsTheRedoStack)
{
    type("a");
    editor.undo();
    editor.setCaret({0, 0});
    EXPECT_FALSE(editor.backspace());
    EXPECT_FALSE(editor.backTab());
    EXPECT_EQ(EditHistory::of(doc).undoCount(), 0);
    EXPECT_EQ(editor.commandStates().redo.label, "&Redo Typing");
}

// Each overwritten character is its own step, so two undos after "z" remove "z" and then "y",
// leaving "xbc".
TEST_F(EditControllerTest, OverwriteReplacesOneCharacterPerStep)
{
    setText("abc");
    editor.setOverwriteMode(true);
    type("xy");
    EXPECT_EQ(text(), "xyc");
    EXPECT_EQ(EditHistory::of(doc).undoCount(), 2);
    EXPECT_EQ(undoLabel(), "&Undo Replace");
    editor.setCaret({0, 3});
    type("z");
    EXPECT_EQ(text(), "xycz") << "at the end of the line nothing is overwritten";
    editor.undo();
    editor.undo();
    EXPECT_EQ(text(), "xbc");
}

// Column 3 is just after the two-byte é at bytes 1–2, so one backspace removes both bytes; delete
// at the end of "az" then joins the next line, and backspace at the start of a line removes the
// line break. Four undos restore the original.
TEST_F(EditControllerTest, BackspaceAndDeleteRemoveWholeCharactersAndLineBreaks)
{
    setText("a\xc3\xa9z\nnext");
    editor.setCaret({0, 3});
    ASSERT_TRUE(editor.backspace());
    EXPECT_EQ(text(), "az\r\nnext");
    editor.setCaret({0, 2});
    ASSERT_TRUE(editor.deleteForward());
    EXPECT_EQ(text(), "aznext");
    EXPECT_EQ(editor.caret(), (TextPosition{0, 2}));
    editor.setCaret({0, 2});
    ASSERT_TRUE(editor.newLine());
    editor.setCaret({1, 0});
    ASSERT_TRUE(editor.backspace());
    EXPECT_EQ(text(), "aznext");
    EXPECT_EQ(undoLabel(), "&Undo Delete");
    editor.undo();
    editor.undo();
    editor.undo();
    editor.undo();
    EXPECT_EQ(text(), "a\xc3\xa9z\r\nnext");
}

TEST_F(EditControllerTest, LatinOneLinesStepByBytes)
{
    // E9 A9 looks like a UTF-8 lead and continuation, but the line is not UTF-8: the screen shows two characters.
    setText("x\xe9\xa9y");
    // Byte stepping: backspace at column 3 removes only A9, and delete at column 1 then removes
    // E9.
    editor.setCaret({0, 3});
    ASSERT_TRUE(editor.backspace());
    EXPECT_EQ(text(), "x\xe9y");
    editor.setCaret({0, 1});
    ASSERT_TRUE(editor.deleteForward());
    EXPECT_EQ(text(), "xy");
    setText("\xe9\xa9");
    editor.setCaret({0, 0});
    editor.moveRight();
    EXPECT_EQ(editor.caret(), (TextPosition{0, 1}));
}

// Enter must keep each line's depth and collapse state, and undo and redo must restore both
// exactly.
TEST_F(EditControllerTest, EnterKeepsTheOutline)
{
    //   0 class      depth 0, collapsed
    //   1   body     depth 1
    //   2 tail       depth 0
    struct Case {
        const char *name;
        TextPosition at;
        QByteArray text;
        std::vector<int> depths;
        TextPosition caret;
    };
    const Case cases[] = {
        {"ordinary line", {2, 2}, "class\r\nbody\r\nta\r\nil", {0, 1, 0, 0}, {3, 0}},
        {"folded parent", {0, 3}, "cla\r\nbody\r\nss\r\ntail", {0, 1, 0, 0}, {2, 0}},
        {"start of parent line", {0, 0}, "\r\nclass\r\nbody\r\ntail", {0, 0, 1, 0}, {1, 0}},
    };
    for (const Case &c : cases) {
        setText("class\nbody\ntail", {{0, 0}, {1, 1}, {1, -1}});
        const DocumentSnapshot before = snapshot();
        editor.setCaret(c.at);
        ASSERT_TRUE(editor.newLine()) << c.name;
        EXPECT_EQ(text(), c.text) << c.name;
        EXPECT_EQ(depths(), c.depths) << c.name;
        EXPECT_EQ(editor.caret(), c.caret) << c.name;
        EXPECT_EQ(undoLabel(), "&Undo Insert New Line");
        EXPECT_FALSE(editor.commandStates().repeat.enabled);
        const DocumentSnapshot after = snapshot();
        editor.undo();
        EXPECT_EQ(snapshot(), before) << c.name;
        editor.redo();
        EXPECT_EQ(snapshot(), after) << c.name;
        EXPECT_EQ(doc.lines().checkConsistency(), QString());
        // Cleared so the next case starts with an empty history.
        EditHistory::of(doc).clear();
    }
}

TEST_F(EditControllerTest, EnterOnExpandedParentOpensItsFirstChild)
{
    setText("class {\nbody", {{1, 0}, {1, 1}});
    editor.setCaret({0, 7});
    ASSERT_TRUE(editor.newLine());
    EXPECT_EQ(depths(), (std::vector<int>{0, 1, 1}));
}

TEST_F(EditControllerTest, TabInsertsATabOrShiftsTheSelectedLines)
{
    setText("one\n  two\nthree");
    editor.setCaret({0, 1});
    ASSERT_TRUE(editor.tab());
    EXPECT_EQ(text(), "o\tne\r\n  two\r\nthree");
    EXPECT_EQ(undoLabel(), "&Undo Insert Tabs");
    editor.undo();

    editor.setSelection({0, 1}, {2, 0});   // ends at the start of line 2, which stays where it is
    ASSERT_TRUE(editor.tab());
    EXPECT_EQ(text(), "\tone\r\n\t  two\r\nthree");
    EXPECT_EQ(editor.commandStates().repeat.label, "&Repeat Tab Lines Right");
    ASSERT_TRUE(editor.repeat());
    EXPECT_EQ(text(), "\t\tone\r\n\t\t  two\r\nthree");

    editor.settings().tabWidth = 2;
    editor.setSelection({0, 0}, {1, 3});
    // With tabWidth 2 each backTab removes one tab or two spaces per line: the two tabs go first,
    // then the two spaces of "  two"; after that nothing is left and the fourth call fails.
    for (const char *expected : {"\tone\r\n\t  two\r\nthree", "one\r\n  two\r\nthree", "one\r\ntwo\r\nthree"}) {
        ASSERT_TRUE(editor.backTab());
        EXPECT_EQ(text(), expected);
    }
    EXPECT_FALSE(editor.backTab()) << "nothing left to shift";
    EXPECT_EQ(undoLabel(), "&Undo Tab Lines Left");
    // The failed backTab pushed nothing, so two undos reverse the third and second shifts.
    editor.undo();
    editor.undo();
    EXPECT_EQ(text(), "\tone\r\n\t  two\r\nthree");
}

TEST_F(EditControllerTest, TabLinesRightWithSpacesUsesTheTabWidth)
{
    setText("a\nb");
    editor.settings().tabLinesWithTabCharacters = false;
    editor.settings().tabWidth = 3;
    editor.setSelection({0, 0}, {1, 1});
    ASSERT_TRUE(editor.tab());
    EXPECT_EQ(text(), "   a\r\n   b");
}

TEST_F(EditControllerTest, CutAndPasteCarryTheOutline)
{
    setText("top\na\n b\nc", {{1, 0}, {1, 0}, {1, 1}, {1, -1}});
    editor.setSelection({1, 0}, {3, 0});
    const std::optional<ClipboardText> clipboard = editor.cut();
    ASSERT_TRUE(clipboard);
    EXPECT_EQ(clipboard->text, "a\r\n b\r\n");
    EXPECT_EQ(text(), "top\r\nc");
    EXPECT_EQ(undoLabel(), "&Undo Cut");
    EXPECT_FALSE(editor.commandStates().repeat.enabled);

    editor.setCaret({1, 1});
    ASSERT_TRUE(editor.paste(*clipboard));
    EXPECT_EQ(text(), "top\r\nca\r\n b\r\n");
    EXPECT_EQ(depths(), (std::vector<int>{0, 0, 1, 0}));
    editor.undo();
    editor.undo();
    EXPECT_EQ(text(), "top\r\na\r\n b\r\nc");
    EXPECT_EQ(depths(), (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(EditControllerTest, DeleteOnASelectionIsAReplaceStep)
{
    setText("one two");
    // With no selection there is nothing to delete and the call fails; the selection below runs
    // backwards, end before start, and is still deleted.
    EXPECT_FALSE(editor.deleteSelection());
    editor.setSelection({0, 7}, {0, 3});
    ASSERT_TRUE(editor.deleteSelection());
    EXPECT_EQ(text(), "one");
    EXPECT_EQ(undoLabel(), "&Undo Replace");
    EXPECT_EQ(editor.commandStates().repeat.enabled, false);
}

TEST_F(EditControllerTest, InsertFileRepeatsOnlyWithoutASelection)
{
    setText("x");
    editor.setCaret({0, 1});
    // The caret ends after the inserted text, at column 2 of the new last line; repeat works again
    // only while nothing is selected.
    ASSERT_TRUE(editor.insertFile("ab\ncd"));
    EXPECT_EQ(text(), "xab\r\ncd");
    EXPECT_EQ(editor.caret(), (TextPosition{1, 2}));
    EXPECT_EQ(editor.commandStates().repeat.label, "&Repeat Insert File");
    editor.setSelection({0, 0}, {0, 1});
    EXPECT_FALSE(editor.repeat());
}

TEST_F(EditControllerTest, GoToLineClampsAndAvoidsHiddenLines)
{
    setText("0\n1\n2\n3", {{0, 0}, {1, 1}, {1, 0}, {1, -1}});
    struct Case {
        int number;
        int line;
    };
    for (const Case c : {Case{-5, 0}, Case{1, 0}, Case{3, 0}, Case{4, 3}, Case{99, 3}}) {
        editor.setCaret({2, 1});
        editor.goToLine(c.number);
        EXPECT_EQ(editor.caret(), (TextPosition{c.line, 0})) << c.number;
    }
}

TEST_F(EditControllerTest, OnlyAReloadAfterAnOutsideChangeForgetsTheHistory)
{
    type("ab");
    EditHistory &history = EditHistory::of(doc);
    // A Refresh reload keeps the history but ends the open typing step; a reload for an outside
    // change wipes it.
    history.reloaded(EditHistory::ReloadReason::Refresh);
    EXPECT_EQ(history.undoCount(), 1);
    type("c");
    EXPECT_EQ(history.undoCount(), 2) << "a reload ends the typing step";
    history.reloaded(EditHistory::ReloadReason::ChangedOutside);
    EXPECT_EQ(history.undoCount(), 0);
    EXPECT_FALSE(editor.commandStates().undo.enabled);
}

namespace {

// Word starts found by a plain scan, standing in for the regular-expression search of the search layer.
class ScanningCompletionSearch : public CompletionSearch
{
public:
    // Scans lines from from.line onward and returns the position just after the first occurrence
    // of prefix that starts a word, meaning column 0 or a column after a character that is not a
    // letter, digit, '_' or '$'.
    std::optional<TextPosition> findPrefix(const LineStore &lines, QByteArrayView prefix,
                                           TextPosition from) const override
    {
        auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
        for (int index = from.line; index < lines.lineCount(); ++index) {
            const QByteArrayView text = lines.lineAt(index)->text();
            for (int column = 0; column + prefix.size() <= text.size(); ++column) {
                // On the starting line a match is skipped when its start, or the separator just
                // before it, lies before from.character.
                const int matchStart = column == 0 ? 0 : column - 1;
                if ((index == from.line && matchStart < from.character) || (column > 0 && isWord(text[column - 1])))
                    continue;
                if (text.sliced(column).startsWith(prefix))
                    return TextPosition{index, int(column + prefix.size())};
            }
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(EditControllerTest, WordCompletionOffersEachContinuationOnceThenEnds)
{
    ScanningCompletionSearch search;
    editor.setCompletionSearch(&search);
    setText("print(x);\nprivate int primary;\n  pri");
    editor.setCaret({2, 5});
    // Each call replaces the word with the next distinct continuation, as a Replace step.
    for (const char *expected : {"  print", "  private", "  primary"}) {
        ASSERT_TRUE(editor.completeWord());
        EXPECT_EQ(doc.lines().lineAt(2)->text(), expected);
        EXPECT_EQ(undoLabel(), "&Undo Replace");
    }
    // With the matches used up, the line goes back to the typed prefix and the user is told.
    editor.completeWord();
    EXPECT_EQ(doc.lines().lineAt(2)->text(), "  pri");
    EXPECT_EQ(feedback.statuses, QStringList{"No more auto completion matches"});

    // A keystroke ends the cycle; "priz" has no continuation, so the status line reports it.
    type("z");
    editor.completeWord();
    EXPECT_EQ(doc.lines().lineAt(2)->text(), "  priz");
    EXPECT_EQ(feedback.statuses.last(), "No auto completion match found");
}

TEST_F(EditControllerTest, AnotherKeyStartsANewCompletionCycle)
{
    ScanningCompletionSearch search;
    editor.setCompletionSearch(&search);
    setText("alpha apple\na");
    editor.setCaret({1, 1});
    editor.completeWord();
    EXPECT_EQ(doc.lines().lineAt(1)->text(), "alpha");
    // Typing starts a fresh cycle, so "alpha" may be offered again even though the previous cycle
    // already offered it.
    type(" a");
    editor.completeWord();
    EXPECT_EQ(doc.lines().lineAt(1)->text(), "alpha alpha") << "the new cycle may offer a word offered before";
}
