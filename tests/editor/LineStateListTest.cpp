/*
 * Tests LineStateList's serialized form (a little-endian 32-bit byte count followed by 16-bit
 * value pairs), how deserialize refuses short or inconsistent data and normalizes the expanded
 * flag, its reading cursor, and how LineStore clamps the depth deltas it is given when lines are
 * created.
 */
#include "editor/LineStateList.h"
#include "editor/LineStore.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace tovan;

namespace {

// Builds expected bytes by hand, with a 4-byte little-endian count followed by each value as 2
// little-endian bytes. The count is written as given, not computed, so tests can forge counts that
// disagree with the data.
QByteArray stateBytes(quint32 byteCount, std::initializer_list<qint16> values)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(byteCount, bytes.data());
    for (qint16 value : values) {
        char le[2];
        qToLittleEndian(value, le);
        bytes.append(le, 2);
    }
    return bytes;
}

} // namespace

TEST(LineStateList, SerialisedFormIsByteCountThenLittleEndianPairs)
{
    const LineStateList list{{1, 0}, {0, 1}, {1, -2}};
    const QByteArray bytes = list.serialize();
    // Three pairs are six 16-bit values, so the count is 12 bytes.
    EXPECT_EQ(bytes, stateBytes(12, {1, 0, 0, 1, 1, -2}));
    EXPECT_EQ(LineStateList::deserialize(bytes), list);
    EXPECT_EQ(LineStateList::deserialize(LineStateList().serialize()), LineStateList());
}

TEST(LineStateList, DamagedDataIsRefusedOrNormalised)
{
    EXPECT_FALSE(LineStateList::deserialize(QByteArray("\x08\x00\x00", 3)));       // no complete count
    EXPECT_FALSE(LineStateList::deserialize(stateBytes(8, {1, 0})));              // count beyond the data
    EXPECT_FALSE(LineStateList::deserialize(stateBytes(6, {1, 0, 1})));           // half a pair
    EXPECT_FALSE(LineStateList::deserialize(stateBytes(0xFFFFFFFC, {1, 0})));     // absurd count
    // Trailing bytes after the counted pairs are ignored; expanded flags other than 0 count as 1.
    const std::optional<LineStateList> list = LineStateList::deserialize(stateBytes(4, {7, 1, 9, 9}));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (LineStateList{{1, 1}}));
}

TEST(LineStateList, ConsumptionNoticesShortAndLongLists)
{
    LineStateList list{{0, 0}, {1, 1}};
    EXPECT_EQ(list.takeNext(), (LineState{0, 0}));
    EXPECT_FALSE(list.wasConsumedExactly());
    EXPECT_EQ(list.takeNext(), (LineState{1, 1}));
    EXPECT_TRUE(list.wasConsumedExactly());
    // Reading past the end yields {1, 0} and makes the list no longer consumed exactly; rewind
    // starts again from the first entry.
    EXPECT_EQ(list.takeNext(), (LineState{1, 0}));
    EXPECT_FALSE(list.wasConsumedExactly());
    list.rewind();
    EXPECT_EQ(list.takeNext(), (LineState{0, 0}));

    EXPECT_TRUE(list.isNested());
    EXPECT_FALSE((LineStateList{{1, 0}, {1, -1}, {0, 0}}).isNested());
    EXPECT_TRUE((LineStateList{{1, 0}, {1, 2}}).hasDeltaAboveOne());
}

// Outside data may ask for any delta: lines go at most one level deeper than the line before, never above the top
// level, and never deeper than the store's limit.
TEST(LineStateList, OutsideDeltasAreClampedWhenLinesAreCreated)
{
    LineStore store;
    // Trace: b's delta 32767 becomes +1 (depth 1), c's +5 becomes +1 (depth 2), d's -32768 stops
    // at the top (0), and e and f go one level deeper each; f is hidden because e is collapsed.
    LineStateList states{{1, 0}, {1, 32767}, {1, 5}, {1, -32768}, {0, 1}, {1, 1}};
    store.assign("a\nb\nc\nd\ne\nf", &states);
    std::vector<int> depths;
    for (int i = 0; i < store.lineCount(); ++i)
        depths.push_back(store.lineAt(i)->depth());
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_FALSE(store.lineAt(5)->isVisible());
    EXPECT_EQ(store.checkConsistency(), QString());

    LineStore deep;
    LineStateList climbing;
    QByteArray text = "x";
    // Ten more deeper steps than the limit still leave the last line at exactly kMaxDepth.
    for (int i = 0; i < LineStore::kMaxDepth + 10; ++i) {
        climbing.append({1, 1});
        text += "\nx";
    }
    deep.assign(text, &climbing);
    EXPECT_EQ(deep.lineAt(deep.lineCount() - 1)->depth(), LineStore::kMaxDepth);
    EXPECT_EQ(deep.checkConsistency(), QString());
}
