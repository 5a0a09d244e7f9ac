// Outline operations checked against a plain model: depths and expanded flags in a vector, relations found by
// walking it.
#include "EditControllerFixture.h"

#include "editor/FoldAction.h"
#include "editor/OutlineStep.h"

#include <gtest/gtest.h>
#include <random>

using namespace tovan;
using namespace tovan::test;

namespace {

// The outline as plain depths; each relation by a linear walk.
struct DepthModel
{
    // Depth of each line by index; every relation below is found by scanning this vector.
    std::vector<int> depth;

    int count() const { return int(depth.size()); }
    // First index after i that is not deeper than line i, or count() when the block runs to the
    // end; for depths 0, 1, 2, 0, blockEnd(0) is 3.
    int blockEnd(int i) const
    {
        int j = i + 1;
        while (j < count() && depth[j] > depth[i])
            ++j;
        return j;
    }
    // Nearest earlier line with a smaller depth, or -1 for a top-level line.
    int parent(int i) const
    {
        for (int j = i - 1; j >= 0; --j)
            if (depth[j] < depth[i])
                return j;
        return -1;
    }
    // Only the very next line can be a first child, and only if it is deeper.
    int firstChild(int i) const { return i + 1 < count() && depth[i + 1] > depth[i] ? i + 1 : -1; }
    // Walking back, the first line not deeper than i decides: equal depth makes it the previous
    // sibling, while a shallower one is the parent, so i has none.
    int previousSibling(int i) const
    {
        for (int j = i - 1; j >= 0; --j)
            if (depth[j] <= depth[i])
                return depth[j] == depth[i] ? j : -1;
        return -1;
    }
    // A next sibling can only start where i's block ends; a shallower line there means i is the
    // last child.
    int nextSibling(int i) const
    {
        const int j = blockEnd(i);
        return j < count() && depth[j] == depth[i] ? j : -1;
    }
};

DepthModel modelOf(const LineStore &store)
{
    DepthModel model;
    for (int i = 0; i < store.lineCount(); ++i)
        model.depth.push_back(store.lineAt(i)->depth());
    return model;
}

// Checks all five relations for every index; an ASSERT failure ends only this helper and prints
// the failing index.
void expectRelationsMatchModel(const LineStore &store)
{
    const DepthModel model = modelOf(store);
    for (int i = 0; i < model.count(); ++i) {
        ASSERT_EQ(store.blockEnd(i), model.blockEnd(i)) << "line " << i;
        ASSERT_EQ(store.parentIndex(i), model.parent(i)) << "line " << i;
        ASSERT_EQ(store.firstChildIndex(i), model.firstChild(i)) << "line " << i;
        ASSERT_EQ(store.previousSiblingIndex(i), model.previousSibling(i)) << "line " << i;
        ASSERT_EQ(store.nextSiblingIndex(i), model.nextSibling(i)) << "line " << i;
    }
}

// Lines named by their index, with the given depths (each at most one deeper than the line before).
void assignDepths(LineStore &store, const std::vector<int> &depths)
{
    QByteArray text;
    LineStateList states;
    int previous = 0;
    for (size_t i = 0; i < depths.size(); ++i) {
        text += (i ? "\nline " : "line ") + QByteArray::number(qulonglong(i));
        // Each state holds the change from the previous depth, so depths 0, 1, 1, 0 become changes
        // 0, +1, 0, -1.
        states.append({1, qint16(depths[i] - previous)});
        previous = depths[i];
    }
    store.assign(text, &states);
}

std::vector<int> depthsOf(const LineStore &store)
{
    return modelOf(store).depth;
}

} // namespace

