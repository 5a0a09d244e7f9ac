/*
 * Tests the marks file format, the AuxInfo index and the store that keeps outlines and markers for
 * documents in files under a Data folder. The format tests round-trip bytes, and feed damaged
 * input to the parsers, which must answer with an empty optional. The store tests write through
 * one AuxInfoStore, save, and reload through a second one. They then check the files under
 * Data/AuxInfo and Data/AuxInfoTemp, while RecordingOutput collects whatever the store reports.
 */
#include "editor/AuxInfoStore.h"

#include "app/StringRecord.h"
#include "platform/OutputSink.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::readBytes;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

// Two markers that differ in every field. One has an empty second text and -1 in its fourth field,
// so a round trip has to keep each kind of value.
const std::vector<StoredMarker> kMarkers = {
    {"bookmark1", "a note", 3, 7, 2, 0},
    {"breakpoint", "", 10, -1, 1, 1},
};

} // namespace

TEST(MarksFile, RoundTripsAndReadsTheOlderLayout)
{
    EXPECT_EQ(MarksFile::parse(MarksFile::serialize(kMarkers)), kMarkers);
    EXPECT_EQ(MarksFile::parse(MarksFile::serialize({})), std::vector<StoredMarker>{});

    // The older layout is written by hand: a text, three 32-bit values, then a text. The fourth
    // marker field, which this layout does not hold, comes back as -1.
    RecordWriter old;
    old.writeText("bm");
    old.writeUInt32(4);
    old.writeUInt32(1);
    old.writeUInt32(0);
    old.writeText("");
    const std::vector<StoredMarker> expected = {{"bm", "", 4, -1, 1, 0}};
    EXPECT_EQ(MarksFile::parseOldLayout(old.bytes()), expected);
}

TEST(MarksFile, RefusesDamagedFiles)
{
    const QByteArray good = MarksFile::serialize(kMarkers);
    QByteArray wrongVersion = good;
    // Only the first byte changes, so this version check is the one thing that can refuse the
    // input.
    wrongVersion[0] = 2;
    QByteArray hugeName = good;
    // hugeName splices seven bytes in for the single byte at offset 4. Like a cut file, a wrong
    // version or no bytes at all, it must parse to nothing.
    hugeName.replace(4, 1, QByteArray("\xff\xff\xff\xff\xff\xff\x7f", 7));
    for (const QByteArray &bad : {good.left(good.size() - 1), wrongVersion, hugeName, QByteArray()})
        EXPECT_FALSE(MarksFile::parse(bad).has_value());
    // Four bytes cannot hold the older layout's three 32-bit values, so this input is refused as
    // well.
    EXPECT_FALSE(MarksFile::parseOldLayout(QByteArray("\x02" "bm\x04", 4)).has_value());
}

TEST(AuxInfoStore, IndexRoundTripsWithTheShortAndTheWideCount)
{
    AuxInfoStore::Index small{{"/a/B.java.lines", "B1.lines"}, {"/a/B.java.marks", "B1.marks"}};
    const QByteArray smallBytes = AuxInfoStore::serializeIndex(small);
    // With two entries, the count fills the first two bytes, low byte first.
    EXPECT_EQ(smallBytes.left(2), QByteArray("\x02\x00", 2));
    EXPECT_EQ(AuxInfoStore::parseIndex(smallBytes), small);

    AuxInfoStore::Index large;
    // 0xFFFF entries no longer fit the short count. The two bytes ff ff are written as a marker,
    // followed by the 32-bit count 65535, low byte first, which gives ff ff ff ff 00 00.
    for (int i = 0; i < 0xFFFF; ++i)
        large.insert(QString::number(i), QStringLiteral("v"));
    const QByteArray largeBytes = AuxInfoStore::serializeIndex(large);
    EXPECT_EQ(largeBytes.left(6), QByteArray("\xff\xff\xff\xff\x00\x00", 6));
    EXPECT_EQ(AuxInfoStore::parseIndex(largeBytes), large);
}

TEST(AuxInfoStore, DamagedIndexIsRefused)
{
    const QByteArray good = AuxInfoStore::serializeIndex({{"k", "v"}});
    // A count the remaining bytes cannot hold, a cut record, and a wide count without its 32 bits.
    for (const QByteArray &bad : {QByteArray("\xfe\xff", 2) + good.mid(2), good.left(good.size() - 1),
                                  QByteArray("\xff\xff\x01", 3), QByteArray("\x01", 1)})
        EXPECT_FALSE(AuxInfoStore::parseIndex(bad).has_value());
}

