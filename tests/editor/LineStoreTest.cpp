/*
 * Tests LineStore as both a line list and an outline: text insertion, deletion and copying across
 * breaks, range lengths, record identity across edits, markers, the width extent, and folding by
 * rows. Indices count every line, while rows count only visible ones. Three helpers read a store
 * back as one text, as per-line texts and as per-line depths, and tests compare these with
 * expected values. OutlineStore builds a six-line outline from depth changes before each of its
 * tests, and SetUp checks the starting depths.
 */
#include "editor/LineStore.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

#include <functional>

using namespace tovan;

namespace {

QByteArray allText(const LineStore &store)
{
    const LineRecord *last = store.lineAt(store.lineCount() - 1);
    return store.copyRange({0, 0}, {store.lineCount() - 1, last->length()});
}

// Line texts in index order, hidden lines included, without break bytes.
QByteArrayList lineTexts(const LineStore &store)
{
    QByteArrayList lines;
    for (int i = 0; i < store.lineCount(); ++i)
        lines << store.lineAt(i)->text().toByteArray();
    return lines;
}

// Depth of every line by index, compared as whole vectors by the outline tests.
std::vector<int> depths(const LineStore &store)
{
    std::vector<int> result;
    for (int i = 0; i < store.lineCount(); ++i)
        result.push_back(store.lineAt(i)->depth());
    return result;
}

// An outline fixture:
//   0 class A        depth 0
//   1   void f()     depth 1
//   2     body f     depth 2
//   3   void g()     depth 1
//   4     body g     depth 2
//   5 tail           depth 0
class OutlineStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second value of each pair is the depth change from the line before: 0, +1, +1, -1,
        // +1, -2 add up to depths 0, 1, 2, 1, 2, 0.
        LineStateList states{{1, 0}, {1, 1}, {1, 1}, {1, -1}, {1, 1}, {1, -2}};
        store.assign("class A\nvoid f()\nbody f\nvoid g()\nbody g\ntail", &states);
        ASSERT_EQ(depths(store), (std::vector<int>{0, 1, 2, 1, 2, 0}));
    }
    // Dereferences lineAt unchecked, so the index must name an existing line.
    LineRecord &line(int index) { return *store.lineAt(index); }
    LineStore store;
};

} // namespace

TEST(LineStore, InsertTextSplitsAtEveryBreakForm)
{
    struct Case {
        QByteArray text;
        QByteArrayList lines;
    };
    // \r, \n, \r\n and \n\r each count as one break; \r\r\n is \r followed by \r\n, giving an
    // empty middle line, and a trailing break leaves an empty last line, so a lone \n yields two
    // empty lines.
    const Case cases[] = {
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", "", ""}},
        {"\n", {"", ""}},
    };
    for (const Case &c : cases) {
        LineStore store;
        store.insertText({0, 0}, c.text);
        EXPECT_EQ(lineTexts(store), c.lines) << c.text.toStdString();
        // Every test expects checkConsistency to return an empty QString after its edits.
        EXPECT_EQ(store.checkConsistency(), QString());
    }
}

TEST(LineStore, InsertTextKeepsTailAndReturnsEndOfInsertedText)
{
    LineStore store;
    store.assign("xy");
    // Inserting at {0, 1} splits "xy": "x" takes the first piece "a" and the tail "y" follows the
    // last piece "b", so the returned end {1, 1} is just after "b".
    EXPECT_EQ(store.insertText({0, 1}, "a\r\nb"), (TextPosition{1, 1}));
    EXPECT_EQ(lineTexts(store), (QByteArrayList{"xa", "by"}));

    // A text ending in a break inserted at a line start leaves the old line whole below it.
    store.assign("old\nnext");
    // The returned {2, 0} is the start of the untouched "old" line, now third.
    EXPECT_EQ(store.insertText({0, 0}, "new1\nnew2\r\n"), (TextPosition{2, 0}));
    EXPECT_EQ(lineTexts(store), (QByteArrayList{"new1", "new2", "old", "next"}));

    // No break: the bytes go into the line; positions beyond the line are clamped.
    EXPECT_EQ(store.insertText({3, 99}, "!"), (TextPosition{3, 5}));
    EXPECT_EQ(store.lineAt(3)->text(), "next!");
    // An empty insertion returns the position it was given.
    EXPECT_EQ(store.insertText({1, 2}, ""), (TextPosition{1, 2}));
}