TEST(Outline, RelationsMatchTheModelAcrossManyLeaves)
{
    // Deep and shallow runs long enough to span many tree nodes, so that searches climb and skip whole nodes.
    std::vector<int> depths;
    // A fixed seed gives the same 20000 depths on every run.
    std::mt19937 random(7);
    int depth = 0;
    for (int i = 0; i < 20000; ++i) {
        const int step = int(random() % 7);
        // Of seven outcomes, one resets to depth 0, two rise one level but not above depth 0, two
        // go one deeper and two keep the depth, so no line is more than one deeper than the line
        // before.
        depth = step == 0 ? 0 : step < 3 ? std::max(depth - 1, 0) : step < 5 ? depth + 1 : depth;
        depths.push_back(i == 0 ? 0 : depth);
        depth = depths.back();
    }
    LineStore store;
    assignDepths(store, depths);
    // The store must be sound before its relations are compared.
    ASSERT_EQ(store.checkConsistency(), QString());
    expectRelationsMatchModel(store);
}

TEST(Outline, DemoteTable)
{
    struct Case
    {
        const char *what;
        std::vector<int> before;
        int start, end;
        // Only in the second case, where start had no children before, does the table expect a
        // folding demote to leave start folded.
        bool fold;
        bool done;
        std::vector<int> after;
        bool startExpanded;
    };
    const std::vector<Case> cases = {
        {"too short a range", {0, 0, 0, 0}, 1, 2, true, false, {0, 0, 0, 0}, true},
        {"two siblings become children, folded", {0, 0, 0, 0, 0}, 1, 4, true, true, {0, 0, 1, 1, 0}, false},
        {"without fold the line stays open", {0, 0, 0, 0, 0}, 1, 4, false, true, {0, 0, 1, 1, 0}, true},
        {"a sibling's own children move with it", {0, 0, 1, 0, 0}, 0, 4, false, true, {0, 1, 2, 1, 0}, true},
        // Children of start keep their depth; only the following siblings move under it.
        {"start already owns children", {0, 1, 1, 0, 0, 0}, 0, 5, true, true, {0, 1, 1, 1, 1, 0}, true},
        {"the whole range is already its children", {0, 1, 1, 0}, 0, 3, true, true, {0, 1, 1, 0}, true},
        {"a range running out of the parent", {0, 1, 1, 0, 0}, 1, 4, false, false, {0, 1, 1, 0, 0}, true},
        {"end past the last line", {0, 0, 0}, 0, 4, false, false, {0, 0, 0}, true},
        {"a line after the range stays where it was", {0, 0, 1, 0}, 0, 2, false, true, {0, 1, 1, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LineStore store;
        assignDepths(store, c.before);
        EXPECT_EQ(store.demote(c.start, c.end, c.fold), c.done);
        EXPECT_EQ(depthsOf(store), c.after);
        EXPECT_EQ(store.lineAt(c.start)->isExpanded(), c.startExpanded);
        EXPECT_EQ(store.checkConsistency(), QString());
        expectRelationsMatchModel(store);
    }
}

TEST(Outline, PromoteLiftsDirectChildrenAndUnfoldsFirst)
{
    LineStore store;
    assignDepths(store, {0, 1, 2, 1, 0});
    EXPECT_EQ(store.promote(4), -1);   // no children
    store.collapse(*store.lineAt(0));
    EXPECT_EQ(store.promote(0), 3);     // the last former child
    EXPECT_EQ(depthsOf(store), (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_TRUE(store.lineAt(0)->isExpanded());
    for (int i = 0; i < store.lineCount(); ++i)
        EXPECT_TRUE(store.lineAt(i)->isVisible()) << i;
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST(Outline, PromoteAllAndRestoreRoundTrip)
{
    LineStore store;
    assignDepths(store, {0, 1, 2, 2, 1, 0, 1});
    store.collapse(*store.lineAt(1));
    store.collapse(*store.lineAt(5));
    // Snapshot of every line's depth and both folds, taken before flattening.
    const OutlineSnapshot before = store.outline(0, store.lineCount() - 1);
    ASSERT_TRUE(store.promoteAll());
    EXPECT_EQ(depthsOf(store), std::vector<int>(7, 0));
    // With no children left there are no folds, so all seven lines are rows 0 to 6.
    EXPECT_EQ(store.lastRow(), 6);
    EXPECT_FALSE(store.anyChildren());
    EXPECT_FALSE(store.promoteAll());   // a flat outline: nothing to do
    store.restoreOutline(before);
    EXPECT_EQ(depthsOf(store), (std::vector<int>{0, 1, 2, 2, 1, 0, 1}));
    EXPECT_FALSE(store.lineAt(2)->isVisible());
    EXPECT_FALSE(store.lineAt(6)->isVisible());
    EXPECT_EQ(store.lastRow(), 3);
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST(Outline, EnterOnAFoldedLineLandsAfterItsBlock)
{
    CSourceDoc doc{48};
    // Changes 0, +1, 0, -1 give depths 0, 1, 1, 0, so "head" owns "b" and "c".
    LineStateList states{{1, 0}, {1, 1}, {1, 0}, {1, -1}};
    doc.lines().assign("head\nb\nc\nd", &states);
    doc.lines().collapse(*doc.lines().lineAt(0));
    RecordingFeedback feedback;
    EditController editor{doc, feedback};
    // The caret sits at the end of the folded "head".
    editor.setCaret({0, 4});
    ASSERT_TRUE(editor.newLine());
    // The new line goes after hidden "b" and "c", at index 3 with depth 0.
    EXPECT_EQ(editor.caret(), (TextPosition{3, 0}));
    EXPECT_EQ(depthsOf(doc.lines()), (std::vector<int>{0, 1, 1, 0, 0}));
    EXPECT_FALSE(doc.lines().lineAt(0)->isExpanded());
}

// Random text edits mixed with every outline operation keep the store sound and its relations right.
TEST(Outline, RandomEditsMixedWithOutlineOperationsStayConsistent)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        // below(n) draws from 0 to n - 1 and gives 0 for an empty range.
        auto below = [&](int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); };
        LineStore store;
        assignDepths(store, std::vector<int>(40, 0));
        std::vector<OutlineSnapshot> snapshots;
        for (int step = 0; step < 400; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
            const int count = store.lineCount();
            const int line = below(count);
            switch (below(8)) {
            // The end may run past the last line, a case the demote table expects to return false.
            case 0: store.demote(line, line + 2 + below(6), below(2)); break;
            case 1: store.promote(line); break;
            case 2: store.collapse(*store.lineAt(line)); break;
            case 3: store.expand(*store.lineAt(line)); break;
            // Snapshots outlive later edits, so restoring one after its lines have moved or gone
            // must still leave the store consistent.
            case 4: snapshots.push_back(store.outline(line, line + below(10))); break;
            case 5:
                if (!snapshots.empty()) {
                    store.restoreOutline(snapshots[size_t(below(int(snapshots.size())))]);
                }
                break;
            // "x\ny" adds one line and puts "y" at the front of the old line, while "z\n" adds a
            // whole line in front of it.
            case 6: store.insertText({line, 0}, below(2) ? "x\ny" : "z\n"); break;
            default:
                // Deletes run only above five lines, and each range ends no later than the
                // second-to-last line.
                if (count > 5)
                    store.deleteLines(line, std::min(line + below(3), count - 2));
                break;
            }
            ASSERT_EQ(store.checkConsistency(), QString());
            expectRelationsMatchModel(store);
        }
    }
}

class OutlineHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Five lines, all at depth 0.
        LineStateList states{{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}};
        doc.lines().assign("class\nf\ng\nh\nend", &states);
    }
    // Runs a folding demote through the pending step, which records it against the editor's
    // history without pushing an entry yet.
    bool demote(int start, int end)
    {
        return step.change(editor.history(), [&](LineStore &lines) { return lines.demote(start, end, true); });
    }

    CSourceDoc doc{48};
    RecordingFeedback feedback;
    EditController editor{doc, feedback};
    PendingOutlineStep step;
};

TEST_F(OutlineHistoryTest, ScriptStepUndoesAndRedoesAsOneEntry)
{
    ASSERT_TRUE(demote(0, 4));
    ASSERT_TRUE(step.change(editor.history(), [](LineStore &lines) { return lines.expand(*lines.lineAt(0)); }));
    EXPECT_FALSE(step.change(editor.history(), [](LineStore &lines) { return lines.promote(4) >= 0; }));
    EXPECT_EQ(editor.history().undoCount(), 0);   // still pending
    step.closeAs(QStringLiteral("Fold Code"));
    ASSERT_EQ(editor.history().undoCount(), 1);
    // The label given at closing follows "&Undo " in the undo command.
    EXPECT_EQ(editor.commandStates().undo.label, QStringLiteral("&Undo Fold Code"));
    // Outline changes alone leave the document unmodified.
    EXPECT_FALSE(doc.isModified());
    ASSERT_TRUE(editor.undo());
    // Undo brings back the flat outline; redo brings back the demoted lines and the expanded state
    // left by the later expand.
    EXPECT_EQ(depthsOf(doc.lines()), (std::vector<int>{0, 0, 0, 0, 0}));
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(depthsOf(doc.lines()), (std::vector<int>{0, 1, 1, 1, 0}));
    EXPECT_TRUE(doc.lines().lineAt(0)->isExpanded());
}

// A step still pending when the user edits joins the history first, so its snapshot goes back onto the lines it was
// taken from, not onto lines the edit moved.
TEST_F(OutlineHistoryTest, PendingStepClosesBeforeATextEdit)
{
    ASSERT_TRUE(demote(1, 4));
    editor.setCaret({0, 0});
    // The new line closes the pending outline step first, so the history holds the outline entry
    // and then the text entry.
    ASSERT_TRUE(editor.newLine());
    ASSERT_EQ(editor.history().undoCount(), 2);
    // The new line shifts the two demoted lines down to indices 3 and 4.
    EXPECT_EQ(depthsOf(doc.lines()), (std::vector<int>{0, 0, 0, 1, 1, 0}));
    ASSERT_TRUE(editor.undo());   // the new line
    ASSERT_TRUE(editor.undo());   // the outline
    // Undoing both entries restores the original text, read back with \r\n breaks, and the flat
    // outline.
    EXPECT_EQ(snapshotOf(doc.lines()).text, QByteArray("class\r\nf\r\ng\r\nh\r\nend"));
    EXPECT_EQ(depthsOf(doc.lines()), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(OutlineHistoryTest, FoldingWorksOnReadOnlyDocumentsAndTextEditsDoNot)
{
    ASSERT_TRUE(demote(0, 4));
    step.close();
    doc.setReadOnly(true);
    EXPECT_TRUE(editor.undo());                                 // undoing the outline changes no text
    EXPECT_TRUE(editor.history().perform(editor, std::make_unique<FoldAction>(EditKind::Fold, 0)) == nullptr);
    ASSERT_TRUE(editor.redo());
    EXPECT_TRUE(editor.history().perform(editor, std::make_unique<FoldAction>(EditKind::Unfold, 0)) != nullptr);
    EXPECT_TRUE(editor.commandStates().undo.enabled);
    // The read-only document refuses a text edit, so newLine returns false and there are still
    // five lines.
    EXPECT_FALSE(editor.newLine());
    EXPECT_EQ(doc.lines().lineCount(), 5);
}

TEST_F(OutlineHistoryTest, DiscardedStepKeepsTheOutlineAndPushesNothing)
{
    ASSERT_TRUE(demote(0, 4));
    // Discarding drops the pending step's recorded changes but keeps the outline they produced.
    editor.history().discardPendingSteps();
    EXPECT_FALSE(step.holdsChanges());
    ASSERT_TRUE(editor.newLine());
    // Only the new line's entry reaches the history.
    EXPECT_EQ(editor.history().undoCount(), 1);
    // The three demoted lines keep depth 1 after the new line is added.
    EXPECT_EQ(depthsOf(doc.lines()), (std::vector<int>{0, 0, 1, 1, 1, 0}));
}
