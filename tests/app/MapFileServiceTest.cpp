/*
 * Tests MapFileService, which resolves names to .map files in a data folder and keeps one shared
 * MapFile per file until releaseAll(). The fixture creates a scratch Data folder and a
 * RecordingOutput that collects warnings, and builds the service over both. Its get() helper calls
 * getMapFile, records a test failure on an error result and returns nullptr for it. Tests cover
 * name checking, mapping every spelling of a path to one cached object, the create and empty
 * flags, releaseAll writing only modified files and emptying the cache, failed writes,
 * deleteMapFile, damaged files, value lookup with a default, and concurrent opening.
 */
#include "app/MapFileService.h"
#include "platform/OutputSink.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <thread>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::readBytes;
using tovan::test::ScratchDir;

namespace {


// The bytes of a literal, without its terminating NUL.
template <size_t N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the literal's terminating NUL, so N - 1 bytes are kept. Embedded \x00 bytes survive
    // because the length comes from the array type, not from a search for NUL.
    return QByteArray(literal, N - 1);
}

// Name "n", one entry a = 1 (32-bit integer).
const QByteArray smallMap = bytes("\x01n\x01" "a\x03\x00\x01\x00\x00\x00\x00");

class MapFileServiceTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so scratch exists before dataDirectory is derived
    // from it, and service receives the finished path and output. The folder itself is created
    // only in the body, after the service is constructed.
    MapFileServiceTest() : dataDirectory(scratch.file("Data")), service(dataDirectory, output)
    {
        QDir().mkpath(dataDirectory);
    }

    std::shared_ptr<MapFile> get(const QString &name, bool create = true, bool empty = false)
    {
        // create and empty pass straight through, so the defaults open the file or create it.
        const ScriptResult<std::shared_ptr<MapFile>> result = service.getMapFile(name, create, empty);
        EXPECT_FALSE(result.isError()) << name.toStdString();
        return result.isError() ? nullptr : result.value();
    }

    QString dataFile(const QString &name) const { return dataDirectory + u'/' + name; }

    ScratchDir scratch;
    QString dataDirectory;
    RecordingOutput output;
    MapFileService service;
};

} // namespace

TEST_F(MapFileServiceTest, NameWithAnotherExtensionIsAnObjectError)
{
    const ScriptResult<std::shared_ptr<MapFile>> opened = service.getMapFile(QStringLiteral("notes.txt"));
    ASSERT_TRUE(opened.isError());
    EXPECT_EQ(opened.error().code, 1000);
    // Each rejection gives code 1000 and names the calling function, with the given name after a
    // newline inside the quotes.
    EXPECT_EQ(opened.error().description, QStringLiteral("Parameter 1 \"\nnotes.txt\" in call to getMapFile() is not a .map file"));

    const ScriptResult<ScriptValue> value = service.getMapFileValue(QStringLiteral("a\\b.v2"), QStringLiteral("k"), 1);
    ASSERT_TRUE(value.isError());
    EXPECT_EQ(value.error().description, QStringLiteral("Parameter 1 \"\na\\b.v2\" in call to getMapFileValue() is not a .map file"));

    const ScriptResult<bool> deleted = service.deleteMapFile(QStringLiteral("old.map.bak"));
    ASSERT_TRUE(deleted.isError());
    EXPECT_EQ(deleted.error().description, QStringLiteral("Parameter 1 \"\nold.map.bak\" in call to deleteMapFile() is not a .map file"));

    // A dot in a folder name is no extension; the extension compares without regard to case.
    QDir().mkpath(dataFile(QStringLiteral("v1.2")));
    // The dot in "v1.2" belongs to a folder, so ".map" is appended to "v1.2/settings", while
    // "Upper.MAP" already counts as a .map name and is used as it is.
    for (const auto &[name, file] : {std::pair{QStringLiteral("v1.2/settings"), QStringLiteral("v1.2/settings.map")},
                                     std::pair{QStringLiteral("Upper.MAP"), QStringLiteral("Upper.MAP")}}) {
        const std::shared_ptr<MapFile> map = get(name);
        ASSERT_NE(map, nullptr) << name.toStdString();
        EXPECT_EQ(map->fileName(), dataFile(file));
        EXPECT_TRUE(QFile::exists(dataFile(file)));
    }
}

