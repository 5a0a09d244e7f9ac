/*
 * Tests the index file object: creating and opening files under the scratch folder, storing nested
 * script values and reading them back, refusing values a file cannot hold, saving to the path the
 * file was opened from with its own header, reading map entries only when asked, and reading
 * damaged files. The two helpers build raw file bytes with RecordWriter, so a test can lay down
 * well-formed or broken files before opening them. Files are opened through the fixture, whose
 * `output` gathers the warnings each test checks.
 */
#include "CollectionFixture.h"

#include "app/StringRecord.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

using namespace tovan;
using namespace tovan::test;

namespace {

// The bytes of an index file: header, stored path, count, then the properties as given.
QByteArray indexFileBytes(quint32 header, const QString &storedPath, quint32 count, QByteArrayView properties)
{
    // Fields go in the order the reader expects: 32-bit header, stored path text, 32-bit property
    // count, then the property records; `count` is written as given, so it can disagree with
    // `properties` on purpose.
    RecordWriter writer;
    writer.writeUInt32(header);
    writer.writeText(storedPath);
    writer.writeUInt32(count);
    writer.writeBytes(properties);
    return writer.bytes();
}

// One property record: the name, the kind byte 2, then the text. The tests below read it back as a
// text value, e.g. textProperty("good", "kept") gives readProperty("good") == "kept".
QByteArray textProperty(const QString &name, const QString &text)
{
    RecordWriter writer;
    writer.writeText(name);
    writer.writeUInt8(2);
    writer.writeText(text);
    return writer.bytes();
}

class IndexFileTest : public CollectionFixture
{
protected:
    // Names are resolved against the scratch folder and warnings go to `output`; without `create`
    // a missing file gives nullptr.
    std::shared_ptr<CXIndexFile> open(const QString &name, bool create = false)
    {
        return CXIndexFile::open(name, create, scratch.path(), output);
    }
    // Publishes the file to the test scripts as `Index`.
    void publish(const std::shared_ptr<CXIndexFile> &file) { engine.addNamedItem(QStringLiteral("Index"), file, false); }
};

TEST_F(IndexFileTest, NestedValuesComeBackFromTheFile)
{
    const auto written = open(QStringLiteral("docs/help.index"), true);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->fileName(), scratch.file(QStringLiteral("docs/help.index")));
    EXPECT_TRUE(QFileInfo::exists(written->fileName()));
    publish(written);
    // Every storable value gives true, and the empty name gives false, so the count is 5 rather
    // than 6.
    ASSERT_EQ(run("var topics = New.map();\n"
                  "var pages = New.list(); pages.addTail('intro.html'); pages.addTail(New.association('see', 7));\n"
                  "topics.add('start', pages); topics.add('count', 3);\n"
                  "var slots = New.array(); slots.setAt(2, 'last'); slots.setAt(0, true);\n"
                  "return [Index.writeProperty('number', 42), Index.writeProperty('text', 'words'),\n"
                  "        Index.writeProperty('pair', New.association('k', 2.5)), Index.writeProperty('topics', topics),\n"
                  "        Index.writeProperty('slots', slots), Index.writeProperty('', 1), Index.count].join(',');"),
              "true,true,true,true,true,false,5");
    // A successful save clears the modified flag; the reopen below reads only what reached disk.
    ASSERT_TRUE(written->save());
    EXPECT_FALSE(written->isModified());

    const auto read = open(QStringLiteral("docs/help.index"));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->isModified());
    engine.addNamedItem(QStringLiteral("Read"), read, false);
    // The boolean true stored in slot 0 reads back as -1, and the unset slot 1 as ''. A second
    // argument to readProperty looks up a key inside a stored map, and a missing key or property
    // gives undefined. The keys seen while walking are sorted, so the test does not depend on walk
    // order.
    EXPECT_EQ(run("var pair = Read.readProperty('pair'), start = Read.readProperty('topics', 'start');\n"
                  "var slots = Read.readProperty('slots'), topics = Read.readProperty('topics');\n"
                  "var seen = [], p = Read.getHeadPosition();\n"
                  "while (p.valid) seen.push(Read.readNextProperty(p).key);\n"
                  "return [Read.readProperty('number'), Read.readProperty('text'), pair.key, pair.value,\n"
                  "        start.getHead(), start.getTail().key, start.getTail().value,\n"
                  "        Read.readProperty('topics', 'count'), Read.readProperty('topics', 'none') === undefined,\n"
                  "        topics.count, topics.lookup('count'), slots.size, slots.getAt(0), slots.getAt(1) === '',\n"
                  "        slots.getAt(2), Read.readProperty('none') === undefined, seen.sort().join(' ')].join('|');"),
              "42|words|k|2.5|intro.html|see|7|3|true|2|3|3|-1|true|last|true|number pair slots text topics");
    // A clean write-and-read round trip gives no warnings at all.
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();
}

