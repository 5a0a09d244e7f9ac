/*
 * Tests the editor's undo history: the undo, redo and repeat labels of each edit kind, named
 * groups that undo as one step, indent and fold actions with their effect on caret and outline, a
 * randomized round trip through every earlier text and outline, and how the save point drives the
 * modified flag. Most tests use the EditControllerTest fixture's doc, editor and helpers such as
 * setText, text, type, snapshot and depths, and reach the history through EditHistory::of(doc).
 * Text given with plain "\n" breaks comes back from text() with "\r\n" breaks.
 */
#include "EditControllerFixture.h"

#include "editor/EditGroup.h"
#include "editor/FoldAction.h"
#include "editor/TextEditAction.h"

#include <random>

using namespace tovan;
using namespace tovan::test;

using EditHistoryTest = EditControllerTest;

// Each kind is built as a Replace operation with an empty payload only to read its labels; the
// table records which kinds keep their name in the repeat label and which show the bare "&Repeat".
TEST(EditKind, LabelsOfEveryKind)
{
    struct Case {
        EditKind kind;
        const char *undo;
        const char *redo;
        const char *repeat;
    };
    const Case cases[] = {
        {EditKind::TabLinesRight, "&Undo Tab Lines Right", "&Redo Tab Lines Right", "&Repeat Tab Lines Right"},
        {EditKind::TabLinesLeft, "&Undo Tab Lines Left", "&Redo Tab Lines Left", "&Repeat Tab Lines Left"},
        {EditKind::InsertTabs, "&Undo Insert Tabs", "&Redo Insert Tabs", "&Repeat Insert Tabs"},
        {EditKind::InsertNewLine, "&Undo Insert New Line", "&Redo Insert New Line", "&Repeat Insert New Line"},
        {EditKind::Typing, "&Undo Typing", "&Redo Typing", "&Repeat Typing"},
        {EditKind::Paste, "&Undo Paste", "&Redo Paste", "&Repeat Paste"},
        {EditKind::Replace, "&Undo Replace", "&Redo Replace", "&Repeat Replace"},
        {EditKind::IndentLine, "&Undo Indent Line", "&Redo Indent Line", "&Repeat"},
        {EditKind::Cut, "&Undo Cut", "&Redo Cut", "&Repeat Cut"},
        {EditKind::Delete, "&Undo Delete", "&Redo Delete", "&Repeat Delete"},
        {EditKind::SelectionReplacement, "&Undo Replace", "&Redo Replace", "&Repeat"},
        {EditKind::InsertFile, "&Undo Insert File", "&Redo Insert File", "&Repeat Insert File"},
        {EditKind::Fold, "&Undo Fold", "&Redo Fold", "&Repeat"},
        {EditKind::Unfold, "&Undo Unfold", "&Redo Unfold", "&Repeat"},
        {EditKind::XDelete, "&Undo XDelete", "&Redo XDelete", "&Repeat XDelete"},
        {EditKind::XReplace, "&Undo XReplace", "&Redo XReplace", "&Repeat"},
        {EditKind::XIndentLine, "&Undo XIndent Line", "&Redo XIndent Line", "&Repeat"},
        {EditKind::XDemote, "&Undo XDemote", "&Redo XDemote", "&Repeat"},
        {EditKind::XPromote, "&Undo XPromote", "&Redo XPromote", "&Repeat"},
        {EditKind::XPromoteAll, "&Undo XPromoteAll", "&Redo XPromoteAll", "&Repeat"},
        {EditKind::XFold, "&Undo XFold", "&Redo XFold", "&Repeat"},
        {EditKind::XUnfold, "&Undo XUnfold", "&Redo XUnfold", "&Repeat"},
    };
    for (const Case &c : cases) {
        const TextEditAction action(c.kind, TextEditAction::Operation::Replace, {});
        EXPECT_EQ(action.undoLabel(), c.undo);
        EXPECT_EQ(action.redoLabel(), c.redo);
        EXPECT_EQ(action.repeatLabel(), c.repeat);
    }
    // A group carries its own name into the undo label but has an empty repeat label.
    EXPECT_EQ(EditGroup("Reformat").undoLabel(), "&Undo Reformat");
    EXPECT_EQ(EditGroup("Reformat").repeatLabel(), "");
}

