/*
 * End-to-end test that runs one script in the program twice with -exec. The first run exercises
 * lists, maps, arrays, associations, the global map and an index file, and stores a list in a map
 * file and a map in an index file. The second session gets copies of those two files and reads
 * them back. Each run reports through one alert whose parts are joined by " # ", read from the
 * process's prompts.
 */
#include "TovanProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>

using tovan::test::TovanProcess;
using tovan::test::waitUntil;

namespace {

// Waits for the message box in which the script shows its results, " # " between them, and answers them.
QStringList waitForResults(TovanProcess &tovan)
{
    waitUntil([&] { return !tovan.prompts().isEmpty(); });
    // waitUntil can give up, so emptiness is checked again before taking the last prompt.
    return tovan.prompts().isEmpty() ? QStringList() : tovan.prompts().last().split(QStringLiteral(" # "));
}

// The first run shows one result per collection family and leaves a list in a map file and a map in an index file;
// a run that finds them shows what it read back.
const char collectionsScript[] = R"(!!script
function attempt(f) {
    try { return String(f()); } catch (e) { return 'error: ' + e.description; }
}
function values(list) {
    var out = [], p = list.getHeadPosition();
    while (p.valid) out.push(list.getNext(p));
    return out.join(',');
}
function DoCommand() {
    var r = [];
    var stored = getMapFile('collections');
    var index = getIndexFile('probe/collections.index', true);
    if (stored.lookup('list') === undefined) {
        var list = newList(); list.name = 'kept'; ['b', 'A', 'c'].forEach(function (v) { list.addTail(v); });
        var p = list.getHeadPosition(); list.getNext(p);
        r.push('list ' + [list.count, list.find('a', false), list.item(1), list.removeAt(p), values(list),
                          attempt(function () { return list.getNext('x'); })].join('|'));
        var map = newMap(); map.add('one', 1); map.add('two', 'zwei');
        r.push('map ' + [map.count, map.define('one', 5), map.lookup('one'), map.lookup('none', 'd'),
                         attempt(function () { return map.add('', 1); })].join('|'));
        var array = newArray(); [10, 9, 1, 2].forEach(function (v) { array.append(v); }); array.sort();
        var sorted = []; for (var i = 0; i < array.size; ++i) sorted.push(array.getAt(i));
        r.push('array ' + [sorted.join(','), attempt(function () { array.sort(function () { return 'x'; }); }),
                           attempt(function () { array.sort(function () {}); })].join('|'));
        var pair = newAssociation('k', list);
        r.push('association ' + [pair.key, pair.value.name, pair.type].join('|'));
        getGlobalMap().add('fromFirstRun', 'global');
        r.push('globals ' + [getGlobal('fromFirstRun'), getGlobalMap().count > 0].join('|'));
        list.addTail(list);
        stored.add('list', list);
        index.writeProperty('map', map);
        r.push('index ' + [index.writeProperty('', 1), index.count, index.readProperty('map', 'two')].join('|'));
    } else {
        var list = stored.lookup('list');
        r.push('stored ' + [list.name, list.count, list.getTail().name, list.item(1)].join('|'));
        r.push('index ' + [index.count, index.readProperty('map', 'two'), index.readProperty('map').lookup('one')].join('|'));
    }
    alert(r.join(' # '));
}
!!/script
)";

TEST(CollectionsEndToEnd, CollectionsWorkFromScriptsAndPersistAcrossRuns)
{
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/collections.script", collectionsScript);
    tovan.start({QStringLiteral("-exec"), QStringLiteral("collections.script")});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    const QStringList results = waitForResults(tovan);
    // The list starts as b,A,c. find('a', false) gives 1, the index of 'A'. One getNext moves the
    // position to 'A', so removeAt returns 'A' and leaves b,c. define on an existing key returns
    // false and leaves lookup('one') at 1. The array sorts as numbers, 1,2,9,10, not as text.
    const QStringList expected = {
        "list 3|1|A|A|b,c|error: Invalid parameter 1 in call to List.getNext(). Expected Position object.",
        "map 2|false|1|d|error: Invalid parameter 1 in call to Map.add()",
        "array 1,2,9,10|error: Value retruned by compare function cannot be converted to an integer|"
        "error: No value retruned by compare function",
        "association k|kept|Association",
        "globals global|true",
        "index false|1|zwei",
    };
    EXPECT_EQ(results, expected) << tovan.standardOutput().toStdString();
    // The first session must end before its map and index files are copied for the next one.
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());

    // The next session, with the files the first one left in its Data folder.
    TovanProcess next;
    for (const QString &file : {QStringLiteral("Ide/Data/collections.map"), QStringLiteral("Documents/probe/collections.index")}) {
        const QByteArray bytes = tovan::test::readBytes(tovan.rootPath(file));
        ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
        next.writeBelowRoot(file, bytes);
    }
    next.writeBelowRoot("Tools/collections.script", collectionsScript);
    next.start({QStringLiteral("-exec"), QStringLiteral("collections.script")});
    ASSERT_TRUE(next.waitUntilReady()) << next.standardError().toStdString();
    // The stored list held b, c and itself, so count is 3 and its tail's name is the list's own
    // name, "kept"; item(1) is 'c'. The map kept in the index file still answers 'two' and 'one'.
    EXPECT_EQ(waitForResults(next), QStringList({"stored kept|3|kept|c", "index 1|zwei|1"}))
        << next.standardOutput().toStdString();
    // Results alone could match while a script error was reported, so both sessions' output is
    // checked for it.
    EXPECT_FALSE(tovan.standardOutput().contains(QStringLiteral("Script Error")) ||
                 next.standardOutput().contains(QStringLiteral("Script Error")))
        << tovan.standardOutput().toStdString() << next.standardOutput().toStdString();
    next.sendSignal(SIGTERM);
    ASSERT_TRUE(next.waitForExit());
}

} // namespace