TEST(AuxInfoStore, OutlineAndMarkersAreStoredUnderTheDocumentPath)
{
    ScratchDir dir;
    RecordingOutput output;
    const QString document = dir.write("src/Main.java", "x\n");
    AuxInfoStore store(dir.file("Data"));
    // Unlike the all-{1, 0} list written below, this outline is kept on disk.
    const LineStateList nested{{1, 0}, {0, 1}, {1, 0}};

    ASSERT_TRUE(store.writeOutline(document, nested, output));
    ASSERT_TRUE(store.writeMarkers(document, kMarkers, output));
    // Index keys are the document path plus ".lines" or ".marks". The file names take the
    // document's base name with "1" appended.
    EXPECT_EQ(store.index().value(document + ".lines"), "Main1.lines");
    EXPECT_EQ(store.index().value(document + ".marks"), "Main1.marks");
    ASSERT_TRUE(store.save(output));

    // A second store on the same folder knows only what save wrote to disk, so these checks read
    // the index file, not the first store's memory.
    AuxInfoStore reread(dir.file("Data"));
    ASSERT_TRUE(reread.load(output));
    EXPECT_EQ(reread.readOutline(document), nested);
    EXPECT_EQ(reread.readMarkers(document), kMarkers);

    // A flat outline removes the stored one with its file.
    ASSERT_TRUE(reread.writeOutline(document, LineStateList{{1, 0}, {1, 0}}, output));
    EXPECT_FALSE(reread.index().contains(document + ".lines"));
    EXPECT_FALSE(QFileInfo::exists(dir.file("Data/AuxInfo/Main1.lines")));
    // No markers and no markers file: nothing is written.
    ASSERT_TRUE(reread.writeMarkers(dir.file("Other.java"), {}, output));
    EXPECT_FALSE(reread.index().contains(dir.file("Other.java") + ".marks"));
    // None of the writes, the save or the load reported anything.
    EXPECT_TRUE(output.lines().isEmpty());
}

TEST(AuxInfoStore, MarksFilesArePreferredToTheOlderLayout)
{
    ScratchDir dir;
    RecordingOutput output;
    const QString document = dir.write("A.java", "x\n");
    RecordWriter old;
    old.writeText("old");
    old.writeUInt32(1);
    old.writeUInt32(1);
    old.writeUInt32(0);
    old.writeText("");
    // A1.aux holds one marker in the older layout and A1.marks holds kMarkers. Only the .aux file
    // is in the index, under the bare document path.
    dir.write("Data/AuxInfo/A1.aux", old.bytes());
    dir.write("Data/AuxInfo/A1.marks", MarksFile::serialize(kMarkers));
    dir.write("Data/AuxInfo.bin", AuxInfoStore::serializeIndex({{document, "A1.aux"}}));

    AuxInfoStore store(dir.file("Data"));
    ASSERT_TRUE(store.load(output));
    // With only the .aux entry indexed, readMarkers returns the older layout's single marker.
    ASSERT_EQ(store.readMarkers(document)->size(), 1u);
    EXPECT_EQ(store.readMarkers(document)->front().name, "old");

    // Once markers are written, readMarkers returns the new set instead of the older record.
    ASSERT_TRUE(store.writeMarkers(document, kMarkers, output));
    EXPECT_EQ(store.readMarkers(document), kMarkers);
}

TEST(AuxInfoStore, StartupMaintenanceKeepsLiveEntriesOfEveryKindAndMovesOrphans)
{
    ScratchDir dir;
    RecordingOutput output;
    const QString live = dir.write("Live.java", "x\n");
    const QString gone = dir.file("Gone.java");
    // Files exist for the live document's three kinds and for the gone document's marks.
    // Missing1.marks and Gone2.lines are never created.
    for (const char *name : {"Live1.lines", "Live1.marks", "Live1.aux", "Gone1.marks"})
        dir.write(QStringLiteral("Data/AuxInfo/") + name, "data");
    const AuxInfoStore::Index index{
        {live + ".lines", "Live1.lines"},
        {live + ".marks", "Live1.marks"},
        {live, "Live1.aux"},
        {live + ".extra.marks", "Missing1.marks"},   // the auxiliary file is gone
        {gone + ".marks", "Gone1.marks"},             // the document is gone
        {gone + ".lines", "Gone2.lines"},             // both are gone
    };
    dir.write("Data/AuxInfo.bin", AuxInfoStore::serializeIndex(index));

    AuxInfoStore store(dir.file("Data"));
    ASSERT_TRUE(store.load(output));

    const QStringList kept = store.index().keys();
    // Only the three entries whose document and file both exist remain; the expected order is the
    // one keys() gives.
    EXPECT_EQ(kept, (QStringList{live, live + ".lines", live + ".marks"}));
    EXPECT_FALSE(QFileInfo::exists(dir.file("Data/AuxInfo/Gone1.marks")));
    // The orphan is moved into AuxInfoTemp with its contents, not deleted.
    EXPECT_EQ(readBytes(dir.file("Data/AuxInfoTemp/Gone1.marks")), "data");
}

TEST(AuxInfoStore, DamagedIndexIsReportedAndLeftOnDisk)
{
    ScratchDir dir;
    RecordingOutput output;
    // Nine bytes that parseIndex cannot read as an index.
    const QByteArray damaged("\x09\x00garbage", 9);
    const QString index = dir.write("Data/AuxInfo.bin", damaged);
    AuxInfoStore store(dir.file("Data"));
    // load fails and leaves the index empty. It reports once, naming the index file, and leaves
    // that file's bytes as they were.
    EXPECT_FALSE(store.load(output));
    EXPECT_TRUE(store.index().isEmpty());
    ASSERT_EQ(output.lines().size(), 1);
    EXPECT_TRUE(output.lines()[0].contains(index));
    EXPECT_EQ(readBytes(index), damaged);
}
