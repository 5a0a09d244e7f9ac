/*
 * Measures the script-visible list and map classes against plain JavaScript arrays and objects
 * doing the same work, and a write-then-read round trip of an index file holding a large nested
 * map. runScript builds one engine per case: a class registry with the collection classes and
 * Maker, a dispatcher, a JavaScript engine that sees a Maker as `New`, and the evaluated script
 * that defines `run`. Each iteration calls `run(100000)`, checks the returned sum, and then, with
 * timing paused, collects garbage and deletes deferred objects so the next call starts without the
 * last call's leftovers.
 */
#include "objects/Array.h"
#include "objects/Association.h"
#include "objects/Collections.h"
#include "objects/IndexFile.h"
#include "objects/List.h"
#include "objects/Map.h"
#include "platform/OutputSink.h"
#include "scripting/JsEngine.h"
#include "scripting/ScriptDispatcher.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tovan;

namespace {

// SilentOutput discards every line, so writing output costs nothing in the timings.
class SilentOutput final : public OutputSink
{
public:
    void output(const QString &, OutputKind) override {}
};

// Hands scripts new collections as Host's factories do: `New.list()`, `New.map()`.
class Maker final : public ScriptObject
{
public:
    QString typeName() const override { return QStringLiteral("Maker"); }
    // The class description is a function-local static, built on the first call and returned by
    // the same reference afterwards.
    static const ScriptClass &scriptClass()
    {
        static const ScriptClass makerClass({
            method<Maker>(QStringLiteral("list"), QStringLiteral("New.list()"),
                          [](Maker &) { return ScriptValue(ScriptObjectPtr(std::make_shared<CXList>())); }),
            method<Maker>(QStringLiteral("map"), QStringLiteral("New.map()"),
                          [](Maker &) { return ScriptValue(ScriptObjectPtr(std::make_shared<CXMap>())); }),
        });
        return makerClass;
    }
};

constexpr int elementCount = 100000;

// Runs the script function `run(n)` once per iteration; it must answer the sum 0 + 1 + ... + n - 1.
void runScript(benchmark::State &state, const char *function)
{
    bench::application();
    SilentOutput output;
    ScriptClassRegistry classes;
    ObjectRecordRegistry objectRecords;
    registerCollectionClasses(classes, objectRecords);
    classes.add<Maker>(Maker::scriptClass());
    ScriptDispatcher dispatcher(classes, output);
    JsEngine engine(dispatcher);
    engine.addNamedItem(QStringLiteral("New"), std::make_shared<Maker>(), false);
    // Evaluating the script only defines `run`; its result is not looked at.
    engine.evaluate(QString::fromLatin1(function), QStringLiteral("bench.js"), 1);
    // The argument lives outside the loop and is passed as a one-element span on every call.
    const ScriptValue count(elementCount);
    const double expected = double(elementCount) * (elementCount - 1) / 2;
    for (auto _ : state) {
        const JsEngine::CallOutcome outcome = engine.call(QStringLiteral("run"), std::span(&count, 1));
        // The sum is compared exactly; every integer up to about 5 × 10^9 is exact in a double, so
        // a correct run always matches.
        if (outcome.failure || outcome.result.floatPayload() != expected)
            state.SkipWithError("the script did not run");
        // Garbage collection and the deferred-delete pass run with timing paused, so freeing the
        // 100,000 elements is not charged to the next iteration.
        state.PauseTiming();
        engine.qjsEngine().collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // Each iteration appends and then reads elementCount elements, so the items reported are
    // iterations × 100,000.
    state.SetItemsProcessed(state.iterations() * elementCount);
}

void BM_ListAppendIterate_100k(benchmark::State &state)
{
    // The list is walked with a position object: getNext returns the current value and moves p on,
    // and the loop ends once p.valid is false.
    runScript(state, "function run(n) { var list = New.list(); for (var i = 0; i < n; ++i) list.addTail(i);\n"
                     "  var sum = 0, p = list.getHeadPosition(); while (p.valid) sum += list.getNext(p);\n"
                     "  return sum; }");
}
BENCHMARK(BM_ListAppendIterate_100k)->Unit(benchmark::kMillisecond);

void BM_JsArrayAppendIterate_100k(benchmark::State &state)
{
    runScript(state, "function run(n) { var list = []; for (var i = 0; i < n; ++i) list.push(i);\n"
                     "  var sum = 0; for (var j = 0; j < list.length; ++j) sum += list[j];\n"
                     "  return sum; }");
}
BENCHMARK(BM_JsArrayAppendIterate_100k)->Unit(benchmark::kMillisecond);

void BM_MapDefineLookup_100k(benchmark::State &state)
{
    runScript(state, "function run(n) { var map = New.map(); for (var i = 0; i < n; ++i) map.define('k' + i, i);\n"
                     "  var sum = 0; for (var j = 0; j < n; ++j) sum += map.lookup('k' + j, 0);\n"
                     "  return sum; }");
}
BENCHMARK(BM_MapDefineLookup_100k)->Unit(benchmark::kMillisecond);

void BM_JsObjectDefineLookup_100k(benchmark::State &state)
{
    // The plain-object version checks presence before assigning and turns a missing key into 0,
    // the counterpart of map.define and map.lookup(key, 0) in the case above.
    runScript(state, "function run(n) { var map = {};\n"
                     "  for (var i = 0; i < n; ++i) { var key = 'k' + i; if (!(key in map)) map[key] = i; }\n"
                     "  var sum = 0; for (var j = 0; j < n; ++j) { var v = map['k' + j]; sum += v === undefined ? 0 : v; }\n"
                     "  return sum; }");
}
BENCHMARK(BM_JsObjectDefineLookup_100k)->Unit(benchmark::kMillisecond);

// A documentation index: 10,000 keywords, each with a list of a page and an association of a title and a line.
ScriptValue keywordIndex()
{
    // Each of the 10,000 keys maps to a two-item list: a page path string and an association of a
    // title with the index number.
    auto map = std::make_shared<CXMap>();
    for (int index = 0; index < 10000; ++index) {
        auto pages = std::make_shared<CXList>();
        pages->addTail(ScriptValue(QStringLiteral("docs/api/page%1.html").arg(index)));
        pages->addTail(ScriptValue(ScriptObjectPtr(
            std::make_shared<CXAssociation>(ScriptValue(QStringLiteral("Title %1").arg(index)), ScriptValue(index)))));
        map->add(QStringLiteral("keyword%1").arg(index), ScriptValue(ScriptObjectPtr(pages)));
    }
    return ScriptValue(ScriptObjectPtr(map));
}

void BM_IndexFileRoundTrip(benchmark::State &state)
{
    SilentOutput output;
    QTemporaryDir folder;
    const ScriptValue index = keywordIndex();
    for (auto _ : state) {
        {
            // The writer is kept in an inner block, so its last reference is dropped before the
            // same file is opened again for reading.
            const auto written = CXIndexFile::open(QStringLiteral("keywords.index"), true, folder.path(), output);
            written->writeProperty(QStringLiteral("index"), index);
            if (!written->save())
                state.SkipWithError("the index file was not written");
        }
        const auto read = CXIndexFile::open(QStringLiteral("keywords.index"), false, folder.path(), output);
        // A missing or non-map property gives a null pointer from the cast, which is reported as a
        // failed read-back.
        const auto map = std::dynamic_pointer_cast<CXMap>(read->readProperty(QStringLiteral("index"), {}).object());
        if (!map || map->count() != 10000)
            state.SkipWithError("the index file did not read back");
        // The file is removed each iteration, so the next write starts without an existing file.
        QFile::remove(read->fileName());
    }
    // Every iteration writes and reads back 10,000 keywords.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_IndexFileRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