TEST_F(IndexFileTest, ValuesAnIndexFileCannotHoldAreRefused)
{
    const auto file = open(QStringLiteral("refuse.index"), true);
    ASSERT_NE(file, nullptr);
    publish(file);
    // The list holds a map that holds the list, a cycle. A position is refused both on its own and
    // nested in an association. `l.removeAll()` breaks the cycle before the script ends, and the
    // count of 0 shows that no refused write stored anything.
    EXPECT_EQ(run("var l = New.list(); l.addTail(1); var m = New.map(); m.add('l', l); l.addTail(m);\n"
                  "var message = [error(() => Index.writeProperty('cycle', l)),\n"
                  "               error(() => Index.writeProperty('position', l.getHeadPosition())),\n"
                  "               error(() => Index.writeProperty('deep', New.association('k', New.list().getHeadPosition())))];\n"
                  "l.removeAll();\n"
                  "return message.join('\\n') + '\\n' + Index.count;"),
              "Invalid parameter 2 in call to IndexFile.writeProperty()\n"
              "Invalid parameter 2 in call to IndexFile.writeProperty()\n"
              "Invalid parameter 2 in call to IndexFile.writeProperty()\n0");
}

TEST_F(IndexFileTest, OpeningFindsOrMakesTheFile)
{
    // Opening without `create` neither finds nor makes the file.
    EXPECT_EQ(open(QStringLiteral("missing.index")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("missing.index"))));

    // scratch.write returns the absolute path; the file has header 0, an empty stored path and one
    // text property.
    const QString absolute = scratch.write(QStringLiteral("elsewhere/found.index"),
                                           indexFileBytes(0, QString(), 1, textProperty("a", "b")));
    const auto found = open(absolute);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->count(), 1);
    // A backslash reads as a separator.
    const auto relative = open(QStringLiteral("elsewhere\\found.index"));
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->fileName(), absolute);

    // Missing folders are made. The new file exists but has 0 bytes and is marked modified, so its
    // contents reach disk only on a save.
    const auto made = open(QStringLiteral("new/deeper/made.index"), true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->count(), 0);
    EXPECT_TRUE(made->isModified());
    EXPECT_EQ(readBytes(made->fileName()), QByteArray());
    // An existing file that cannot be read is neither read nor made anew.
    QDir().mkpath(scratch.file(QStringLiteral("folder.index")));
    EXPECT_EQ(open(QStringLiteral("folder.index"), true), nullptr);
}