TEST_F(EditHistoryTest, ScriptGroupIsOneStepUnderTheNameGivenToUpdate)
{
    setText("alpha beta\ngamma");
    EditHistory &history = EditHistory::of(doc);
    auto group = std::make_unique<EditGroup>("Script");
    ASSERT_TRUE(group->performAndAppend(editor, TextEditAction::replacing(EditKind::XReplace, {{0, 0}, {0, 5}}, "A")));
    ASSERT_TRUE(group->performAndAppend(editor, TextEditAction::replacing(EditKind::XReplace, {{0, 2}, {0, 6}}, "B")));
    ASSERT_TRUE(group->performAndAppend(editor, TextEditAction::replacing(EditKind::XDelete, {{0, 3}, {1, 2}}, {})));
    // The failed action is not appended, so the group still holds three actions.
    EXPECT_FALSE(group->performAndAppend(editor, TextEditAction::replacing(EditKind::XDelete, {{9, 0}, {9, 1}}, {})))
        << "a line that does not exist";
    EXPECT_EQ(group->size(), 3);
    // The name set after the actions were appended is the one the labels show.
    group->setName("Rename");
    history.pushGroup(std::move(group));
    // Pushing an empty group adds no step, so the count stays at one.
    history.pushGroup(std::make_unique<EditGroup>("Script"));
    ASSERT_EQ(history.undoCount(), 1) << "an empty group is dropped";
    EXPECT_EQ(text(), "A Bmma");

    const UndoCommandStates states = editor.commandStates();
    EXPECT_EQ(states.undo.label, "&Undo Rename");
    EXPECT_FALSE(states.repeat.enabled);
    EXPECT_FALSE(states.redo.enabled);
    ASSERT_TRUE(editor.undo());
    // One undo reverts all three actions of the group together.
    EXPECT_EQ(text(), "alpha beta\r\ngamma");
    EXPECT_EQ(editor.commandStates().redo.label, "&Redo Rename");
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(text(), "A Bmma");
}

// With a tab width of 4, six leading spaces are level 2 and become two tabs. The caret after "x"
// moves from 7 to 3 because four characters go away in front of it.
TEST_F(EditHistoryTest, IndentLineWritesTabsPerLevelAndMovesTheCaretWithTheText)
{
    setText("      x = 1;");
    editor.settings().tabWidth = 4;
    editor.setCaret({0, 7});
    auto reformat = std::make_unique<EditGroup>("Reformat");
    ASSERT_TRUE(reformat->performAndAppend(editor, TextEditAction::indentingLine(EditKind::IndentLine, 0, 2)))
        << "six spaces are level 2, but not exactly indented";
    EXPECT_EQ(text(), "\t\tx = 1;");
    EXPECT_EQ(editor.caret(), (TextPosition{0, 3}));
    // Indenting to the level the line already has changes nothing and appends nothing to the
    // group.
    EXPECT_FALSE(reformat->performAndAppend(editor, TextEditAction::indentingLine(EditKind::IndentLine, 0, 2)))
        << "already at that level";
    EditHistory::of(doc).pushGroup(std::move(reformat));
    EXPECT_EQ(undoLabel(), "&Undo Reformat");
    editor.undo();
    EXPECT_EQ(text(), "      x = 1;");
    // Undo restores the caret as well as the text.
    EXPECT_EQ(editor.caret(), (TextPosition{0, 7}));
}

TEST_F(EditHistoryTest, IndentLineRepeatsOnTheCaretLine)
{
    setText("a\nb");
    ASSERT_TRUE(EditHistory::of(doc).perform(editor, TextEditAction::indentingLine(EditKind::IndentLine, 0, 1)));
    editor.setCaret({1, 1});
    ASSERT_TRUE(editor.repeat());
    EXPECT_EQ(text(), "\ta\r\n\tb");
}

