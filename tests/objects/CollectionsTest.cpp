/*
 * Checks the script collections (list, map, array, association and positions) and their sorting.
 * Most tests run a script body through the fixture and compare the joined text it returns, with
 * '|' between parts. A few tests drive the C++ objects directly: a position that outlives its
 * list, four threads sharing one list, map and array, and a round trip of collections through a
 * saved and reloaded map file, including a list that holds itself.
 */
#include "CollectionFixture.h"

#include <QDir>

#include <thread>

using namespace tovan;
using namespace tovan::test;

namespace {

// Empty: it only gives these tests their own suite name over CollectionFixture.
class CollectionsTest : public CollectionFixture
{
};

TEST_F(CollectionsTest, ListWalksInsertsAndRemovesByPosition)
{
    // addTail b, addHead a and addTail c give a,b,c. insertBefore c and insertAfter c then give
    // a,b,b2,c,d, so item(2) is b2. removeAt(c) answers 'c' and leaves c invalid.
    EXPECT_EQ(run("var l = New.list(); l.addTail('b'); l.addHead('a'); var c = l.addTail('c');\n"
                  "l.insertBefore(c, 'b2'); l.insertAfter(c, 'd');\n"
                  "var p = l.getTailPosition(), back = [];\n"
                  "while (p.valid) back.push(l.getPrevious(p));\n"
                  "return [valuesOf(l), back.join(','), l.count, l.getCount(), l.getHead(), l.getTail(), l.item(2),\n"
                  "        l.getAt(c), l.removeAt(c), c.valid, l.getAt(c) === undefined, valuesOf(l)].join('|');"),
              "a,b,b2,c,d|d,c,b2,b,a|5|5|a|d|b2|c|c|false|true|a,b,b2,d");
}

TEST_F(CollectionsTest, ListEdgeCasesAnswerEmptyOrFalse)
{
    // getNext(last) answers x and moves last past the end, so last turns invalid. o belongs to the
    // other list, so swap, getNext and insertAfter with it change nothing, and both counts stay 1.
    EXPECT_EQ(run("var l = New.list(), other = New.list();\n"
                  "var empty = [l.removeHead(), l.removeTail(), l.getHead(), l.item(0)].every(v => v === undefined);\n"
                  "var last = l.addTail('x'); var p = l.getPosition(0);\n"
                  "var atLast = l.getNext(last); var o = other.addTail('y');\n"
                  "return [empty, l.getHeadPosition().valid, atLast, last.valid, l.item(-1), l.item(1),\n"
                  "        l.getPosition(-1).valid, l.getPosition(1), l.swap(p, o), l.getNext(o), other.getAt(o),\n"
                  "        l.insertAfter(o, 'z'), l.count, other.count].join('|');"),
              "true|true|x|false|||false||false||y||1|1");
}

TEST_F(CollectionsTest, ListFindSwapAndAppend)
{
    // The list is a,2,A,a, with p at index 1 and q at index 3; '2' finds the number 2 at index 1.
    // After swap(p, q) the list reads a,a,A,2, and appending the list to itself copies it once.
    EXPECT_EQ(run("var l = New.list(); l.addTail('a'); var p = l.addTail(2); l.addTail('A'); var q = l.addTail('a');\n"
                  "var found = [l.find('a'), l.find('A'), l.find('a', false), l.find('2'), l.find('none')].join(',');\n"
                  "l.swap(p, q); l.appendList(l);\n"
                  "return found + '|' + valuesOf(l);"),
              "3,2,3,1,-1|a,a,A,2,a,a,A,2");
}

// removeHead and addHead give h,1,...,9. Removing index 3 drops 3, leaving h,1,2,4,5,6,7,8,9, so
// item(5) is 6, item(3) is 4, item(8) is 9 and item(9) is empty.
TEST_F(CollectionsTest, IndexWalksStayRightAcrossChanges)
{
    // The remembered element of the last index walk must be forgotten when the chain changes.
    EXPECT_EQ(run("var l = New.list(); for (var i = 0; i < 10; i++) l.addTail(i);\n"
                  "var walked = []; for (var i = 0; i < l.count; i++) walked.push(l.item(i));\n"
                  "var before = l.item(5); l.removeHead(); l.addHead('h'); l.removeAt(l.getPosition(3));\n"
                  "return [walked.join(''), before, l.item(5), l.item(3), l.item(0), l.item(8), l.item(9)].join('|');"),
              "0123456789|5|6|4|h|9|");
}

// List messages end with "()", while the Map, MapFile and IndexFile ones do not. removeAt reports
// itself as List.remove().
TEST_F(CollectionsTest, MembersTakingCollectionsNameTheCallAndTheKind)
{
    EXPECT_EQ(run("var l = New.list(), m = New.map(); var p = l.getHeadPosition();\n"
                  "return [error(() => l.getNext('x')), error(() => l.removeAt()), error(() => l.swap(p, 1)),\n"
                  "        error(() => l.appendList(m)), error(() => m.getNext(l)),\n"
                  "        error(() => New.indexFile('x.index').readNextProperty(3))].join('\\n');"),
              "Invalid parameter 1 in call to List.getNext(). Expected Position object.\n"
              "Invalid parameter 1 in call to List.remove(). Expected Position object.\n"
              "Invalid parameter 2 in call to List.swap(). Expected Position object.\n"
              "Invalid parameter 1 in call to List.appendList(). Expected List object.\n"
              "Invalid parameter 1 in call to Map.getNext. Expected Position object.\n"
              "Invalid parameter 1 in call to IndexFile.readNextProperty. Expected Position object.");
}

TEST_F(CollectionsTest, MapStoresLooksUpAndIterates)
{
    // Keys keep their case, so 'k' and 'K' are two entries. The second add of 'k' replaces 1 with
    // 3. define answers false and leaves the existing 'k' at 3, but adds 'new'. remove('K')
    // answers true once, then false.
    EXPECT_EQ(run("var m = New.map(), headOfEmpty = m.getHeadPosition().valid;\n"
                  "m.add('k', 1); m.add('K', 2); m.add('k', 3); m.setValue('s', 'x');\n"
                  "var defined = [m.define('k', 9), m.define('new', 4)].join(',');\n"
                  "var seen = [], p = m.getHeadPosition();\n"
                  "while (p.valid) { var a = m.getNext(p); seen.push(a.key + '=' + a.value); }\n"
                  "return [headOfEmpty, m.count, defined, m.lookup('k'), m.lookup('missing'), m.lookup('missing', 'd'),\n"
                  "        seen.sort().join(','), m.remove('K'), m.remove('K'), m.count,\n"
                  "        m.removeAll(), m.count, m.getHeadPosition().valid].join('|');"),
              "false|4|false,true|3||d|K=2,k=3,new=4,s=x|true|false|3|true|0|false");
}

TEST_F(CollectionsTest, MapRefusesTheEmptyKey)
{
    // Each refused call adds nothing, so count is still 0.
    EXPECT_EQ(run("var m = New.map();\n"
                  "return [error(() => m.add('', 1)), error(() => m.setValue('', 1)), error(() => m.define('', 1)),\n"
                  "        m.count].join('\\n');"),
              "Invalid parameter 1 in call to Map.add()\n"
              "Invalid parameter 1 in call to Map.setValue()\n"
              "Invalid parameter 1 in call to Map.define()\n"
              "0");
}

TEST_F(CollectionsTest, GlobalMapIsAViewThatOutlivesItsObjects)
{
    // Set from C++ before the script runs. The script's map sees it, and together with fromScript
    // the count is 2.
    maker->globals->set(QStringLiteral("Preferences"), ScriptValue(QStringLiteral("kept")));
    EXPECT_EQ(run("var g = New.globalMap(); g.add('fromScript', 5);\n"
                  "var other = New.globalMap(); var p = other.getHeadPosition(); other.getNext(p);\n"
                  "return [other.lookup('fromScript'), g.lookup('Preferences'), g.count, p.valid].join('|');"),
              "5|kept|2|true");
    // Both map objects may now be collected, but their entries stay in the maker's store.
    engine.qjsEngine().collectGarbage();
    EXPECT_EQ(maker->globals->get(QStringLiteral("fromScript")), ScriptValue(5));
    EXPECT_EQ(maker->globals->count(), 2);
}

// removeHead takes 'a', so a and its clone are stale: the calls made with them answer nothing or
// false, and count stays 1. removeAll makes b stale. Removing 'a' from the map leaves the map
// position p invalid.
TEST_F(CollectionsTest, StalePositionsDesignateNothing)
{
    // Positions whose element was removed by another route, whose collection was emptied or changed, or whose
    // collection is gone: none of them reaches anything.
    EXPECT_EQ(run("var l = New.list(); var a = l.addTail('a'); var b = l.addTail('b'); var copy = a.clone();\n"
                  "l.removeHead();\n"
                  "var listStale = [a.valid, copy.valid, l.getNext(a), l.insertAfter(a, 'x'), l.swap(a, b), l.count];\n"
                  "l.removeAll(); listStale.push(b.valid, l.getAt(b));\n"
                  "var m = New.map(); m.add('a', 1); m.add('b', 2); var p = m.getHeadPosition(); m.getNext(p);\n"
                  "m.remove('a');\n"
                  "var mapStale = [p.valid, m.getNext(p)];\n"
                  "return listStale.join(',') + '|' + mapStale.join(',');"),
              "false,false,,,false,1,false,|false,");


    // The list is destroyed while its head position is still held. That position is then invalid,
    // and another list ignores it and keeps its one element.
    auto list = std::make_shared<CXList>();
    list->addTail(ScriptValue(1));
    const std::shared_ptr<CXPosition> position = list->getHeadPosition();
    list.reset();
    EXPECT_FALSE(position->valid());
    auto other = std::make_shared<CXList>();
    other->addTail(ScriptValue(2));
    EXPECT_TRUE(other->getNext(position).isEmpty());
    EXPECT_EQ(other->count(), 1);
}

TEST_F(CollectionsTest, ArraySlotsAndSize)
{
    // setAt(5) on an empty array makes its size 6, with slots 0 to 4 unset. The third append
    // answers index 2. Growing size pads with undefined, and shrinking to 1 drops all but the
    // first slot. Negative indexes, negative sizes and an index of 1e9 are refused.
    EXPECT_EQ(run("var a = New.array(); a.setAt(5, 'x'); var sized = a.size;\n"
                  "var unset = [0, 1, 4, 6, -1].map(i => a.getAt(i) === undefined).join(',');\n"
                  "var b = New.array(); b.append(1); b.append(2); var third = b.append(3); b.setAt(0, 'z');\n"
                  "var kept = b.size; b.size = 5; var padded = b.getAt(4) === undefined && b.size == 5;\n"
                  "b.size = 1; var truncated = [b.size, b.getAt(0), b.getAt(1)].join(',');\n"
                  "b.removeAll();\n"
                  "return [sized, a.getAt(5), unset, third, kept, padded, truncated, b.size,\n"
                  "        error(() => a.setAt(-1, 0)), error(() => { a.size = -2; }), error(() => a.setAt(1e9, 0))].join('|');"),
              "6|x|true,true,true,true,true|2|3|true|1,z,|0|"
              "Invalid parameter 1 in call to Array.setAt()|Invalid parameter 1 in call to Array.size|"
              "Invalid parameter 1 in call to Array.setAt()");
}

TEST_F(CollectionsTest, AssociationHoldsCopies)
{
    // l gets its element after the association is made, yet a.value.count is 1, so a.value reaches
    // that same list. An association made with no arguments has an undefined key and value.
    EXPECT_EQ(run("var l = New.list(); var a = New.association('k', l); a.name = 'n';\n"
                  "var e = New.association(); l.addTail(1);\n"
                  "return [a.key, a.value.count, a.name, a.type, e.key === undefined, e.value === undefined].join('|');"),
              "k|1|n|Association|true|true");
}

// The built-in order and the script comparison, both stable, for arrays and lists alike.
TEST_F(CollectionsTest, SortOrders)
{
    // elements and compare are pasted into the script as text. The text "undefined" selects the
    // built-in order.
    struct Case {
        const char *elements;
        const char *compare;
        const char *sorted;
    };
    // In the built-in order, numbers compare by value and come before text, and text compares
    // without regard to case: 10,9,1,2,100 gives 1,2,9,10,100. A comparison that answers numeric
    // text is converted, so '10','9','1' sort as numbers.
    const Case cases[] = {
        {"'b', 'A', 'c'", "undefined", "A,b,c"},
        {"10, 9, 1, 2, 100", "undefined", "1,2,9,10,100"},
        {"1, 2", "undefined", "1,2"},
        {"2.5, -1, 2, 'b', 'a', 0.5", "undefined", "-1,0.5,2,2.5,a,b"},
        // Fractional answers count by their sign.
        {"0.3, 0.1, 0.2", "(x, y) => x - y", "0.1,0.2,0.3"},
        {"'b1', 'a1', 'b2', 'a2', 'b3'", "(x, y) => x.charCodeAt(0) - y.charCodeAt(0)", "a1,a2,b1,b2,b3"},
        {"3, 1, 2", "(x, y) => y - x", "3,2,1"},
        {"'10', '9', '1'", "(x, y) => String(Number(x) - Number(y))", "1,9,10"},
    };
    for (const Case &c : cases) {
        // The array and the list get the same elements and the same comparison, so the expected
        // text is the sorted order twice.
        const QString body = QStringLiteral("var a = New.array(), l = New.list();\n"
                                            "[%1].forEach(v => { a.append(v); l.addTail(v); });\n"
                                            "a.sort(%2); l.sort(%2);\n"
                                            "var out = []; for (var i = 0; i < a.size; i++) out.push(a.getAt(i));\n"
                                            "return out.join(',') + '|' + valuesOf(l);")
                                 .arg(QLatin1StringView(c.elements), QLatin1StringView(c.compare));
        const QString expected = QLatin1StringView(c.sorted) + u'|' + QLatin1StringView(c.sorted);
        EXPECT_EQ(run(body), expected) << c.elements << " by " << c.compare;
    }
    // Associations by their keys' text, without regard to case, equal keys in their old order.
    EXPECT_EQ(run("var l = New.list();\n"
                  "[['b', 1], ['A', 2], ['a', 3], ['B', 4]].forEach(p => l.addTail(New.association(p[0], p[1])));\n"
                  "l.sort(); var out = [], p = l.getHeadPosition();\n"
                  "while (p.valid) { var e = l.getNext(p); out.push(e.key + e.value); }\n"
                  "return out.join(',');"),
              "A2,a3,b1,B4");
}

TEST_F(CollectionsTest, SortPositionsFollowTheirElements)
{
    // c,a,b sorts to a,b,c. Positions c and b still reach 'c' and 'b', and getNext(b) answers b
    // and then c before b runs off the end.
    EXPECT_EQ(run("var l = New.list(); var c = l.addTail('c'); l.addTail('a'); var b = l.addTail('b');\n"
                  "l.sort(); return [valuesOf(l), l.getAt(c), l.getAt(b), l.getNext(b), l.getNext(b), b.valid].join('|');"),
              "a,b,c|c|b|b|c|false");
}

// Every failure of the comparison ends the sort with its error and leaves each element in place exactly once.
TEST_F(CollectionsTest, SortComparisonFailures)
{
    struct Case {
        const char *compare;
        const char *message;
        const char *remaining; // the array's elements afterwards, in any order
    };
    // remaining is compared after the script sorts the array's contents, so the order the failure
    // left them in does not matter. Changing the array from the comparison stops the sort: an
    // appended 9 stays, the replaced 3 reads z, and removeAll leaves nothing.
    const Case cases[] = {
        {"(x, y) => { throw new Error('no'); }", "Call to sort comparsion function failed", "1,2,3"},
        {"(x, y) => { undefinedName(); }", "Call to sort comparsion function failed", "1,2,3"},
        {"New.list()", "Call to sort comparsion function failed", "1,2,3"},
        {"(x, y) => undefined", "No value retruned by compare function", "1,2,3"},
        {"(x, y) => 'not a number'", "Value retruned by compare function cannot be converted to an integer", "1,2,3"},
        {"(x, y) => NaN", "Value retruned by compare function cannot be converted to an integer", "1,2,3"},
        {"(x, y) => { target.append(9); return 1; }", "The array was changed while it was being sorted", "1,2,3,9"},
        {"(x, y) => { target.setAt(0, 'z'); return 1; }", "The array was changed while it was being sorted", "1,2,z"},
        {"(x, y) => { target.removeAll(); return 1; }", "The array was changed while it was being sorted", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(QStringLiteral("var target = New.array(); [3, 1, 2].forEach(v => target.append(v));\n"
                                     "var message = error(() => target.sort(%1));\n"
                                     "var out = []; for (var i = 0; i < target.size; i++) out.push(target.getAt(i));\n"
                                     "return message + '|' + out.sort().join(',');")
                          .arg(QLatin1StringView(c.compare))),
                  QLatin1StringView(c.message) + u'|' + QLatin1StringView(c.remaining))
            << c.compare;
    }
    // A list changed from its comparison keeps every element once, in an order that was never half sorted.
    EXPECT_EQ(run("var l = New.list(); ['c', 'b', 'a'].forEach(v => l.addTail(v)); var first = true;\n"
                  "var message = error(() => l.sort((x, y) => { if (first) { first = false; l.addTail('d'); } return x < y ? -1 : 1; }));\n"
                  "return message + '|' + valuesOf(l);"),
              "The list was changed while it was being sorted|c,b,a,d");
    // One element: the comparison is never called.
    EXPECT_EQ(run("var a = New.array(); a.append(1); var calls = 0; a.sort((x, y) => { calls++; return 0; });\n"
                  "return calls;"),
              "0");
}

TEST_F(CollectionsTest, SharedCollectionsStayWholeUnderConcurrentUse)
{
    auto list = std::make_shared<CXList>();
    auto map = std::make_shared<CXMap>();
    auto array = std::make_shared<CXArray>();
    constexpr int perThread = 2000;
    auto work = [&](int thread) {
        for (int i = 0; i < perThread; ++i) {
            const QString key = QStringLiteral("%1-%2").arg(thread).arg(i);
            list->addTail(ScriptValue(i));
            // Each thread removes only after its own add, so the list is never empty at this
            // removeHead.
            if (i % 3 == 0)
                list->removeHead();
            list->item(i / 2);
            map->add(key, ScriptValue(i));
            map->getNext(map->getHeadPosition());
            array->append(ScriptValue(i));
            array->setAt(i, ScriptValue(key));
        }
    };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back(work, thread);
    for (std::thread &thread : threads)
        thread.join();
    // Each thread removes on i = 0, 3, ..., 1998, which is (2000 + 2) / 3 = 667 times, leaving
    // 1333 of its 2000 values. Four threads leave 5332.
    EXPECT_EQ(list->count(), 4 * (perThread - (perThread + 2) / 3));
    EXPECT_EQ(qsizetype(list->values().size()), list->count());
    EXPECT_EQ(map->count(), 4 * perThread);
    // Map keys of the form thread-i are all distinct, giving 8000 entries. Each setAt(i) follows
    // this thread's own append of at least i + 1 values, so it stays within the 8000 appended
    // slots.
    EXPECT_EQ(array->size(), 4 * perThread);
}

TEST_F(CollectionsTest, CollectionsComeBackFromMapFiles)
{
    const QString path = scratch.file(QStringLiteral("stored.map"));
    {
        // The writing MapFile is closed at the end of this scope and a fresh one loads the file,
        // so the checks below see only what was saved.
        MapFile stored(path, objectRecords, output);
        ASSERT_EQ(run("var l = New.list(); l.name = 'names'; l.addTail('a'); l.addTail(2); l.addTail(l);\n"
                      "var m = New.map(); m.name = 'm'; m.add('list', l); m.add('n', 1.5);\n"
                      "var a = New.array(); a.setAt(2, 'two'); a.setAt(0, New.association('k', 'v'));\n"
                      "stored = [l, m, a, l.getHeadPosition()]; return 'made';"),
                  "made");
        const QStringList keys = {"list", "map", "array", "position"};
        // Each stored element is fetched as a value by a small function over the script global
        // stored, then added under its key.
        for (int index = 0; index < keys.size(); ++index) {
            const QString expression = QStringLiteral("return stored[%1];").arg(index);
            engine.evaluate(QStringLiteral("function value() {") + expression + QStringLiteral("}"),
                            QStringLiteral("value.js"), 1);
            stored.add(keys[index], engine.call(QStringLiteral("value"), {}).result);
        }
        ASSERT_TRUE(stored.save());
    }
    MapFile read(path, objectRecords, output);
    ASSERT_TRUE(read.load());
    EXPECT_FALSE(read.isDamaged());
    const auto list = std::dynamic_pointer_cast<CXList>(read.lookup(QStringLiteral("list")).object());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->name(), "names");
    const std::vector<ScriptValue> elements = list->values();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0], ScriptValue(QStringLiteral("a")));
    EXPECT_EQ(elements[1], ScriptValue(2));
    // The list that held itself holds itself again.
    EXPECT_EQ(elements[2].object(), list);
    // The loaded list holds itself. Clearing it breaks that reference cycle so the list can be
    // freed.
    list->removeAll();

    const auto map = std::dynamic_pointer_cast<CXMap>(read.lookup(QStringLiteral("map")).object());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->name(), "m");
    EXPECT_EQ(map->lookup(QStringLiteral("n"), {}), ScriptValue(1.5));
    EXPECT_NE(std::dynamic_pointer_cast<CXList>(map->lookup(QStringLiteral("list"), {}).object()), nullptr);

    const auto array = std::dynamic_pointer_cast<CXArray>(read.lookup(QStringLiteral("array")).object());
    ASSERT_NE(array, nullptr);
    // setAt(2) and setAt(0) made three slots. Slot 1 was never set and comes back empty.
    EXPECT_EQ(array->size(), 3);
    EXPECT_TRUE(array->getAt(1).isEmpty());
    EXPECT_EQ(array->getAt(2), ScriptValue(QStringLiteral("two")));
    const auto association = std::dynamic_pointer_cast<CXAssociation>(array->getAt(0).object());
    ASSERT_NE(association, nullptr);
    EXPECT_EQ(association->key(), ScriptValue(QStringLiteral("k")));
    EXPECT_EQ(association->value(), ScriptValue(QStringLiteral("v")));

    const auto position = std::dynamic_pointer_cast<CXPosition>(read.lookup(QStringLiteral("position")).object());
    ASSERT_NE(position, nullptr);
    EXPECT_FALSE(position->valid());
    // Break the stored list's cycle that the script made too.
    run("stored[0].removeAll(); return '';");
}

TEST_F(CollectionsTest, MapFilesIterateThroughPositions)
{
    auto mapFile = std::make_shared<MapFile>(scratch.file(QStringLiteral("iterated.map")), objectRecords, output);
    mapFile->add(QStringLiteral("a"), ScriptValue(1));
    mapFile->add(QStringLiteral("b"), ScriptValue(2));
    // Published as Stored, so the script walks it with the same position calls as a map. After the
    // walk p is past the end, so getNext(p) answers empty, and a number passed in place of a
    // position is refused.
    engine.addNamedItem(QStringLiteral("Stored"), mapFile, false);
    EXPECT_EQ(run("var seen = [], p = Stored.getHeadPosition();\n"
                  "while (p.valid) { var e = Stored.getNext(p); seen.push(e.key + e.value); }\n"
                  "return [seen.sort().join(','), Stored.getNext(p), error(() => Stored.getNext(1))].join('|');"),
              "a1,b2||Invalid parameter 1 in call to MapFile.getNext. Expected Position object.");
}

} // namespace