TEST_F(MapFileServiceTest, EverySpellingOfOneFileGivesOneObjectInTheDataFolder)
{
    ScratchDir elsewhere;
    const QString previousDirectory = QDir::currentPath();
    // Moving the current folder elsewhere shows that a bare name resolves under the data folder,
    // because the other folder stays empty.
    QDir::setCurrent(elsewhere.path());
    const std::shared_ptr<MapFile> first = get(QStringLiteral("Prefs"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fileName(), dataFile(QStringLiteral("Prefs.map")));
    EXPECT_TRUE(QFile::exists(dataFile(QStringLiteral("Prefs.map"))));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "a bare name never means the current folder";

    // The link gives a second real path to the same file, so getting the same object back through
    // it requires the service to compare resolved paths.
    QFile::link(dataDirectory, scratch.file("linked"));
    // The six spellings cover: with and without extension, a "./" prefix, ".." segments with
    // either separator, an absolute path, and a path through the link. Each must return the very
    // pointer of the first opening.
    for (const QString &name : {QStringLiteral("Prefs.map"), QStringLiteral("./Prefs"), QStringLiteral("sub/../Prefs.map"),
                                QStringLiteral("sub\\..\\Prefs"), dataFile(QStringLiteral("Prefs.map")),
                                scratch.file("linked/Prefs.map")})
        EXPECT_EQ(get(name), first) << name.toStdString();
    // The current folder is restored before the file is removed, so later tests do not run inside
    // a scratch folder that is about to be deleted.
    QDir::setCurrent(previousDirectory);

    // Even with the file gone from disk, the cached object stays the one object.
    QFile::remove(dataFile(QStringLiteral("Prefs.map")));
    // The cached object outlives its file on disk: the lookup does not go back to the disk.
    EXPECT_EQ(get(QStringLiteral("Prefs")), first);
    // preferencesMap() is the same object that get() returns for the name "Preferences".
    EXPECT_EQ(service.preferencesMap(), get(QStringLiteral("Preferences")));
}

TEST_F(MapFileServiceTest, OpensOrCreatesAsAsked)
{
    struct Case {
        const char *label;
        bool fileExists;
        bool create;
        bool empty;
        bool opened;
        qsizetype entries;
    };
    // Columns: whether the file is written first, the create and empty flags, whether an object is
    // expected, and its entry count. The last row shows that create with empty refuses a file that
    // already exists and leaves it in place.
    const Case cases[] = {
        {"missing, no create", false, false, false, false, 0},
        {"missing, create", false, true, false, true, 0},
        {"missing, create empty", false, true, true, true, 0},
        {"existing, read", true, false, false, true, 1},
        {"existing, create reads", true, true, false, true, 1},
        {"existing, create empty makes no new file", true, true, true, false, 0},
    };
    // Each row gets its own case<N>.map, so no row can see an object cached by an earlier one.
    int number = 0;
    for (const Case &c : cases) {
        const QString name = QStringLiteral("case%1.map").arg(++number);
        if (c.fileExists)
            scratch.write("Data/" + name, smallMap);
        const std::shared_ptr<MapFile> map = get(name, c.create, c.empty);
        ASSERT_EQ(map != nullptr, c.opened) << c.label;
        // The file exists afterwards whenever an object was opened, so opening with create writes
        // the file at once rather than on release.
        EXPECT_EQ(QFile::exists(dataFile(name)), c.fileExists || c.opened) << c.label;
        // After a failed opening, a plain get() of the same name must succeed, which proves the
        // failure left nothing in the cache.
        if (map)
            EXPECT_EQ(map->count(), c.entries) << c.label;
        else
            EXPECT_NE(get(name, true, false), nullptr) << c.label << ": a failed opening is not cached";
    }
    // A path that cannot be read or made gives nothing.
    QDir().mkpath(dataFile(QStringLiteral("folder.map")));
    // folder.map is a directory, so it can be neither read nor made, and no/such/folder/x has
    // parent folders that are not created.
    EXPECT_EQ(get(QStringLiteral("folder")), nullptr);
    EXPECT_EQ(get(QStringLiteral("no/such/folder/x")), nullptr);
}

TEST_F(MapFileServiceTest, ReleaseAllWritesExactlyTheModifiedFiles)
{
    // Written by hand with a duplicate key: any rewrite would change these bytes.
    const QByteArray untouchedBytes = bytes("\x00\x01" "a\x03\x00\x01\x00\x00\x00\x01" "a\x03\x00\x02\x00\x00\x00\x00");
    // smallMap's one entry is a = 1, and the test later adds "b" and reads both back from disk.
    scratch.write("Data/untouched.map", untouchedBytes);
    scratch.write("Data/changed.map", smallMap);
    // With "a" stored twice, lookup returns the later value, 2. Only reading this file must not
    // mark it modified.
    ASSERT_EQ(get(QStringLiteral("untouched"))->lookup(QStringLiteral("a")), ScriptValue(2));
    const std::shared_ptr<MapFile> changed = get(QStringLiteral("changed"));
    changed->add(QStringLiteral("b"), QStringLiteral("new"));
    get(QStringLiteral("fresh"));

    // The fresh file was written when it was opened. releaseAll then saves only modified objects
    // and empties the cache, so the untouched file keeps its hand-written bytes and no warning
    // appears.
    service.releaseAll();
    EXPECT_EQ(readBytes(dataFile(QStringLiteral("untouched.map"))), untouchedBytes);
    // Two zero bytes are an empty name record followed by the empty key record that ends the map.
    EXPECT_EQ(readBytes(dataFile(QStringLiteral("fresh.map"))), QByteArray(2, '\0')) << "a new file gets its name and terminator";
    EXPECT_TRUE(output.lines().isEmpty());

    const std::shared_ptr<MapFile> reread = get(QStringLiteral("changed"));
    EXPECT_NE(reread, changed) << "the cache was emptied";
    EXPECT_EQ(reread->name(), "n");
    EXPECT_EQ(reread->lookup(QStringLiteral("a")), ScriptValue(1));
    EXPECT_EQ(reread->lookup(QStringLiteral("b")), ScriptValue(QStringLiteral("new")));
}

TEST_F(MapFileServiceTest, FailedWriteIsReportedAndKeepsTheModifiedFlag)
{
    const std::shared_ptr<MapFile> map = get(QStringLiteral("blocked"));
    map->add(QStringLiteral("k"), 1);
    // Something that is not a file now stands where the map file was.
    QFile::remove(dataFile(QStringLiteral("blocked.map")));
    // Replacing the file with a non-empty directory makes the save fail. The modified flag stays
    // set so a later save can still write the change, exactly one warning names the path, and the
    // directory is left alone.
    QDir().mkpath(dataFile(QStringLiteral("blocked.map/inside")));

    EXPECT_FALSE(map->save());
    EXPECT_TRUE(map->isModified());
    ASSERT_EQ(output.lines().size(), 1);
    EXPECT_TRUE(output.lines()[0].startsWith(QStringLiteral("Warning: ")));
    EXPECT_TRUE(output.lines()[0].contains(dataFile(QStringLiteral("blocked.map"))));
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("blocked.map/inside"))).isDir());
}