TEST_F(EditHistoryTest, FoldActionsUndoAndRedoTheFold)
{
    setText("parent\nchild", {{1, 0}, {1, 1}});
    EditHistory &history = EditHistory::of(doc);
    ASSERT_TRUE(history.perform(editor, std::make_unique<FoldAction>(EditKind::Fold, 0)));
    // Refused folds leave no step in the history, so the undo count stays at one.
    EXPECT_FALSE(history.perform(editor, std::make_unique<FoldAction>(EditKind::Fold, 0))) << "already folded";
    EXPECT_FALSE(history.perform(editor, std::make_unique<FoldAction>(EditKind::Fold, 1))) << "no children";
    EXPECT_EQ(history.undoCount(), 1);
    EXPECT_EQ(doc.lines().lastRow(), 0);
    EXPECT_EQ(undoLabel(), "&Undo Fold");
    editor.undo();
    EXPECT_EQ(doc.lines().lastRow(), 1);
    editor.redo();
    EXPECT_EQ(doc.lines().lastRow(), 0);
}

namespace {

// Builds a random document whose lines nest up to a few levels deep, some of them collapsed.
QByteArray randomWord(std::mt19937 &random)
{
    // Two calls build each line of the random document in the test below; the empty entry allows
    // empty words and lines.
    static const char *words[] = {"if", "x", "{", "}", "  ", "\t", "return", "a;", "é", ""};
    return words[random() % std::size(words)];
}

} // namespace

// Random edits through the editor over an outlined document, each followed by a snapshot of text and outline;
// undoing everything must pass through every snapshot backwards, and redoing through them forwards.
TEST_F(EditHistoryTest, UndoAndRedoRestoreEveryEarlierTextAndOutline)
{
    // Two hundred fixed seeds keep every failure reproducible from the seed printed with it.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        QByteArray initial;
        LineStateList states;
        int depth = 0;
        for (int line = 0; line < 12; ++line) {
            initial += (line ? "\n" : "") + randomWord(random) + randomWord(random);
            // The first line is at depth 0, and each later line moves one level up, stays, or goes
            // one level deeper, never above the top.
            const int next = line == 0 ? 0 : std::max(0, depth + int(random() % 3) - 1);
            // Three lines in four are expanded, and the delta is stored relative to the previous
            // line's depth.
            states.append({quint16(random() % 4 != 0), qint16(next - depth)});
            depth = next;
        }
        setText(initial, states);
        // The history is cleared so that snapshot index i matches an undo count of i.
        EditHistory::of(doc).clear();
        std::vector<DocumentSnapshot> snapshots{snapshot()};
        // Entry 0 is a placeholder for the initial snapshot, which no operation produced.
        std::vector<int> operations{-1};
        auto randomPosition = [&] {
            const int line = int(random() % doc.lines().lineCount());
            // A character index may equal the line length, which places the position at the line's
            // end.
            return TextPosition{line, int(random() % (doc.lines().lineAt(line)->length() + 1))};
        };
        for (int step = 0; step < 25; ++step) {
            const TextPosition at = randomPosition();
            // One selection in three spans from a second random position to "at"; the others are
            // an empty selection at "at".
            editor.setSelection(random() % 3 == 0 ? randomPosition() : at, at);
            bool changed = false;
            const int operation = int(random() % 8);
            switch (operation) {
            case 0: changed = editor.typeCharacter(random() % 2 ? "x" : " "); break;
            case 1: changed = editor.newLine(); break;
            case 2: changed = editor.backspace(); break;
            case 3: changed = editor.deleteForward(); break;
            case 4: changed = editor.tab(); break;
            case 5: changed = editor.backTab(); break;
            case 6: changed = editor.paste({"p\r\n q\r\n", {{1, 0}, {1, 1}, {1, -1}}}); break;
            case 7: changed = editor.cut().has_value(); break;
            }
            ASSERT_EQ(doc.lines().checkConsistency(), QString()) << "seed " << seed << " step " << step;
            // A new step shows up as an undo count equal to the number of snapshots; a change that
            // adds no step was merged into the last one, so its snapshot is replaced instead.
            if (changed && EditHistory::of(doc).undoCount() == int(snapshots.size())) {
                snapshots.push_back(snapshot());
                operations.push_back(operation);
            }
            else if (changed)
                snapshots.back() = snapshot();   // a character that joined the typing step
        }
        // Undo runs from the newest step back, and each undo must reproduce the snapshot taken
        // before that step.
        for (size_t i = snapshots.size() - 1; i > 0; --i) {
            ASSERT_TRUE(editor.undo());
            ASSERT_EQ(snapshot(), snapshots[i - 1]) << "seed " << seed << " undo of operation " << operations[i] << " from " << ::testing::PrintToString(snapshots[i]);
        }
        // Redo then runs forward through the same snapshots.
        for (size_t i = 1; i < snapshots.size(); ++i) {
            ASSERT_TRUE(editor.redo());
            ASSERT_EQ(snapshot(), snapshots[i]) << "seed " << seed << " redo to step " << i;
        }
        ASSERT_EQ(doc.lines().checkConsistency(), QString());
    }
}