TEST(LineStore, LengthAndCopyCountBreaksAsTwoCharacters)
{
    LineStore store;
    store.assign("01234\n0123456\nz");
    // Three bytes of "01234" from character 2, a break counted as 2, and three bytes of the next
    // line give 8.
    EXPECT_EQ(store.lengthOfRange({0, 2}, {1, 3}), 8);
    EXPECT_EQ(store.copyRange({0, 2}, {1, 3}), "234\r\n012");
    EXPECT_EQ(store.lengthOfRange({0, 0}, {2, 1}), 5 + 2 + 7 + 2 + 1);
    // Breaks read as \n come back as \r\n in copies.
    EXPECT_EQ(allText(store), "01234\r\n0123456\r\nz");
    // Reversed ends and out-of-range characters are tolerated.
    EXPECT_EQ(store.copyRange({1, 3}, {0, 2}), "234\r\n012");
    // Character -4 clamps to 0 and 99 to the line length 5, so the whole first line comes back
    // with no break.
    EXPECT_EQ(store.copyRange({0, -4}, {0, 99}), "01234");
}

TEST(LineStore, DeleteAndReplaceRangeJoinLines)
{
    LineStore store;
    store.assign("abc\ndef\nghi");
    EXPECT_EQ(store.deleteRange({0, 1}, {2, 1}), "bc\r\ndef\r\ng");
    EXPECT_EQ(lineTexts(store), (QByteArrayList{"ahi"}));
    // Replacing removes character 1, "h", of "ahi" and inserts "XY\nZ" there, so the tail "i"
    // follows "Z" and end marks the position just after "Z".
    const LineStore::Replaced replaced = store.replaceRange({0, 1}, {0, 2}, "XY\nZ");
    EXPECT_EQ(replaced.removed, "h");
    EXPECT_EQ(replaced.end, (TextPosition{1, 1}));
    EXPECT_EQ(lineTexts(store), (QByteArrayList{"aXY", "Zi"}));
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST(LineStore, LinesKeepTheirIdentityAcrossEdits)
{
    LineStore store;
    store.assign("first\nsecond\nthird");
    // Raw pointer to the record, checked after the store grows by a thousand lines, the line's
    // text grows and shrinks, and lines are deleted.
    LineRecord *second = store.lineAt(1);
    // A thousand insertions at the top push "second" from index 1 to 1001.
    for (int i = 0; i < 1000; ++i)
        store.insertText({0, 0}, "x\n");
    // Growing far past the line's own block moves its text, not the line.
    store.insertCharacters(*second, 0, QByteArray(5000, 'y'));
    store.removeCharacters(*second, 0, 4999);
    // Removing the first 500 lines leaves it at index 501, with "y" plus "second" left after 4999
    // of the 5000 inserted bytes are removed.
    store.deleteRange({0, 0}, {500, 0});
    EXPECT_EQ(store.lineAt(501), second);
    EXPECT_EQ(store.indexOf(*second), 501);
    EXPECT_EQ(second->text(), "ysecond");
    // A text change leaves the line flagged as needing colouring.
    EXPECT_TRUE(second->needsColouring());
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST(LineStore, LinesReadFromABufferTakeTextOfTheirOwnWhenChanged)
{
    // Every kind of first change, on a short line (its text fits the record) and a long one (it does not).
    struct Case
    {
        const char *name;
        std::function<void(LineStore &, LineRecord &)> change;
        QByteArray shortResult;
        QByteArray longResult;
    };
    const QByteArray longLine(300, 'L');
    const Case cases[] = {
        {"insert", [](LineStore &s, LineRecord &l) { s.insertCharacters(l, 1, "+"); }, "a+b", "L+" + longLine.mid(1)},
        {"type", [](LineStore &s, LineRecord &l) { s.insertCharacter(l, l.length(), '!'); }, "ab!", longLine + "!"},
        {"remove", [](LineStore &s, LineRecord &l) { s.removeCharacters(l, 0, 1); }, "b", longLine.mid(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store is filled from this buffer; the last expectation checks that the edits wrote
        // nothing back into it.
        const QByteArray bytes = "ab\n" + longLine + "\nz";
        LineStore store;
        store.assign(bytes);
        LineRecord *shortRecord = store.lineAt(0);
        LineRecord *longRecord = store.lineAt(1);
        c.change(store, *shortRecord);
        c.change(store, *longRecord);
        EXPECT_EQ(store.lineAt(0), shortRecord);
        EXPECT_EQ(store.lineAt(1), longRecord);
        EXPECT_EQ(lineTexts(store), (QByteArrayList{c.shortResult, c.longResult, "z"}));
        EXPECT_FALSE(shortRecord->borrowsText());
        EXPECT_TRUE(store.lineAt(2)->borrowsText());
        EXPECT_EQ(bytes, "ab\n" + longLine + "\nz") << "the buffer the lines were read from never changes";
    }
}

TEST(LineStore, LinesTakenOutKeepTheirTextAfterTheStoreIsRefilled)
{
    LineStore store;
    store.assign(QByteArray("kept line\nother"));
    std::vector<OwnedLine> removed = store.deleteLines(0, 0);
    // Refilling and then clearing the store must leave the removed line's text as it was.
    store.assign(QByteArray("new text"));
    store.clear();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]->text(), "kept line");
}

TEST(LineStore, LineAccessOutsideTheStoreGivesNothing)
{
    LineStore store;
    store.assign("a\nb");
    // Indices -1 and 2 lie outside the two lines and row 2 outside the two rows, so each lookup
    // gives nullptr.
    EXPECT_EQ(store.lineAt(-1), nullptr);
    EXPECT_EQ(store.lineAt(2), nullptr);
    EXPECT_EQ(store.lineAtRow(2), nullptr);
    // Index 5 has no exact row, giving -1, while the nearest row clamps to the last row, 1.
    EXPECT_EQ(store.rowOfIndexExact(5), -1);
    EXPECT_EQ(store.rowOfIndexNearest(5), 1);
    store.clear();
    EXPECT_EQ(store.lineCount(), 0);
    // An empty store has no rows, so its last row is -1.
    EXPECT_EQ(store.lastRow(), -1);
    // Text inserted into an empty store starts its first line.
    EXPECT_EQ(store.insertText({3, 3}, "z"), (TextPosition{0, 1}));
}

TEST(LineStore, WidthExtentGrowsPastLongLinesAndNeverShrinks)
{
    LineStore store;
    std::vector<int> reported;
    // The listener records each new extent; the starting 500 is never reported.
    store.setWidthExtentListener([&](int extent) { reported.push_back(extent); });
    EXPECT_EQ(store.widthExtent(), 500);
    store.insertText({0, 0}, QByteArray(500, 'a'));
    // A 500-byte line does not pass the starting extent of 500.
    EXPECT_EQ(store.widthExtent(), 500);
    store.insertCharacter(*store.lineAt(0), 0, 'b');
    // At 501 bytes the extent becomes 601, and the later 700-byte line gives 800: both are the
    // line length plus 100.
    EXPECT_EQ(store.widthExtent(), 601);
    store.removeCharacters(*store.lineAt(0), 0, 400);
    // Cutting the line to 101 bytes leaves the extent at 601.
    EXPECT_EQ(store.widthExtent(), 601);
    // This adds an empty line and a 700-byte line above the old line.
    store.insertText({0, 0}, "\n" + QByteArray(700, 'c') + "\n");
    EXPECT_EQ(reported, (std::vector<int>{601, 800}));
}

TEST(LineStore, MarkerNamesLeaveWithTheirLines)
{
    LineStore store;
    store.assign("a\nb\nc\nd");
    store.setMarkerLine("one", *store.lineAt(1));
    store.setMarkerLine("two", *store.lineAt(2));
    store.setMarkerLine("three", *store.lineAt(3));
    store.setMarkerLine("three", *store.lineAt(0));   // a name names one line
    EXPECT_FALSE(store.lineAt(3)->hasMarkers());
    store.deleteRange({0, 1}, {2, 0});                // takes lines 1 and 2 out
    EXPECT_EQ(store.markerLine("one"), nullptr);
    EXPECT_EQ(store.markerLine("two"), nullptr);
    EXPECT_EQ(store.markerLine("three"), store.lineAt(0));
    EXPECT_EQ(store.checkConsistency(), QString());
    store.removeMarker("three");
    EXPECT_FALSE(store.lineAt(0)->hasMarkers());
}

TEST_F(OutlineStore, CollapseHidesDescendantsAndExpandKeepsFoldedChildrenHidden)
{
    // Folding "void f()" hides only "body f", leaving rows 0 to 4.
    ASSERT_TRUE(store.collapse(line(1)));
    EXPECT_EQ(store.lastRow(), 4);
    ASSERT_TRUE(store.collapse(line(0)));
    EXPECT_EQ(store.lastRow(), 1);
    EXPECT_EQ(store.lineAtRow(1), &line(5));
    EXPECT_FALSE(store.collapse(line(0)));    // already folded
    EXPECT_FALSE(store.collapse(line(5)));    // no children
    EXPECT_FALSE(store.expand(line(1)));      // hidden

    ASSERT_TRUE(store.expand(line(0)));
    // Line 1 stays folded: its body stays hidden.
    EXPECT_EQ(store.lastRow(), 4);
    EXPECT_FALSE(line(2).isVisible());
    // Hidden "body f" has no exact row; the nearest row, like rowOf, is 1, the row of the folded
    // line above it.
    EXPECT_EQ(store.rowOfIndexExact(2), -1);
    EXPECT_EQ(store.rowOfIndexNearest(2), 1);
    EXPECT_EQ(store.rowOf(line(2)), 1);
    // Rows skip the hidden line: index 3 is row 2, and indexPosition maps row 2 back to index 3
    // while keeping character 4.
    EXPECT_EQ(store.rowOf(line(3)), 2);
    EXPECT_EQ(store.lineAtRow(2), &line(3));
    EXPECT_EQ(store.indexPosition({2, 4}), (TextPosition{3, 4}));
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST_F(OutlineStore, CopyByRowsBringsHiddenLinesAlongAndByIndexTakesExactlyTheRange)
{
    store.collapse(line(1));
    // Rows 1..2 are "void f()" (folded) and "void g()".
    EXPECT_EQ(store.copyRowRange({1, 0}, {2, 4}), "void f()\r\nbody f\r\nvoid");
    // 8 for "void f()", 2 per break, 6 for "body f" and 4 for "void" give 22.
    EXPECT_EQ(store.lengthOfRowRange({1, 0}, {2, 4}), 8 + 2 + 6 + 2 + 4);
    EXPECT_EQ(store.copyRange({1, 0}, {2, 4}), "void f()\r\nbody");

    LineStateList states;
    store.copyRowRange({0, 0}, {3, 0}, &states);
    // The folded "void f()" is the only state whose first value is 0; the second values repeat the
    // fixture's depth changes.
    EXPECT_EQ(states, (LineStateList{{1, 0}, {0, 1}, {1, 1}, {1, -1}, {1, 1}}));
}

TEST_F(OutlineStore, PastedLinesKeepTheirOutlineRelativeToWhereTheyGo)
{
    // Copy "class A" with "void f()" under it and paste it below "body g".
    LineStateList states;
    // Ending at {2, 0} copies two whole lines and a trailing break, yet states holds three
    // entries, one for the end line too.
    const QByteArray text = store.copyRange({0, 0}, {2, 0}, &states);
    EXPECT_EQ(states, (LineStateList{{1, 0}, {1, 1}, {1, 1}}));
    const QByteArray blob = states.serialize();
    std::optional<LineStateList> pasted = LineStateList::deserialize(blob);
    ASSERT_TRUE(pasted);
    // Pasted in front of "tail" at depth 0, "class A" takes depth 0, "void f()" depth 1, and
    // "tail" keeps depth 0.
    store.insertText({5, 0}, text, &*pasted);
    // The test expects all three states to be consumed, one for each line the text touches.
    EXPECT_TRUE(pasted->wasConsumedExactly());
    EXPECT_EQ(lineTexts(store).mid(5), (QByteArrayList{"class A", "void f()", "tail"}));
    EXPECT_EQ(depths(store), (std::vector<int>{0, 1, 2, 1, 2, 0, 1, 0}));
    EXPECT_EQ(store.checkConsistency(), QString());
}

// Inserting at the front of a line that owns children must not split it (its children and fold state stay with
// it) and must not add a break that was not in the text.
TEST_F(OutlineStore, InsertAtFrontOfParentKeepsItWholeAndAddsNoBreak)
{
    LineRecord *parent = &line(1);
    store.collapse(*parent);
    // Full text before the insertion, to show that exactly the given bytes were added and no extra
    // break.
    const QByteArray before = allText(store);

    // A new "p" line goes in front and "q" joins the start of the parent, so the end {2, 1} is
    // just after "q" on the parent, now at index 2.
    EXPECT_EQ(store.insertText({1, 0}, "p\r\nq"), (TextPosition{2, 1}));
    QByteArray expected = before;
    expected.insert(before.indexOf("void f()"), "p\r\nq");
    EXPECT_EQ(allText(store), expected);
    EXPECT_EQ(store.lineAt(2), parent);
    EXPECT_EQ(parent->text(), "qvoid f()");
    EXPECT_FALSE(parent->isExpanded());
    EXPECT_FALSE(line(3).isVisible());
    // The new "p" line takes the parent's depth 1, and the parent's children keep their depths
    // below it.
    EXPECT_EQ(depths(store), (std::vector<int>{0, 1, 1, 2, 1, 2, 0}));

    // A text ending in a break leaves the parent's text as it was.
    EXPECT_EQ(store.insertText({2, 0}, "r\n"), (TextPosition{3, 0}));
    // The parent moves down to index 3 behind the new line "r".
    EXPECT_EQ(store.lineAt(3), parent);
    EXPECT_EQ(parent->text(), "qvoid f()");
    EXPECT_EQ(store.lineAt(2)->text(), "r");
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST_F(OutlineStore, DeletingAParentLiftsItsChildrenWithTheirShape)
{
    // Folding "class A" first shows that deleting a folded parent still leaves its former children
    // visible.
    store.collapse(line(0));
    store.deleteLines(0, 0);
    EXPECT_EQ(lineTexts(store).first(), "void f()");
    // Every former descendant rises one level: 1, 2, 1, 2 become 0, 1, 0, 1.
    EXPECT_EQ(depths(store), (std::vector<int>{0, 1, 0, 1, 0}));
    // All five remaining lines are rows again.
    EXPECT_EQ(store.lastRow(), 4);
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST_F(OutlineStore, JoiningLinesKeepsTheFirstLineAndItsFold)
{
    LineRecord *classLine = &line(0);
    store.collapse(*classLine);
    store.deleteRange({0, 0}, {1, 0});
    EXPECT_EQ(store.lineAt(0), classLine);
    EXPECT_EQ(classLine->text(), "void f()");
    // "body f" rises from 2 to 1 under the kept record, while "void g()" and its body keep their
    // depths.
    EXPECT_EQ(depths(store), (std::vector<int>{0, 1, 1, 2, 0}));
    // The kept record is still folded, so only it and "tail" are rows.
    EXPECT_EQ(store.lastRow(), 1);
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST_F(OutlineStore, DeletedLinesGoBackWithTheirOutline)
{
    LineRecord *g = &line(3);
    store.collapse(*g);
    std::vector<OwnedLine> removed = store.deleteLines(3, 4);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].get(), g);
    EXPECT_EQ(store.lineCount(), 4);
    // Reinserting at the same indices in the same order restores the depths and the fold, so "body
    // g" is hidden again.
    store.insertLine(3, std::move(removed[0]));
    store.insertLine(4, std::move(removed[1]));
    EXPECT_EQ(depths(store), (std::vector<int>{0, 1, 2, 1, 2, 0}));
    EXPECT_FALSE(line(4).isVisible());
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST_F(OutlineStore, InsertLineAtRowGoesInFrontOfTheVisibleLine)
{
    store.collapse(line(1));
    // In front of "void g()" is the end of the folded block of "void f()": a sibling of "void g()" shows...
    LineRecord *sibling = store.insertLineAtRow(2, store.createLine("sibling", {1, -1}));
    EXPECT_EQ(store.indexOf(*sibling), 3);
    EXPECT_EQ(store.rowOf(*sibling), 2);
    // ...while a line at the depth of the folded block joins it, hidden, and reports the fold's row.
    LineRecord *hidden = store.insertLineAtRow(2, store.createLine("hidden", {1, 0}));
    EXPECT_EQ(store.indexOf(*hidden), 3);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(store.rowOf(*hidden), 1);
    // A row past the last row appends the line at the end.
    const LineRecord *end = store.insertLineAtRow(99, store.createLine("end"));
    EXPECT_EQ(store.lineAt(store.lineCount() - 1), end);
    EXPECT_EQ(store.checkConsistency(), QString());
}

TEST(LineStore, AnyChildrenFollowsTheOutline)
{
    LineStore store;
    store.assign("a\nb");
    EXPECT_FALSE(store.anyChildren());
    LineStateList nested{{1, 0}, {1, 1}};
    store.insertText({1, 1}, "\nc", &nested);
    EXPECT_TRUE(store.anyChildren());
    EXPECT_TRUE(store.hasChildren(*store.lineAt(1)));
    // Deleting "c" leaves no line with children.
    store.deleteLines(2, 2);
    EXPECT_FALSE(store.anyChildren());
}
