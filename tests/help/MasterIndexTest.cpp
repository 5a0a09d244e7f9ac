/*
 * Tests the merged help keyword list and the help index built from a folder of index files.
 * MasterIndex::merge orders keywords from several sorted files into entries that
 * MasterIndex::entry makes from a 1-based file number and a position. write stores that list in
 * MasterIndex.bin for a given set of files, and read returns it only for that same set.
 * helpTargetLocation turns a topic location into a page path. buildHelpIndex ties these together:
 * it gathers index files, merges or reuses the cache, and answers keyword lookups.
 */
#include "help/HelpIndexBuilder.h"
#include "help/MasterIndex.h"
#include "objects/IndexFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

// merge numbers files from 1, so the callback shifts back to the 0-based vector; counts tells
// merge how many keywords each file has.
std::vector<std::uint32_t> mergeLists(const std::vector<QStringList> &files)
{
    std::vector<int> counts;
    for (const QStringList &file : files)
        counts.push_back(int(file.size()));
    return MasterIndex::merge(counts, [&](int file, int position) { return files[std::size_t(file - 1)][position]; });
}

// An index file with sorted keywords, each keyword one topic on its own page.
QString writeIndex(const ScratchDir &folder, const QString &name, const QStringList &keywords, const QString &title)
{
    RecordingOutput output;
    const QString path = folder.file(name);
    CXIndexFile index(path, output);
    auto make = [](auto content) {
        auto property = std::make_unique<IndexProperty>();
        property->content = std::move(content);
        return property;
    };
    index.assignProperty("Title", make(title));
    IndexProperty::Array sorted, files, items;
    IndexProperty::Dictionary map;
    // Keyword i gets file i, an item pairing the keyword with the text of i, and a Keywords entry
    // listing the single number i, so each keyword has its own topic and page.
    for (int i = 0; i < keywords.size(); ++i) {
        sorted.elements.push_back(make(keywords[i]));
        files.elements.push_back(make(keywords[i] + ".html"));
        items.elements.push_back(make(IndexProperty::Pair{make(keywords[i]), make(QString::number(i))}));
        IndexProperty::List numbers;
        numbers.elements.push_back(make(qint32(i)));
        map.entries.assign(keywords[i], make(std::move(numbers)));
    }
    index.assignProperty("SortedKeywords", make(std::move(sorted)));
    index.assignProperty("Files", make(std::move(files)));
    index.assignProperty("Items", make(std::move(items)));
    index.assignProperty("Keywords", make(std::move(map)));
    // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a helper that
    // returns a value.
    EXPECT_TRUE(index.save());
    return path;
}

} // namespace

TEST(MasterIndex, MergesCaseInsensitivelyWithTiesByFileNumber)
{
    using MasterIndex::entry;
    // Comparison ignores case: apple, banana, Cherry and date alternate between files 1 and 2.
    EXPECT_EQ(mergeLists({{"apple", "Cherry"}, {"banana", "date"}}),
              (std::vector<std::uint32_t>{entry(1, 0), entry(2, 0), entry(1, 1), entry(2, 1)}));
    // List and list compare equal, so file 1's entry comes before file 3's. The empty file 2
    // contributes no entries.
    EXPECT_EQ(mergeLists({{"List", "map"}, {}, {"list", "Map"}}),
              (std::vector<std::uint32_t>{entry(1, 0), entry(3, 0), entry(1, 1), entry(3, 1)}));
    EXPECT_TRUE(mergeLists({}).empty());
}

