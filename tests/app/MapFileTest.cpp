/*
 * Tests MapFile's byte format and in-memory behaviour, together with the length-prefixed string
 * records of RecordWriter and RecordReader. TestNode and OtherNode are script objects registered
 * with an ObjectRecordRegistry under class names; writeNode stores one as a name, a count and
 * child values, and readNode reads it back, so object records can be exercised. The fixture places
 * maps at test.map in a scratch folder and gives each one the shared registry and a
 * RecordingOutput. reread() deserialises bytes into a new map and expects success. Later tests
 * feed cut, damaged and hand-made bytes and check which entries survive and how many warnings are
 * logged.
 */
#include "app/MapFile.h"
#include "app/StringRecord.h"
#include "platform/OutputSink.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cmath>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {


// char(value) keeps the low 8 bits of each int, so 0xFF and 0x80 become the raw bytes those
// numbers give.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

// A small stored object: a name and a sequence of values, stored as a name record, a count and value records.
class TestNode : public ScriptObject
{
public:
    // alive counts live TestNode instances, including OtherNode through its base, so a test can
    // tell when an object cycle was not freed.
    TestNode() { ++alive; }
    ~TestNode() override { --alive; }
    QString typeName() const override { return QStringLiteral("TestNode"); }
    QString name;
    std::vector<ScriptValue> children;
    static inline int alive = 0;
};

class OtherNode : public TestNode
{
public:
    QString typeName() const override { return QStringLiteral("OtherNode"); }
};

// Writes a name, a 32-bit count, then each child as a value; readNode must read these fields in
// the same order.
void writeNode(const TestNode &node, ValueRecordWriter &writer)
{
    writer.writeText(node.name);
    writer.writeInt32(qint32(node.children.size()));
    for (const ScriptValue &child : node.children)
        writer.writeValue(child);
}

void readNode(TestNode &node, ValueRecordReader &reader)
{
    node.name = reader.readText();
    // readCount(2) refuses a count whose elements, at 2 bytes each, could not fit in the bytes
    // left. The loop also stops as soon as the reader fails, so a cut child ends the node early.
    const quint32 count = reader.records().readCount(2);
    for (quint32 i = 0; i < count && !reader.failed(); ++i)
        node.children.push_back(reader.readValue());
}

std::shared_ptr<TestNode> node(const QString &name, std::vector<ScriptValue> children = {})
{
    auto made = std::make_shared<TestNode>();
    made->name = name;
    made->children = std::move(children);
    return made;
}

// Yields nullptr when the value holds no object or an object of an unrelated class. OtherNode
// passes because it derives from TestNode.
TestNode *asNode(const ScriptValue &value)
{
    return dynamic_cast<TestNode *>(value.object().get());
}

class MapFileTest : public ::testing::Test
{
protected:
    MapFileTest()
    {
        // Both classes share the same write and read functions and differ only in class name, so
        // the type read back depends only on the name stored in the bytes.
        registry.registerClass<TestNode>(QStringLiteral("CXTestNode"), writeNode, readNode);
        registry.registerClass<OtherNode>(QStringLiteral("CXOtherNode"), writeNode, readNode);
    }

    // Each call builds a new, uncached MapFile over the same path.
    std::shared_ptr<MapFile> makeMap() { return std::make_shared<MapFile>(dir.file("test.map"), registry, output); }

    std::shared_ptr<MapFile> reread(const QByteArray &bytes)
    {
        auto map = makeMap();
        EXPECT_TRUE(map->deserialise(bytes));
        return map;
    }

    ScratchDir dir;
    ObjectRecordRegistry registry;
    RecordingOutput output;
};

} // namespace