// Joining a parent line into a shallower line lifts its children; undo puts them back down.
TEST_F(EditHistoryTest, UndoOfAJoinPutsLiftedChildrenBack)
{
    // The states give depths 0, 1 and 2; backspace at the start of "parent" joins it into "top"
    // and lifts "child".
    setText("top\nparent\nchild", {{1, 0}, {1, 1}, {1, 1}});
    editor.setCaret({1, 0});
    ASSERT_TRUE(editor.backspace());
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(depths(), (std::vector<int>{0, 1, 2}));
}

// The saved text is a place in the history: undo or redo back to it clears the modified flag, leaving it sets it,
// and an edit that empties the redo stack the saved text was on leaves no way back to it.
TEST_F(EditHistoryTest, ReturningToTheSavePointClearsTheModifiedFlag)
{
    setText("text");
    type("ab");
    // The save point sits after "ab".
    doc.setModified(false);   // saved: "abtext"
    type("cd");               // typing after a save starts a step of its own
    EXPECT_TRUE(doc.isModified());

    // Each entry is a member-function pointer applied in order, with the text and modified flag
    // expected after it; only the saved text "abtext" is unmodified.
    const struct { bool (EditController::*step)(); QByteArray text; bool modified; } steps[] = {
        {&EditController::undo, "abtext", false},
        {&EditController::undo, "text", true},
        {&EditController::redo, "abtext", false},
        {&EditController::redo, "abcdtext", true},
        {&EditController::undo, "abtext", false},
        {&EditController::undo, "text", true},
    };
    for (const auto &s : steps) {
        ASSERT_TRUE((editor.*s.step)());
        EXPECT_EQ(text(), s.text);
        EXPECT_EQ(doc.isModified(), s.modified) << s.text.constData();
    }

    // After the undos the text is "text" and the saved step is on the redo stack, which this
    // typing discards, so no later undo or redo reaches an unmodified state.
    type("z");   // the saved text was on the redo stack this empties
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(text(), "text");
    EXPECT_TRUE(doc.isModified());
}

// A fold is a history step but not a text change, so it does not mark the document modified, and
// undoing steps down to the saved text clears the flag whatever the fold state.
TEST_F(EditHistoryTest, FoldingIsNoStepAwayFromTheSavedText)
{
    setText("parent\nchild", {{1, 0}, {1, 1}});
    EditHistory &history = EditHistory::of(doc);
    ASSERT_TRUE(history.perform(editor, std::make_unique<FoldAction>(EditKind::Fold, 0)));
    EXPECT_FALSE(doc.isModified());
    type("x");
    ASSERT_TRUE(editor.undo());
    EXPECT_FALSE(doc.isModified()) << "the text is the saved text, whatever the fold";
    ASSERT_TRUE(editor.undo());
    EXPECT_FALSE(doc.isModified());
}
