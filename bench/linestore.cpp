// The line store on a 1,000,000-line, ~50 MB Java-like text: building it against plain line splitting, inserting
// at the top against at the end, row -> line with many folds, and the memory a line costs beyond its text.
#include "editor/LineStore.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

using namespace tovan;

namespace {

constexpr int kLines = 1'000'000;

const QByteArray &javaText()
{
    static const char *const statements[] = {
        "    int count%d = values.length * factor + offset;",
        "        String name%d = prefix + String.valueOf(index) + suffix;",
        "            if (result%d != null && result.isValid()) {",
        "    }",
        "        return computeTotal(items, threshold%d, Mode.STRICT);",
        "            // keep the cache warm for the next lookup %d",
        "    list%d.add(new Entry<>(key, value, System.nanoTime()));",
        "",
    };
    static const QByteArray text = bench::numberedLines(statements, kLines);
    return text;
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::unique_ptr<LineStore> buildStore()
{
    auto store = std::make_unique<LineStore>();
    store->assign(javaText());
    return store;
}

void BM_SplitBaseline_1M(benchmark::State &state)
{
    const QByteArray &text = javaText();
    std::vector<std::string_view> lines;
    lines.reserve(kLines + 1);
    for (auto _ : state) {
        lines.clear();
        const char *pos = text.constData();
        const char *const end = pos + text.size();
        while (const void *hit = std::memchr(pos, '\n', size_t(end - pos))) {
            const char *lineEnd = static_cast<const char *>(hit);
            lines.emplace_back(pos, size_t(lineEnd - pos));
            pos = lineEnd + 1;
        }
        lines.emplace_back(pos, size_t(end - pos));
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_SplitBaseline_1M)->Unit(benchmark::kMillisecond);

void BM_LineStoreBuild_1M(benchmark::State &state)
{
    const QByteArray &text = javaText();
    for (auto _ : state) {
        std::unique_ptr<LineStore> store = buildStore();
        benchmark::DoNotOptimize(store->lineCount());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());

    // What an unedited document costs beyond the bytes of its lines' text: its records, the tree, and the buffer
    // the lines point into (read from a file, so it is the document's own; its line breaks count here).
    const size_t before = heapInUse();
    auto store = std::make_unique<LineStore>();
    store->assign(QByteArray(text.constData(), text.size()));
    const size_t after = heapInUse();
    int64_t textBytes = 0;
    for (auto cursor = store->cursorAt(0); !cursor.atEnd(); cursor.next())
        textBytes += cursor.line()->length();
    state.counters["lines"] = store->lineCount();
    state.counters["text_MB"] = double(text.size()) / 1e6;
    state.counters["bytes_per_line_beyond_text"] = double(int64_t(after - before) - textBytes) / store->lineCount();
}
BENCHMARK(BM_LineStoreBuild_1M)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InsertLineAtTop_1M(benchmark::State &state)
{
    std::unique_ptr<LineStore> store = buildStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(store->insertText({0, 0}, "int added = 0;\r\n"));
}
BENCHMARK(BM_InsertLineAtTop_1M);

void BM_InsertLineAtEnd_1M(benchmark::State &state)
{
    std::unique_ptr<LineStore> store = buildStore();
    for (auto _ : state) {
        const int last = store->lineCount() - 1;
        benchmark::DoNotOptimize(store->insertText({last, store->lineAt(last)->length()}, "\r\nint added = 0;"));
    }
}
BENCHMARK(BM_InsertLineAtEnd_1M);

void BM_RowToLine_10kFolds(benchmark::State &state)
{
    // Blocks of 100 lines: a header owning 49 children, then 50 top-level lines; every header folded.
    LineStateList outline;
    for (int block = 0; block < kLines / 100; ++block)
        for (int i = 0; i < 100; ++i)
            outline.append({1, qint16(i == 1 ? 1 : i == 50 ? -1 : 0)});
    LineStore store;
    store.assign(javaText(), &outline);
    for (int block = 0; block < kLines / 100; ++block)
        store.collapse(*store.lineAt(block * 100));
    const unsigned rows = unsigned(store.lastRow() + 1);
    unsigned row = 12345;
    for (auto _ : state) {
        row = (row * 1103515245u + 12345u) % rows;
        benchmark::DoNotOptimize(store.indexOf(*store.lineAtRow(int(row))));
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RowToLine_10kFolds);

} // namespace