// The cache is used only for exactly the set it was made for, whole.
TEST(MasterIndex, CacheValidity)
{
    const ScratchDir folder;
    const QString a = folder.write("a.index", "aaaa");
    const QString b = folder.write("b.index", "bb");
    const std::vector<MasterIndex::SetMember> set{MasterIndex::setMemberOf(a, 2), MasterIndex::setMemberOf(b, 1)};
    const std::vector<std::uint32_t> entries{MasterIndex::entry(1, 0), MasterIndex::entry(2, 0), MasterIndex::entry(1, 1)};
    ASSERT_TRUE(MasterIndex::write(folder.path(), set, entries));

    RecordingOutput output;
    std::vector<std::uint32_t> read;
    EXPECT_TRUE(MasterIndex::read(folder.path(), set, read, output));
    EXPECT_EQ(read, entries);

    struct Case
    {
        const char *what;
        std::vector<MasterIndex::SetMember> set;
    };
    auto changed = set;
    changed[1].size += 1;
    auto touched = set;
    touched[0].modifiedMs += 1000; // one file's own time, not the newest
    auto added = set;
    added.push_back(MasterIndex::setMemberOf(folder.write("c.index", ""), 0)); // a file without keywords
    auto swapped = set;
    std::swap(swapped[0].path, swapped[1].path);
    // Each of these sets differs from the written one in a single way, and every one must be
    // refused.
    const Case differing[] = {{"size", changed}, {"time", touched}, {"file added", added},
                              {"order", swapped}, {"file left out", {set[0]}}};
    for (const Case &c : differing)
        EXPECT_FALSE(MasterIndex::read(folder.path(), c.set, read, output)) << c.what;
    // output has gathered all five refused reads above, so this checks that none of them warned.
    EXPECT_TRUE(output.lines().isEmpty()); // a different set is no damage

    QFile bin(folder.file("MasterIndex.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadWrite));
    // Cutting four bytes off the file turns a refusal into damage, which is reported once as a
    // warning naming the file.
    ASSERT_TRUE(bin.resize(bin.size() - 4));
    bin.close();
    EXPECT_FALSE(MasterIndex::read(folder.path(), set, read, output));
    ASSERT_EQ(output.lines().size(), 1);
    EXPECT_TRUE(output.lines().first().startsWith("Warning: ") && output.lines().first().contains("MasterIndex.bin"));
}

TEST(MasterIndex, WordsOfTheFile)
{
    std::vector<std::uint32_t> entries;
    EXPECT_TRUE(MasterIndex::parse(QByteArray("\x01\x00\xff\xff\x05\x00\x00\x01\x00\x00\x00\x00", 12), entries));
    EXPECT_EQ(entries, std::vector<std::uint32_t>{0x01000005u});
    EXPECT_FALSE(MasterIndex::parse(QByteArray("\x02\x00\xff\xff\x00\x00\x00\x00", 8), entries)); // marker
    EXPECT_FALSE(MasterIndex::parse(QByteArray("\x01\x00\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00", 12), entries));
    EXPECT_FALSE(MasterIndex::parse(QByteArray("\x01\x00\xff\xff\x05\x00\x00\x01", 8), entries)); // no end word
}

TEST(HelpTarget, Locations)
{
    // Locations index Files from 0, so "1" is one.html and "3" is three.html.
    const QStringList files{"zero.html", "one.html", "", "three.html"};
    struct Case
    {
        QString folder;
        QString title;
        ScriptValue location;
        QString target;
    };
    // An empty anchor after '#', or a bare integer, takes the title as the anchor; a plain numeric
    // string gives the page alone.
    const Case cases[] = {
        {"/docs/", "Intro", ScriptValue(QString("3#")), "/docs/three.html#Intro"},
        {"/docs/", "Intro", ScriptValue(QString("3#intro")), "/docs/three.html#intro"},
        {"/docs/", "Intro", ScriptValue(3), "/docs/three.html#Intro"},
        {"/docs/", "Intro", ScriptValue(QString("1")), "/docs/one.html"},
        {"/docs", "Intro", ScriptValue(QString("1")), "/docs/one.html"}, // the separator is added
        {"/docs/", "Intro", ScriptValue(QString("4")), ""},              // past Files
        {"/docs/", "Intro", ScriptValue(-1), ""},
        {"/docs/", "Intro", ScriptValue(QString("x#y")), ""},
        {"/docs/", "Intro", ScriptValue(QString("-1")), ""},
        {"/docs/", "Intro", ScriptValue(QString("2")), ""},              // an empty Files entry
        {"/docs/", "", ScriptValue(QString("1")), ""},                   // no title
        {"/docs/", "Intro", ScriptValue(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(helpTargetLocation(c.folder, files, c.title, c.location), c.target)
            << c.folder.toStdString() << " " << c.title.toStdString();
}

// The set: index files of the folders by path, master.index never, a file whose document folder is empty left out;
// the next build reads the cached list, a change of the set merges again.
TEST(HelpIndexBuilder, BuildsTheSetAndCachesTheMergedList)
{
    const ScratchDir documents;
    const ScratchDir data;
    writeIndex(documents, "b.index", {"banana", "date"}, "Bees");
    writeIndex(documents, "A.index", {"apple", "Cherry"}, "Apples");
    writeIndex(documents, "master.index", {"aardvark"}, "Master");
    writeIndex(documents, "skipped.index", {"avocado"}, "Skipped");
    HelpIndexPlaces places;
    places.indexFolders = {documents.path()};
    places.cacheFolder = data.path();
    // Giving skipped.index no document folder is what leaves it out of the set.
    const auto folderOf = [](const QString &name) { return name == "skipped.index" ? QString() : "/docs/" + name; };
    RecordingOutput output;

    const std::shared_ptr<HelpIndex> built = buildHelpIndex(places, folderOf, output);
    // Members follow path order, A.index then b.index, and master.index is not a member.
    ASSERT_EQ(built->members().size(), 2u);
    EXPECT_EQ(built->members()[0].title, "Apples");
    EXPECT_EQ(built->members()[1].title, "Bees");
    QStringList keywords;
    for (qsizetype row = 0; row < built->size(); ++row)
        keywords << built->keyword(row);
    EXPECT_EQ(keywords, QStringList({"apple", "banana", "Cherry", "date"}));
    // firstNotLess gives the first row not less than the text: "ba" lands on banana at row 1, and
    // "zzz" on 4, one past the last row.
    EXPECT_EQ(built->firstNotLess("ba"), 1);
    EXPECT_EQ(built->firstNotLess("zzz"), 4);
    // Of the four keywords only banana contains "an".
    EXPECT_EQ(built->containing("an", 10), std::vector<qsizetype>{1});
    const auto targets = built->targets(2);
    ASSERT_TRUE(targets.isObject());
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();

    const QString bin = data.file("MasterIndex.bin");
    // Comparing modification times shows whether the second build rewrote the cache.
    const QDateTime written = QFileInfo(bin).lastModified();
    QFile::remove(data.file("MasterIndex.bin.unused"));
    EXPECT_EQ(buildHelpIndex(places, folderOf, output)->size(), 4);
    EXPECT_EQ(QFileInfo(bin).lastModified(), written); // read, not merged again

    writeIndex(documents, "c.index", {"apricot"}, "Cs");
    const std::shared_ptr<HelpIndex> grown = buildHelpIndex(places, folderOf, output);
    // apricot sorts between apple and banana, so it takes row 1 in the re-merged list of five.
    EXPECT_EQ(grown->size(), 5);
    EXPECT_EQ(grown->keyword(1), "apricot");
}