// Each file is written back under the path it was opened from, never one read from inside it, with its own header.
TEST_F(IndexFileTest, PathAndHeaderStayWithTheirFile)
{
    // Both files store this path inside them; it must never be created or written.
    const QString decoy = scratch.file(QStringLiteral("victim.txt"));
    const QString first = scratch.write(QStringLiteral("a.index"),
                                        indexFileBytes(0x11111111, decoy, 1, textProperty("x", "1")));
    const QString second = scratch.write(QStringLiteral("b.index"),
                                         indexFileBytes(0x22222222, decoy, 1, textProperty("y", "2")));
    const auto a = open(QStringLiteral("a.index"));
    const auto b = open(QStringLiteral("b.index"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->fileName(), first);
    // One more property in each takes the count from 1 to 2, which the loop below checks.
    a->writeProperty(QStringLiteral("more"), ScriptValue(1));
    b->writeProperty(QStringLiteral("more"), ScriptValue(2));
    // b is saved before a, so each save must use its own path and header rather than whichever was
    // read last.
    ASSERT_TRUE(b->save());
    ASSERT_TRUE(a->save());

    EXPECT_FALSE(QFileInfo::exists(decoy));
    // Each saved file starts with its own header, then its own path where the decoy was, then the
    // count 2.
    for (const auto &[path, header] : {std::pair{first, 0x11111111u}, std::pair{second, 0x22222222u}}) {
        const QByteArray bytes = readBytes(path);
        RecordReader reader(bytes);
        EXPECT_EQ(reader.readUInt32(), header) << path.toStdString();
        EXPECT_EQ(reader.readText(), path);
        EXPECT_EQ(reader.readUInt32(), 2u);
    }
    // Nothing but the two files: the temporary files were renamed over them.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList({"a.index", "b.index"}));
}

TEST_F(IndexFileTest, AMapEntryIsReadFromTheFileOnlyWhenAsked)
{
    {
        // No save is called: letting the object go at the end of this block is what writes the
        // file, as the reopen below shows.
        const auto file = open(QStringLiteral("lazy.index"), true);
        auto map = std::make_shared<CXMap>();
        map->add(QStringLiteral("a"), ScriptValue(QStringLiteral("first-value")));
        map->add(QStringLiteral("b"), ScriptValue(QStringLiteral("other-value")));
        file->writeProperty(QStringLiteral("map"), ScriptValue(ScriptObjectPtr(map)));
    }
    const QString path = scratch.file(QStringLiteral("lazy.index"));
    const auto file = open(QStringLiteral("lazy.index"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->readProperty(QStringLiteral("map"), QStringLiteral("a")), ScriptValue(QStringLiteral("first-value")));
    // Entry b is still in the file: a change made there now is what reading it brings.
    QByteArray bytes = readBytes(path);
    // "OTHER-VALUE" has the same 11 bytes as "other-value", so every offset in the file stays
    // valid.
    bytes.replace("other-value", "OTHER-VALUE");
    scratch.write(QStringLiteral("lazy.index"), bytes);
    // Only b is read after the edit, so it brings the new text; a still reads its unchanged value.
    EXPECT_EQ(file->readProperty(QStringLiteral("map"), QStringLiteral("b")), ScriptValue(QStringLiteral("OTHER-VALUE")));
    EXPECT_EQ(file->readProperty(QStringLiteral("map"), QStringLiteral("a")), ScriptValue(QStringLiteral("first-value")));
}

// Damaged and hostile files are read up to the damage, without crashing, recursing without bound or allocating what
// a count claims.
TEST_F(IndexFileTest, DamagedFilesKeepWhatCameBeforeTheDamage)
{
    const QByteArray good = textProperty("good", "kept");
    // A list property that claims 0xFFFFFFFF elements with none following; reading must stop
    // rather than allocate for that count.
    RecordWriter hugeList;
    hugeList.writeText(QStringLiteral("list"));
    hugeList.writeUInt8(5);
    hugeList.writeUInt32(0xFFFFFFFF);
    RecordWriter unknownKind;
    unknownKind.writeText(QStringLiteral("odd"));
    // Kind byte 9 is not a kind the reader accepts.
    unknownKind.writeUInt8(9);
    // A deferred element whose offsets point back at the start of the file, and one past its end.
    const auto deferredList = [](quint32 start, quint32 end) {
        RecordWriter writer;
        writer.writeText(QStringLiteral("loop"));
        writer.writeUInt8(5);
        writer.writeUInt32(1);
        writer.writeUInt8(7);
        writer.writeUInt32(start);
        writer.writeUInt32(end);
        writer.writeUInt8(1);
        writer.writeUInt32(0);
        return writer.bytes();
    };
    // 5000 levels of kind byte 3 with nothing closing them; reading must give up instead of
    // recursing that deep.
    RecordWriter deep;
    deep.writeText(QStringLiteral("deep"));
    for (int level = 0; level < 5000; ++level)
        deep.writeUInt8(3);

    struct Case {
        const char *what;
        QByteArray bytes;
        int kept;
    };
    // `kept` is how many properties survive. A header count beyond what follows keeps nothing,
    // even with a good property present, while damage in the second property keeps the first.
    // `chopped(2)` cuts the last two bytes of the second text.
    const Case cases[] = {
        {"empty file", QByteArray(), 0},
        {"truncated header", QByteArray("\x01\x02", 2), 0},
        {"count past the end", indexFileBytes(0, QString(), 0xFFFFFFFF, good), 0},
        {"truncated second property", indexFileBytes(0, QString(), 2, good + textProperty("cut", "text").chopped(2)), 1},
        {"list count past the end", indexFileBytes(0, QString(), 2, good + hugeList.bytes()), 1},
        {"unknown kind", indexFileBytes(0, QString(), 2, good + unknownKind.bytes()), 1},
        {"deferred pointing back", indexFileBytes(0, QString(), 2, good + deferredList(0, 5)), 1},
        {"deferred past the end", indexFileBytes(0, QString(), 2, good + deferredList(40, 0xFFFFFFF0)), 1},
        {"nesting without end", indexFileBytes(0, QString(), 2, good + deep.bytes()), 1},
    };
    // `output` is cleared for each case so that each damaged file is checked for exactly one
    // warning.
    for (const Case &c : cases) {
        output.clear();
        scratch.write(QStringLiteral("damaged.index"), c.bytes);
        const auto file = open(QStringLiteral("damaged.index"));
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_EQ(file->count(), c.kept) << c.what;
        if (c.kept)
            EXPECT_EQ(file->readProperty(QStringLiteral("good"), {}), ScriptValue(QStringLiteral("kept"))) << c.what;
        // Each damaged file gives one warning naming the file and the byte offset where reading
        // stopped.
        EXPECT_EQ(output.lines().size(), 1) << c.what;
        EXPECT_TRUE(output.joined().startsWith(QStringLiteral("Warning: the index file \"") + file->fileName()
                                               + QStringLiteral("\" is damaged at byte ")))
            << c.what << ": " << output.joined().toStdString();
        // Reading damage does not mark the file modified, so nothing is written back over it.
        EXPECT_FALSE(file->isModified()) << c.what;
    }
}

TEST_F(IndexFileTest, FailedSavesAreReportedAndLeaveTheFileWhole)
{
    // The folder is gone: nothing can be written, the changes stay pending.
    const auto orphan = open(QStringLiteral("gone/orphan.index"), true);
    ASSERT_NE(orphan, nullptr);
    orphan->writeProperty(QStringLiteral("a"), ScriptValue(1));
    // The folder is removed after opening, so the save has nowhere to write.
    ASSERT_TRUE(QDir(scratch.file(QStringLiteral("gone"))).removeRecursively());
    // A failed save returns false, keeps the changes pending and warns with the file's name.
    EXPECT_FALSE(orphan->save());
    EXPECT_TRUE(orphan->isModified());
    EXPECT_TRUE(output.joined().startsWith(QStringLiteral("Warning: cannot write the index file \"")
                                           + orphan->fileName() + u'"'))
        << output.joined().toStdString();

    // A deferred entry can no longer be read from the file: writing would lose it, so the file stays as it is.
    {
        // As above, letting the object go saves the file, with the list stored as a deferred
        // entry.
        const auto file = open(QStringLiteral("kept.index"), true);
        auto list = std::make_shared<CXList>();
        list->addTail(ScriptValue(QStringLiteral("entry")));
        file->writeProperty(QStringLiteral("list"), ScriptValue(ScriptObjectPtr(list)));
    }
    const auto file = open(QStringLiteral("kept.index"));
    ASSERT_NE(file, nullptr);
    // Dropping the last 3 bytes cuts into the list's deferred entry, so it can no longer be read
    // from the file.
    const QByteArray truncated = readBytes(file->fileName()).chopped(3);
    scratch.write(QStringLiteral("kept.index"), truncated);
    // A new property marks the file modified, so the save below does try to write.
    file->writeProperty(QStringLiteral("other"), ScriptValue(2));
    output.clear();
    EXPECT_FALSE(file->save());
    // The refused save leaves the truncated bytes exactly as they were, with one warning.
    EXPECT_EQ(readBytes(file->fileName()), truncated);
    EXPECT_EQ(output.lines().size(), 1) << output.joined().toStdString();
}

} // namespace