// The file keeps its 13-byte length, yet rereading it gives an empty name, no entries and no
// damage. The pending entry also disappears from the cached object, so releaseAll has nothing old
// to write back.
TEST_F(MapFileServiceTest, DeleteEmptiesTheFileInPlaceAndTheCachedObject)
{
    const QString path = scratch.write("Data/gone.map", smallMap);
    const std::shared_ptr<MapFile> cached = get(QStringLiteral("gone"));
    cached->add(QStringLiteral("pending"), 1);

    const ScriptResult<bool> deleted = service.deleteMapFile(QStringLiteral("gone"));
    ASSERT_FALSE(deleted.isError());
    EXPECT_TRUE(deleted.value());
    EXPECT_EQ(QFileInfo(path).size(), smallMap.size());
    EXPECT_EQ(cached->count(), 0);

    service.releaseAll();
    // The reread uses a MapFile built directly on the path with the service's object registry and
    // output, bypassing the service cache, to see what is really on disk.
    MapFile reread(path, service.objectRecords(), output);
    ASSERT_TRUE(reread.load());
    EXPECT_TRUE(reread.name().isEmpty());
    EXPECT_EQ(reread.count(), 0);
    EXPECT_FALSE(reread.isDamaged());
    EXPECT_EQ(QFileInfo(path).size(), smallMap.size()) << "the object did not write its old entries back";

    // Nothing to delete is no failure; a file that cannot be written is.
    EXPECT_TRUE(service.deleteMapFile(QStringLiteral("never")).value());
    EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral("never.map"))));
    QDir().mkpath(dataFile(QStringLiteral("folder.map")));
    EXPECT_FALSE(service.deleteMapFile(QStringLiteral("folder")).value());
    ASSERT_EQ(output.lines().size(), 1);
    EXPECT_TRUE(output.lines()[0].startsWith(QStringLiteral("Warning: ")));
    EXPECT_TRUE(output.lines()[0].contains(dataFile(QStringLiteral("folder.map"))));
}