TEST(StringRecord, LengthPrefixAtEachBoundary)
{
    struct Case {
        qsizetype length;
        QByteArray prefix;
    };
    // Up to 254 bytes need one length byte. 255 needs the 0xFF marker and the 16-bit little-endian
    // value 0x00FF. 65533 is 0xFFFD in 16 bits. 65534 needs 0xFF, then 0xFFFF, then the 32-bit
    // value 0x0000FFFE. 70000 is 0x00011170, which is written as 70 11 01 00.
    const Case cases[] = {
        {0, bytesOf({0x00})},
        {254, bytesOf({0xFE})},
        {255, bytesOf({0xFF, 0xFF, 0x00})},
        {65533, bytesOf({0xFF, 0xFD, 0xFF})},
        {65534, bytesOf({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, bytesOf({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case &c : cases) {
        const QByteArray text(c.length, 'x');
        RecordWriter writer;
        writer.writeStringRecord(text);
        EXPECT_EQ(writer.bytes(), c.prefix + text) << c.length;

        RecordReader reader(writer.bytes());
        EXPECT_EQ(reader.readStringRecord(), text) << c.length;
        EXPECT_FALSE(reader.failed());
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(StringRecord, LengthsPastTheEndFailWithoutReading)
{
    const QByteArray damaged[] = {
        bytesOf({0x05, 'a', 'b'}),                                // one-byte length past the end
        bytesOf({0xFF, 0x10}),                                    // cut inside the 16-bit length
        bytesOf({0xFF, 0x00, 0x01, 'a'}),                         // 16-bit length past the end
        bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), // 32-bit length of 4 GB
        bytesOf({0xFF, 0xFE, 0xFF, 'a'}),                         // the unused 16-bit length 0xFFFE
    };
    for (const QByteArray &bytes : damaged) {
        RecordReader reader(bytes);
        EXPECT_TRUE(reader.readStringRecord().isEmpty()) << bytes.toHex().constData();
        EXPECT_TRUE(reader.failed());
        // Failure is sticky: later reads return 0 without touching the bytes.
        EXPECT_EQ(reader.readUInt32(), 0u) << "stays failed";
    }

    // A count is refused when its elements could not fit in what remains.
    const QByteArray threeOfTwoBytes = bytesOf({3, 0, 0, 0, 1, 2, 3, 4, 5, 6});
    RecordReader counts(threeOfTwoBytes);
    // Three elements of 2 bytes need 6 bytes, exactly what follows the count, so the count is
    // accepted. Four elements would need 8, so the count is refused and the reader fails.
    EXPECT_EQ(counts.readCount(2), 3u);
    const QByteArray fourOfTwoBytes = bytesOf({4, 0, 0, 0, 1, 2, 3, 4, 5, 6});
    RecordReader tooMany(fourOfTwoBytes);
    EXPECT_EQ(tooMany.readCount(2), 0u);
    EXPECT_TRUE(tooMany.failed());
}

TEST_F(MapFileTest, WritesTheDocumentedByteLayout)
{
    auto map = makeMap();
    map->setName(QStringLiteral("n"));
    map->add(QStringLiteral("k1"), 1);
    map->add(QStringLiteral("k2"), QStringLiteral("ab"));
    // A one-byte name record, then each key record followed by its value, then a lone 0 byte. That
    // last byte is an empty key record, which ends the map.
    EXPECT_EQ(map->serialise(), bytesOf({1, 'n',                                  //
                                         2, 'k', '1', 3, 0, 1, 0, 0, 0,            //
                                         2, 'k', '2', 8, 0, 4, 0, 0, 0, 'a', 0, 'b', 0, //
                                         0}));

    map->removeAll();
    map->setName(QString());
    map->add(QString(300, u'k'), 1);
    // With the name cleared its record is the single byte 0. A 300-character key takes 0xFF and
    // the 16-bit value 0x012C, which is 300.
    EXPECT_TRUE(map->serialise().startsWith(bytesOf({0, 0xFF, 0x2C, 0x01, 'k'})));
}

TEST_F(MapFileTest, EveryValueTypeAndRecordLengthRoundTrips)
{
    // The values include the int16 and int32 minimums, a byte of 255, empty and non-BMP strings,
    // and a 70000-character string whose record needs the 32-bit length.
    const ScriptValue values[] = {
        ScriptValue(),
        ScriptValue::missing(),
        ScriptValue::null(),
        ScriptValue::fromInt16(-32768),
        ScriptValue(-2147483647 - 1),
        ScriptValue::fromFloat(-1.5e-20f),
        ScriptValue(6.02214076e23),
        ScriptValue::fromCurrency(-922337203685477580),
        ScriptValue::fromDate(45000.75),
        ScriptValue::fromError(qint32(0x800A01A8)),
        ScriptValue(true),
        ScriptValue(false),
        ScriptValue::fromByte(255),
        ScriptValue(QString()),
        ScriptValue(QStringLiteral("h\u00e9llo \u4e16\u754c \U0001F600")),
        ScriptValue(QString(70000, u'\u00e9')),
    };
    auto map = makeMap();
    // A 65534-character name forces the name record itself into the 32-bit length form.
    map->setName(QString(65534, u'n'));
    for (size_t i = 0; i < std::size(values); ++i)
        map->add(QStringLiteral("value %1").arg(i), values[i]);
    // Keys at the string record boundaries; "\u00e9" is two bytes in the file, so 127 of them make 254 bytes.
    const QString keys[] = {QString(254, u'a'), QString(255, u'b'), QString(65533, u'c'), QString(65534, u'd'),
                            QString(127, u'\u00e9')};
    // Each key's value is its own length, so a key read back under the wrong name shows up as a
    // wrong number.
    for (const QString &key : keys)
        map->add(key, int(key.size()));

    const auto read = reread(map->serialise());
    EXPECT_EQ(read->name(), map->name());
    ASSERT_EQ(read->count(), map->count());
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(read->lookup(QStringLiteral("value %1").arg(i)), values[i]) << i;
    for (const QString &key : keys)
        EXPECT_EQ(read->lookup(key), ScriptValue(int(key.size())));
    EXPECT_TRUE(output.lines().isEmpty());
}

TEST_F(MapFileTest, ObjectStoredTwiceIsWrittenOnceAndReadAsOne)
{
    auto list = node(QStringLiteral("L"), {1, QStringLiteral("x")});
    auto other = node(QStringLiteral("M"));
    auto map = makeMap();
    map->add(QStringLiteral("a"), ScriptValue(list));
    map->add(QStringLiteral("b"), ScriptValue(list));
    map->add(QStringLiteral("c"), ScriptValue(other));
    const QByteArray bytes = map->serialise();

    // The class name is stored only once: the first object introduces the class, and later objects
    // refer to it by index.
    EXPECT_EQ(bytes.count("CXTestNode"), 1);
    // "a": a class introduction (index 1), then the object (index 2) and its fields.
    EXPECT_TRUE(bytes.contains(bytesOf({1, 'a', 9, 0, 1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 10, 0}) + "CXTestNode" + bytesOf({1, 'L'})));
    // "b": a reference to object 2; "c": a further object of class 1.
    EXPECT_TRUE(bytes.contains(bytesOf({1, 'b', 9, 0, 1, 0, 0, 0, 2, 0, 1, 'c'})));
    // The test's own comment reads 0x01, 0x80, the little-endian value 0x8001, as a further object
    // of class 1.
    EXPECT_TRUE(bytes.contains(bytesOf({1, 'c', 9, 0, 1, 0, 0, 0, 0x01, 0x80, 1, 'M'})));

    const auto read = reread(bytes);
    const ScriptObjectPtr readList = read->lookup(QStringLiteral("a")).object();
    ASSERT_NE(readList, nullptr);
    // "a" and "b" come back as one shared object and "c" as a separate one, so object identity
    // survives the round trip.
    EXPECT_EQ(read->lookup(QStringLiteral("b")).object(), readList);
    EXPECT_NE(read->lookup(QStringLiteral("c")).object(), readList);
    EXPECT_EQ(asNode(ScriptValue(readList))->name, "L");
    EXPECT_EQ(asNode(ScriptValue(readList))->children, list->children);
    EXPECT_EQ(asNode(read->lookup(QStringLiteral("c")))->name, "M");
}

TEST_F(MapFileTest, ObjectThatContainsItselfComesBackContainingItself)
{
    auto loop = node(QStringLiteral("loop"));
    loop->children.push_back(ScriptValue(loop));
    auto map = makeMap();
    map->add(QStringLiteral("k"), ScriptValue(loop));
    const QByteArray bytes = map->serialise();
    // Clearing breaks the shared_ptr cycle from loop to its own children; without it the node
    // would never be freed.
    loop->children.clear();

    const auto read = reread(bytes);
    TestNode *readLoop = asNode(read->lookup(QStringLiteral("k")));
    ASSERT_NE(readLoop, nullptr);
    ASSERT_EQ(readLoop->children.size(), 1u);
    // The child points at the node being read, so the reader must record the object before it
    // reads that object's fields.
    EXPECT_EQ(readLoop->children[0].object().get(), readLoop);
    readLoop->children.clear();
}

// A fuzzing reproducer: a list whose first element is the list itself, cut off in its second element. The list is
// dropped with the damaged entry and must not keep itself alive. (Nodes are stored as lists are.)
TEST(MapFileDamage, ObjectThatHoldsItselfIsFreedWhenItsEntryIsDamaged)
{
    ObjectRecordRegistry lists;
    // The extra function empties a node's children, which is the only thing that can break the
    // node's reference to itself once it is dropped.
    lists.registerClass<TestNode>(QStringLiteral("CXList"), writeNode, readNode,
                                  [](TestNode &node) { node.children.clear(); });
    // The corpus file is found through the TOVAN_SOURCE_DIR environment variable. If that variable
    // is unset, the open fails and so does the test.
    QFile reproducer(qEnvironmentVariable("TOVAN_SOURCE_DIR")
                     + QStringLiteral("/fuzz/corpus/map_file/list_holds_itself_then_cut.map"));
    ASSERT_TRUE(reproducer.open(QIODevice::ReadOnly));
    const QByteArray bytes = reproducer.readAll();
    RecordingOutput output;
    // The inner scope destroys the map before the count is compared, so any node still alive
    // afterwards was leaked by a cycle.
    const int aliveBefore = TestNode::alive;
    {
        MapFile map(QStringLiteral("cut.map"), lists, output);
        EXPECT_FALSE(map.deserialise(bytes));
        EXPECT_EQ(map.count(), 0);
    }
    EXPECT_EQ(TestNode::alive, aliveBefore);
}

TEST_F(MapFileTest, IndexesFromTheEscapeOnwardUseThirtyTwoBits)
{
    // One class and 0x7FFF objects push the shared counter past 0x7FFF; the next class and its second object, and a
    // second reference to a late object, need the escape.
    auto holder = node(QStringLiteral("holder"));
    for (int i = 0; i < 0x7FFF; ++i)
        holder->children.push_back(ScriptValue(node(QString())));
    auto late = std::make_shared<OtherNode>();
    auto later = std::make_shared<OtherNode>();
    later->name = QStringLiteral("later");
    auto map = makeMap();
    map->add(QStringLiteral("holder"), ScriptValue(holder));
    map->add(QStringLiteral("late"), ScriptValue(late));
    map->add(QStringLiteral("later"), ScriptValue(later));
    map->add(QStringLiteral("again"), ScriptValue(late));
    // The 0x7FFF children push the counter past 0x7FFF, so "later", the second object of class
    // 0x8002, is written as the escape 0xFF 0x7F and then 0x80008002. That is the class index with
    // its top bit set, the 32-bit form of 0x8001. The "again" entry refers to late, 0x8003,
    // through the same escape.
    const QByteArray bytes = map->serialise();

    // Counter: class 1, holder 2, children 3..0x8001, class CXOtherNode 0x8002, late 0x8003, later 0x8004.
    EXPECT_TRUE(bytes.contains(bytesOf({0xFF, 0x7F, 0x02, 0x80, 0x00, 0x80, 5, 'l', 'a', 't', 'e', 'r'})));
    EXPECT_TRUE(bytes.contains(bytesOf({5, 'a', 'g', 'a', 'i', 'n', 9, 0, 1, 0, 0, 0, 0xFF, 0x7F, 0x03, 0x80, 0, 0})));

    const auto read = reread(bytes);
    ASSERT_EQ(asNode(read->lookup(QStringLiteral("holder")))->children.size(), 0x7FFFu);
    const ScriptObjectPtr readLate = read->lookup(QStringLiteral("late")).object();
    // "late" is still an OtherNode after reading, so the class index read through the escape
    // selects the right registered class.
    EXPECT_NE(dynamic_cast<OtherNode *>(readLate.get()), nullptr);
    EXPECT_EQ(read->lookup(QStringLiteral("again")).object(), readLate);
    EXPECT_EQ(asNode(read->lookup(QStringLiteral("later")))->name, "later");
    EXPECT_NE(dynamic_cast<OtherNode *>(read->lookup(QStringLiteral("later")).object().get()), nullptr);
}

TEST_F(MapFileTest, ObjectOfAnUnregisteredClassReadsBackEmpty)
{
    class Foreign : public ScriptObject
    {
    public:
        QString typeName() const override { return QStringLiteral("Foreign"); }
    };
    auto map = makeMap();
    map->add(QStringLiteral("foreign"), ScriptValue(std::make_shared<Foreign>()));
    map->add(QStringLiteral("none"), ScriptValue(ScriptObjectPtr()));
    map->add(QStringLiteral("after"), 7);
    const auto read = reread(map->serialise());
    // Both the unregistered Foreign object and the null object read back as empty values. Their
    // entries still count, and the entry after them reads correctly.
    EXPECT_EQ(read->count(), 3);
    EXPECT_TRUE(read->lookup(QStringLiteral("foreign")).isEmpty());
    EXPECT_TRUE(read->lookup(QStringLiteral("none")).isEmpty());
    EXPECT_EQ(read->lookup(QStringLiteral("after")), ScriptValue(7));
}

TEST_F(MapFileTest, RefusesToHoldAMapFile)
{
    auto map = makeMap();
    const ScriptValue mapValue(std::static_pointer_cast<ScriptObject>(makeMap()));
    map->add(QStringLiteral("k"), 1);
    EXPECT_FALSE(map->add(QStringLiteral("m"), mapValue));
    EXPECT_FALSE(map->setValue(QStringLiteral("k"), mapValue));
    EXPECT_FALSE(map->define(QStringLiteral("m"), mapValue));
    // Each of the three refusals logs the same single error line.
    EXPECT_EQ(output.lines(), QStringList(3, QStringLiteral("Error: Cannot add a MapFile object to a MapFile\n")));
    output.clear();
    // define accepts only new keys, so it fails on "k" before the MapFile check and logs nothing.
    EXPECT_FALSE(map->define(QStringLiteral("k"), mapValue)) << "an existing key is refused first, silently";
    EXPECT_TRUE(output.lines().isEmpty());
    EXPECT_EQ(map->count(), 1);
    EXPECT_EQ(map->lookup(QStringLiteral("k")), ScriptValue(1));
}

TEST_F(MapFileTest, MembersChangeEntriesAndTheModifiedFlag)
{
    // A map that was never loaded counts as modified, so it is written on save.
    EXPECT_TRUE(makeMap()->isModified()) << "a new object starts modified";
    // An empty name, the entry a = 1 and the end byte.
    dir.write("test.map", bytesOf({0, 1, 'a', 3, 0, 1, 0, 0, 0, 0}));
    const auto loaded = [&] {
        auto map = makeMap();
        EXPECT_TRUE(map->load());
        EXPECT_FALSE(map->isModified()) << "reading is no change";
        return map;
    };

    auto map = loaded();
    EXPECT_FALSE(map->define(QStringLiteral("a"), 2));
    EXPECT_FALSE(map->remove(QStringLiteral("missing")));
    // Neither define on an existing key nor remove of a missing key changes anything, so the map
    // stays unmodified.
    EXPECT_FALSE(map->isModified());
    EXPECT_EQ(map->lookup(QStringLiteral("a")), ScriptValue(1));
    // Keys are case sensitive, so "A" misses "a" and returns the given default.
    EXPECT_EQ(map->lookup(QStringLiteral("A"), QStringLiteral("default")), ScriptValue(QStringLiteral("default")));
    EXPECT_TRUE(map->lookup(QStringLiteral("missing")).isEmpty());

    struct Step {
        const char *label;
        std::function<bool(MapFile &)> change;
        qsizetype count;
        ScriptValue valueOfA;
    };
    // Every step starts from a freshly loaded map. add on an existing key replaces its value, so
    // the count stays 1. setName and forceUpdate mark the map modified without touching its
    // entries.
    const Step steps[] = {
        {"define", [](MapFile &m) { return m.define(QStringLiteral("b"), 2); }, 2, 1},
        {"add", [](MapFile &m) { return m.add(QStringLiteral("a"), 10); }, 1, 10},
        {"setValue", [](MapFile &m) { return m.setValue(QStringLiteral("a"), 11); }, 1, 11},
        {"remove", [](MapFile &m) { return m.remove(QStringLiteral("a")); }, 0, ScriptValue()},
        {"name", [](MapFile &m) { m.setName(QStringLiteral("renamed")); return true; }, 1, 1},
        {"forceUpdate", [](MapFile &m) { m.forceUpdate(); return true; }, 1, 1},
        {"removeAll", [](MapFile &m) { return m.removeAll(); }, 0, ScriptValue()},
    };
    for (const Step &step : steps) {
        map = loaded();
        EXPECT_TRUE(step.change(*map)) << step.label;
        EXPECT_TRUE(map->isModified()) << step.label;
        EXPECT_EQ(map->count(), step.count) << step.label;
        EXPECT_EQ(map->lookup(QStringLiteral("a")), step.valueOfA) << step.label;
    }
}

TEST_F(MapFileTest, IterationVisitsEveryEntryOnceAndIgnoresForeignPositions)
{
    auto map = makeMap();
    // 50 keys are added, key7 is removed and key3 is replaced, which leaves 49 entries.
    for (int i = 0; i < 50; ++i)
        map->add(QStringLiteral("key%1").arg(i), i);
    map->remove(QStringLiteral("key7"));
    map->add(QStringLiteral("key3"), 300);

    QHash<QString, ScriptValue> seen;
    MapFilePosition position = map->getHeadPosition();
    // designatesEntry ends the loop, and getNext moves the position on. Seeing no key twice shows
    // each entry is visited once.
    while (map->designatesEntry(position)) {
        const std::optional<MapFile::Entry> entry = map->getNext(position);
        ASSERT_TRUE(entry);
        EXPECT_FALSE(seen.contains(entry->key));
        seen.insert(entry->key, entry->value);
    }
    EXPECT_EQ(seen.size(), 49);
    EXPECT_FALSE(seen.contains(QStringLiteral("key7")));
    EXPECT_EQ(seen.value(QStringLiteral("key3")), ScriptValue(300));
    EXPECT_FALSE(map->getNext(position)) << "past the end";

    MapFilePosition foreign = makeMap()->getHeadPosition();
    // A position taken from another map is refused, and the head of an empty map designates no
    // entry.
    EXPECT_FALSE(map->getNext(foreign));
    EXPECT_FALSE(makeMap()->designatesEntry(makeMap()->getHeadPosition())) << "an empty map's head designates nothing";
}

TEST_F(MapFileTest, TruncatedFileKeepsTheEntriesBeforeTheDamage)
{
    auto map = makeMap();
    map->setName(QStringLiteral("name"));
    map->add(QStringLiteral("one"), 1);
    map->add(QStringLiteral("list"), ScriptValue(node(QStringLiteral("L"), {2, QStringLiteral("two")})));
    map->add(QStringLiteral("three"), QStringLiteral("3"));
    const QByteArray whole = map->serialise();

    // Length 0 is skipped because an empty file is a valid empty map. Every other cut must fail
    // with exactly one warning naming the file, and any entry that survives must equal the
    // original.
    for (qsizetype length = 1; length < whole.size(); ++length) {
        output.clear();
        auto cut = makeMap();
        EXPECT_FALSE(cut->deserialise(whole.left(length))) << length;
        ASSERT_EQ(output.lines().size(), 1) << length;
        EXPECT_TRUE(output.lines()[0].startsWith(QStringLiteral("Warning: ")));
        EXPECT_TRUE(output.lines()[0].contains(dir.file("test.map")));
        for (const QString &key : {QStringLiteral("one"), QStringLiteral("three")}) {
            if (cut->contains(key)) {
                EXPECT_EQ(cut->lookup(key), map->lookup(key)) << length;
            }
        }
        EXPECT_LE(cut->count(), 3);
    }
    // The whole file but its terminator still gives every entry.
    auto nearlyWhole = makeMap();
    // A missing end byte still counts as damage, but all three entries before it are read.
    EXPECT_FALSE(nearlyWhole->deserialise(whole.chopped(1)));
    EXPECT_EQ(nearlyWhole->count(), 3);
}

TEST_F(MapFileTest, DamagedObjectRecordsEndReading)
{
    // An empty name, the whole entry "a", then the key "b" whose value continues in each tail.
    const QByteArray before = bytesOf({0, 1, 'a', 3, 0, 1, 0, 0, 0, 1, 'b', 9, 0});
    const QByteArray damaged[] = {
        bytesOf({2, 0, 0, 0}),                                   // an object flag other than 0 and 1
        bytesOf({1, 0, 0, 0, 5, 0}),                             // a reference to an object never stored
        bytesOf({1, 0, 0, 0, 0, 0}),                             // a reference to index 0
        bytesOf({1, 0, 0, 0, 0x01, 0x80}),                       // a further object of a class never introduced
        bytesOf({1, 0, 0, 0, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}), // a 32-bit class index far out
        bytesOf({1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 5, 0}) + "CXNot",  // a class nobody registered
        bytesOf({1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 10, 0}) + "CXTestNode" + bytesOf({0, 0xFF, 0xFF, 0xFF, 0x7F}), // a huge count
    };
    for (const QByteArray &tail : damaged) {
        output.clear();
        auto map = makeMap();
        // The entry "c" after the damage is never read, so only "a" remains and there is exactly
        // one warning.
        EXPECT_FALSE(map->deserialise(before + tail + bytesOf({1, 'c', 0, 0, 0}))) << tail.toHex().constData();
        EXPECT_EQ(map->count(), 1);
        EXPECT_EQ(map->lookup(QStringLiteral("a")), ScriptValue(1));
        EXPECT_EQ(output.lines().size(), 1);
    }

    // Nesting deeper than the reader follows is damage, not a stack overflow.
    QByteArray deep = bytesOf({0, 1, 'd', 9, 0, 1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 10, 0}) + "CXTestNode" + bytesOf({0, 1, 0, 0, 0});
    // Each 13-byte repeat nests one more object inside the children of the one before, giving
    // 100000 levels.
    for (int i = 0; i < 100000; ++i)
        deep += bytesOf({9, 0, 1, 0, 0, 0, 0x01, 0x80, 0, 1, 0, 0, 0});
    EXPECT_FALSE(makeMap()->deserialise(deep));
}

TEST_F(MapFileTest, ValuesWithoutPayloadAreLeftOutWithAWarning)
{
    // An array (type code with 0x2000) and an unknown type code were stored as the bare code; reading goes on.
    const QByteArray bytes = bytesOf({0, 1, 'a', 0x03, 0x20, 1, 'u', 0x0E, 0x00, 1, 'b', 3, 0, 2, 0, 0, 0, 0});
    auto map = makeMap();
    EXPECT_TRUE(map->deserialise(bytes));
    EXPECT_EQ(map->count(), 1);
    EXPECT_EQ(map->lookup(QStringLiteral("b")), ScriptValue(2));
    ASSERT_EQ(output.lines().size(), 2);
    EXPECT_TRUE(output.lines()[0].startsWith(QStringLiteral("Warning: ")));
    EXPECT_TRUE(output.lines()[0].contains(QStringLiteral("0x2003")));
    EXPECT_TRUE(output.lines()[0].contains(QStringLiteral("\"a\"")));
    EXPECT_TRUE(output.lines()[1].contains(QStringLiteral("0x000e")));

    // Inside an object the unreadable element reads as empty and the object stays.
    const QByteArray nested = bytesOf({0, 1, 'n', 9, 0, 1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 10, 0}) + "CXTestNode"
        + bytesOf({0, 2, 0, 0, 0, 0x03, 0x20, 3, 0, 4, 0, 0, 0, 0});
    output.clear();
    auto withNode = makeMap();
    // The node's first child reads as an empty value and its second as 4, with a single warning,
    // so a skipped element does not drop the whole object.
    EXPECT_TRUE(withNode->deserialise(nested));
    ASSERT_NE(asNode(withNode->lookup(QStringLiteral("n"))), nullptr);
    EXPECT_EQ(asNode(withNode->lookup(QStringLiteral("n")))->children,
              (std::vector<ScriptValue>{ScriptValue(), ScriptValue(4)}));
    EXPECT_EQ(output.lines().size(), 1);
}

TEST_F(MapFileTest, EntryWithAnEmptyKeyIsNotWrittenAsATerminator)
{
    auto map = makeMap();
    // A key record of length 0 would look like the end byte, so the entry is left out with a
    // warning and "after" still reads back.
    map->add(QString(), 1);
    map->add(QStringLiteral("after"), 2);
    const auto read = reread(map->serialise());
    EXPECT_EQ(read->count(), 1);
    EXPECT_EQ(read->lookup(QStringLiteral("after")), ScriptValue(2));
    ASSERT_EQ(output.lines().size(), 1);
    EXPECT_TRUE(output.lines()[0].startsWith(QStringLiteral("Warning: ")));
}

TEST_F(MapFileTest, EmptyFileIsAnEmptyMapAndNotDamage)
{
    dir.write("test.map", QByteArray());
    auto map = makeMap();
    // Zero bytes load as an empty map with no damage and no warning, unlike content that lacks its
    // end byte.
    ASSERT_TRUE(map->load());
    EXPECT_FALSE(map->isDamaged());
    EXPECT_EQ(map->count(), 0);
    EXPECT_TRUE(output.lines().isEmpty());
}
