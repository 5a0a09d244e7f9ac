// The help index over the real JDK API documentation (openjdk-17-doc): making the index from the documentation's
// search-index scripts against reading those files (the floor), and building the help set with a valid cache
// against reading the bytes of the index file and the cached merged list.
#include "help/HelpIndexBuilder.h"
#include "help/JavadocIndexer.h"
#include "platform/OutputSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tovan;

namespace {

class SilentOutput final : public OutputSink
{
public:
    void output(const QString &, OutputKind) override {}
};

qint64 readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().size() : 0;
}

// One indexed JDK for the help-set cases.
struct IndexedJdk
{
    IndexedJdk()
    {
        if (api.isEmpty())
            return;
        places.indexFolders = {documents.path()};
        places.cacheFolder = data.path();
        SilentOutput output;
        indexed = JavadocIndexer::build(api, documents.filePath(QStringLiteral("jdk-17.index")), output);
    }
    QString api = JavadocIndexer::jdkApiFolder();
    QTemporaryDir documents;
    QTemporaryDir data;
    HelpIndexPlaces places;
    bool indexed = false;
};

IndexedJdk &indexedJdk()
{
    static IndexedJdk jdk;
    return jdk;
}

// The indexed JDK with its cache made, or null (the case skipped) when there is no documentation.
IndexedJdk *cachedJdk(benchmark::State &state)
{
    IndexedJdk &jdk = indexedJdk();
    if (!jdk.indexed) {
        state.SkipWithError("no JDK index");
        return nullptr;
    }
    SilentOutput output;
    buildHelpIndex(jdk.places, [&](const QString &) { return jdk.api; }, output);
    return &jdk;
}

const DocumentFolderOf apiFolder = [](const QString &) { return indexedJdk().api; };

void BM_JavadocIndexBuild(benchmark::State &state)
{
    const QString api = JavadocIndexer::jdkApiFolder();
    if (api.isEmpty()) {
        state.SkipWithError("no JDK API documentation (openjdk-17-doc)");
        return;
    }
    QTemporaryDir folder;
    SilentOutput output;
    for (auto _ : state)
        benchmark::DoNotOptimize(JavadocIndexer::build(api, folder.filePath(QStringLiteral("jdk.index")), output));
    state.counters["index bytes"] = double(QFile(folder.filePath(QStringLiteral("jdk.index"))).size());
}

void BM_JavadocIndexBuild_ReadSourcesBaseline(benchmark::State &state)
{
    const QString api = JavadocIndexer::jdkApiFolder();
    if (api.isEmpty()) {
        state.SkipWithError("no JDK API documentation (openjdk-17-doc)");
        return;
    }
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString &name : JavadocIndexer::sourceFiles())
            bytes += readWhole(api + u'/' + name);
        benchmark::DoNotOptimize(bytes);
    }
}

// A start with a valid cache: the set is gathered and the merged list read, nothing merged.
void BM_HelpTabBuild(benchmark::State &state)
{
    IndexedJdk *jdk = cachedJdk(state);
    SilentOutput output;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildHelpIndex(jdk->places, apiFolder, output)->size());
}

void BM_HelpTabBuild_ReadBytesBaseline(benchmark::State &state)
{
    IndexedJdk *jdk = cachedJdk(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(readWhole(jdk->documents.filePath(QStringLiteral("jdk-17.index")))
                                 + readWhole(jdk->data.filePath(QStringLiteral("MasterIndex.bin"))));
}

// The full merge over the JDK index, the cache gone each time.
void BM_HelpTabBuild_Merge(benchmark::State &state)
{
    IndexedJdk *jdk = cachedJdk(state);
    SilentOutput output;
    for (auto _ : state) {
        QFile::remove(jdk->data.filePath(QStringLiteral("MasterIndex.set")));
        benchmark::DoNotOptimize(buildHelpIndex(jdk->places, apiFolder, output)->size());
    }
}

} // namespace

BENCHMARK(BM_JavadocIndexBuild_ReadSourcesBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JavadocIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HelpTabBuild_ReadBytesBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelpTabBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelpTabBuild_Merge)->Unit(benchmark::kMillisecond)->Iterations(3);
