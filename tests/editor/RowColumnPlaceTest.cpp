#include "editor/RowColumnPlace.h"

#include "editor/LineStore.h"

#include <gtest/gtest.h>

using namespace tovan;

TEST(RowColumnPlace, DisplayColumnsWithTabs)
{
    struct Case
    {
        QByteArray line;
        int column;
        int tabWidth;
        int byte;
    };
    const Case cases[] = {
        {"abcdef", 1, 4, 0},
        {"abcdef", 4, 4, 3},     // before the character that covers column 4
        {"abcdef", 0, 4, 0},
        {"abcdef", -3, 4, 0},
        {"abcdef", 40, 4, 6},    // past the end: the line's end
        {"", 5, 4, 0},
        {"\tx", 1, 4, 0},        // the tab covers columns 1 to 4
        {"\tx", 4, 4, 0},
        {"\tx", 5, 4, 1},
        {"ab\tx", 3, 4, 2},      // a tab after two characters reaches the next multiple
        {"ab\tx", 5, 4, 3},
        {"ab\tx", 5, 8, 2},
        {"\xc3\xa9t\xc3\xa9", 2, 4, 2}, // UTF-8: one column per character
        {"\xc3\xa9t\xc3\xa9", 3, 4, 3},
        {"\xe9t\xe9", 2, 4, 1},   // not UTF-8: one column per byte, as shown
    };
    for (const Case &c : cases)
        EXPECT_EQ(byteOfDisplayColumn(c.line, c.column, c.tabWidth), c.byte)
            << c.line.toHex().constData() << " column " << c.column;
}

// A line inside folded blocks is shown: every fold that hides it opens, folds elsewhere stay.
TEST(RowColumnPlace, TheLineIsUnfolded)
{
    LineStore store;
    LineStateList states{{1, 0}, {1, 1}, {1, 1}, {1, -1}, {1, 1}, {1, -2}};
    store.assign("class A\nvoid f()\n\tbody f\nvoid g()\nbody g\ntail", &states);
    ASSERT_TRUE(store.collapse(*store.lineAt(1)));
    ASSERT_TRUE(store.collapse(*store.lineAt(3)));
    ASSERT_TRUE(store.collapse(*store.lineAt(0)));

    EXPECT_EQ(revealRowAndColumn(store, 3, 5, 4), (TextPosition{2, 1}));
    EXPECT_TRUE(store.lineAt(2)->isVisible());
    EXPECT_FALSE(store.lineAt(4)->isVisible());
    EXPECT_EQ(revealRowAndColumn(store, 99, 2, 4), (TextPosition{5, 1})); // the last line
    EXPECT_EQ(revealRowAndColumn(store, 0, 1, 4), (TextPosition{0, 0}));
    EXPECT_EQ(store.checkConsistency(), QString());
}
