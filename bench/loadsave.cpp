// Opening and saving a generated 50 MB, 1,000,000-line Java-like file, each against its floor: reading the file and
// splitting it with memchr for loading, and a plain write, fsync and rename of the same bytes for saving.
#include "editor/DocumentFile.h"
#include "editor/SourceDoc.h"
#include "platform/OutputSink.h"
#include "platform/Prompt.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

using namespace tovan;

namespace {

// Both load benchmarks abort unless the file splits into exactly this many lines, so it must agree
// with what the text generator produces.
constexpr int kLines = 1000000;

class DiscardOutput final : public OutputSink
{
public:
    void output(const QString &, OutputKind) override {}
};

// Any question aborts the run, so a load or save that would wait for an answer fails loudly
// instead of blocking.
class FailingPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &text, PromptButtons) override
    {
        std::fprintf(stderr, "unexpected prompt: %s\n", qPrintable(text));
        std::abort();
    }
};

// Java-like lines, indented with spaces, ending in line feeds.
QByteArray javaText()
{
    static const char *const statements[] = {
        "    int count%d = items.size() + offset;",
        "        String name%d = source.getName().trim();",
        "            if (value%d != null && value.isValid()) {",
        "    }",
        "        result.add(buffer%d.toString()); // keep the order",
        "            for (int i = 0; i < length%d; i++) {",
        "    return handler%d.process(config, target);",
        "        /* cursor %d moves past the closing bracket */",
        "            private final Map<String, Object> cache%d = new HashMap<>();",
    };
    return bench::numberedLines(statements, kLines);
}

// Built once through fixture() and shared by every benchmark; the generated text is written in
// full or the run aborts, and the folder keeps the file until exit.
struct Fixture
{
    Fixture()
    {
        bytes = javaText();
        path = folder.filePath("Generated.java");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }

    QTemporaryDir folder;
    QString path;
    QByteArray bytes;
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void reportBytes(benchmark::State &state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * fixture().bytes.size());
}

void BM_ReadBaseline_1M(benchmark::State &state)
{
    const QByteArray name = QFile::encodeName(fixture().path);
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        // The size comes from seeking to the end, and pread then fills the buffer from offset 0 in
        // one call; a short read aborts.
        const off_t size = ::lseek(fd, 0, SEEK_END);
        std::string buffer(size_t(size), '\0');
        if (::pread(fd, buffer.data(), size_t(size), 0) != size)
            std::abort();
        ::close(fd);
        int lines = 0;
        // Each line feed ends a line, and a final stretch without one counts as one more.
        for (const char *at = buffer.data(), *end = at + size; at < end; ++lines) {
            const void *lf = std::memchr(at, '\n', size_t(end - at));
            at = lf ? static_cast<const char *>(lf) + 1 : end;
        }
        if (lines != kLines)
            std::abort();
        benchmark::DoNotOptimize(lines);
    }
    reportBytes(state);
}

void BM_LoadFile_1M(benchmark::State &state)
{
    DiscardOutput output;
    FailingPrompt prompt;
    std::unique_ptr<CSourceDoc> document;
    for (auto _ : state) {
        // Freeing the last run's million lines is not part of opening.
        state.PauseTiming();
        // Replacing the pointer destroys the previous document while timing is paused.
        document = std::make_unique<CSourceDoc>(48);
        state.ResumeTiming();
        DocumentFile file(*document, FileServices{output, prompt}, FileOptions{});
        if (!file.read(fixture().path) || document->lines().lineCount() != kLines)
            std::abort();
    }
    reportBytes(state);
}

void BM_SaveBaseline_1M(benchmark::State &state)
{
    const QByteArray target = QFile::encodeName(fixture().path);
    // Writing to a side file, syncing it and renaming it over the target replaces the fixture with
    // the same bytes, so later benchmarks still read identical content.
    const QByteArray temporary = target + ".baseline";
    const QByteArray &bytes = fixture().bytes;
    for (auto _ : state) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0
            || ::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0)
            std::abort();
    }
    reportBytes(state);
}

void BM_SaveFile_1M(benchmark::State &state)
{
    DiscardOutput output;
    FailingPrompt prompt;
    CSourceDoc document(48);
    DocumentFile file(document, FileServices{output, prompt}, FileOptions{});
    // The document is read once outside the loop, so each iteration saves the same unchanged text
    // over its own file; any result other than Saved aborts.
    if (!file.read(fixture().path))
        std::abort();
    for (auto _ : state)
        if (file.save() != DocumentFile::SaveResult::Saved)
            std::abort();
    reportBytes(state);
}

} // namespace

// Registered in this order, so the save benchmarks, which rewrite the fixture file, come after
// both loads.
BENCHMARK(BM_ReadBaseline_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFile_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBaseline_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile_1M)->Unit(benchmark::kMillisecond);