TEST_F(MapFileServiceTest, DamagedFileIsOnlyRewrittenAfterAChangeAndThenKeptAside)
{
    // One whole entry, then a string value whose byte count runs past the end.
    const QByteArray damaged = smallMap.chopped(1) + bytes("\x01" "b\x08\x00\xFF\xFF\x00\x00xy");
    // The entry "a" before the cut loads; "b" is dropped, and loading logs one warning naming the
    // file.
    const QString path = scratch.write("Data/damaged.map", damaged);

    std::shared_ptr<MapFile> map = get(QStringLiteral("damaged"));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isDamaged());
    EXPECT_EQ(map->lookup(QStringLiteral("a")), ScriptValue(1));
    EXPECT_FALSE(map->contains(QStringLiteral("b")));
    ASSERT_EQ(output.lines().size(), 1);
    EXPECT_TRUE(output.lines()[0].startsWith(QStringLiteral("Warning: ")));
    EXPECT_TRUE(output.lines()[0].contains(path));

    // Nothing changed, so releaseAll leaves the damaged bytes exactly as they were.
    service.releaseAll();
    EXPECT_EQ(readBytes(path), damaged) << "unchanged, so not written over";

    map = get(QStringLiteral("damaged"));
    map->setValue(QStringLiteral("c"), 3);
    // After a change the old bytes are kept beside the file with ".damaged" appended. The new file
    // holds "a" and "c" and reads back undamaged.
    service.releaseAll();
    EXPECT_EQ(readBytes(path + QStringLiteral(".damaged")), damaged);
    const std::shared_ptr<MapFile> rewritten = get(QStringLiteral("damaged"));
    EXPECT_FALSE(rewritten->isDamaged());
    EXPECT_EQ(rewritten->count(), 2);
    EXPECT_EQ(rewritten->lookup(QStringLiteral("c")), ScriptValue(3));
}

TEST_F(MapFileServiceTest, ValueLookupMakesTheFileAndFallsBackToTheDefault)
{
    scratch.write("Data/values.map", smallMap);
    // The stored value wins over the default 9, a missing key gives the default, and a missing
    // file is created while its value is looked up.
    EXPECT_EQ(service.getMapFileValue(QStringLiteral("values"), QStringLiteral("a"), 9).value(), ScriptValue(1));
    EXPECT_EQ(service.getMapFileValue(QStringLiteral("values"), QStringLiteral("z"), 9).value(), ScriptValue(9));
    EXPECT_EQ(service.getMapFileValue(QStringLiteral("made"), QStringLiteral("a"), 9).value(), ScriptValue(9));
    EXPECT_TRUE(QFile::exists(dataFile(QStringLiteral("made.map"))));
}

TEST_F(MapFileServiceTest, ThreadsOpeningOneFileShareOneObject)
{
    scratch.write("Data/shared.map", smallMap);
    std::vector<std::shared_ptr<MapFile>> opened(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < opened.size(); ++i)
        threads.emplace_back([&, i] { opened[i] = service.getMapFile(QStringLiteral("shared")).value(); });
    for (std::thread &thread : threads)
        thread.join();
    ASSERT_NE(opened[0], nullptr);
    for (const std::shared_ptr<MapFile> &map : opened)
        EXPECT_EQ(map, opened[0]);
}
