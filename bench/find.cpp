// Replace all over a whole document as one undo step, and find in files over the JDK 17 sources beside grep and
// ripgrep on the same tree and pattern (grep_s and rg_s: wall seconds of one run, rg on all its threads;
// grep_lines and rg_lines: their matching lines, to compare with ours; the *cpu_s counters are CPU seconds, rg's
// summed over its threads).
#include "editor/EditController.h"
#include "editor/EditorFeedback.h"
#include "editor/SourceDoc.h"
#include "platform/OutputSink.h"
#include "search/EditorFind.h"
#include "search/FindInFilesJob.h"
#include "search/FindParameters.h"
#include "support/JdkSources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <sys/resource.h>

using namespace tovan;
using tovan::bench::cpuSeconds;
using tovan::bench::jdkSources;

namespace {

class SilentFeedback : public EditorFeedback
{
public:
    void beep() override {}
    void showStatus(const QString &) override {}
    void readOnlyEditRefused() override {}
};

class CountingOutput : public OutputSink
{
public:
    void output(const QString &, OutputKind) override { lines.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> lines = 0;
};

void BM_ReplaceAll_100k(benchmark::State &state)
{
    constexpr int kLines = 20'000; // five matches a line
    QByteArray text;
    for (int i = 0; i < kLines; ++i)
        text += "    total = needle(count) + needle[index] * needle - needle / needle.size();\n";
    FindParameters parameters;
    parameters.setFindWhat("needle");
    parameters.setReplaceWith("replacement");
    SilentFeedback feedback;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<CSourceDoc>(48);
        document->lines().assign(text);
        EditController editor(*document, feedback);
        EditorFind find(editor, feedback);
        state.ResumeTiming();
        const int replaced = find.replaceAll(parameters);
        if (replaced != 5 * kLines || editor.history().undoCount() != 1)
            state.SkipWithError("Replace all did not make one step of 100,000 replacements");
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["matches"] = 5 * kLines;
}
BENCHMARK(BM_ReplaceAll_100k)->Unit(benchmark::kMillisecond);

// How long Stop takes to end a search in the middle of one large file: the time from stop() until the worker has
// ended (the goal is well under 100 ms).
void BM_FindInFilesStop(benchmark::State &state)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("large.txt")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the large file");
        return;
    }
    const QByteArray block = QByteArray("    needle = haystack.lookup(needle, 42); // a line that matches\n").repeated(16384);
    for (int i = 0; i < 256; ++i) // about 256 MB
        file.write(block);
    file.close();
    for (auto _ : state) {
        CountingOutput output;
        FindInFilesJob job({.findWhat = "needle", .folder = folder.path(), .fileTypes = "*"}, output);
        job.start();
        while (output.lines.load(std::memory_order_relaxed) < 100'000)
            std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        job.stop();
        job.wait();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_FindInFilesStop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

struct ToolRun
{
    double seconds = 0;
    double cpuSeconds = 0; // the tool and the line count after it; the count's share is tiny
    int lines = 0;
};

ToolRun timeTool(const std::string &command)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    ToolRun run;
    if (FILE *pipe = popen((command + " | wc -l").c_str(), "r")) {
        if (std::fscanf(pipe, "%d", &run.lines) != 1)
            run.lines = -1;
        pclose(pipe);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    return run;
}

struct JdkCase
{
    const char *findWhat;
    bool regularExpression;
    const char *grepArguments; // the same pattern in each tool's own syntax
    const char *rgArguments;
};

const JdkCase kJdkCases[] = {
    {"ConcurrentHashMap", false, "-F 'ConcurrentHashMap'", "-F 'ConcurrentHashMap'"},
    {"new [A-Z][a-zA-Z]*Exception\\(", true, "'new [A-Z][a-zA-Z]*Exception('", "'new [A-Z][a-zA-Z]*Exception\\('"},
};

void BM_FindInFiles_JDK(benchmark::State &state)
{
    const QString &sources = jdkSources();
    if (sources.isEmpty()) {
        state.SkipWithError("the JDK 17 sources (openjdk-17-source) are not installed");
        return;
    }
    const JdkCase &jdkCase = kJdkCases[state.range(0)];
    state.SetLabel(jdkCase.regularExpression ? "regular expression" : "literal");
    int lines = 0;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        CountingOutput output;
        FindInFilesJob job({.findWhat = jdkCase.findWhat,
                            .folder = sources,
                            .fileTypes = "*",
                            .options = {.regularExpression = jdkCase.regularExpression}},
                           output);
        job.setFinishedCallback([&](const FindInFilesResult &result) { lines = result.matchingLines; });
        job.start();
        job.wait();
    }
    // On a shared machine wall time swings with the load; the CPU time of the worker and of the tools does not.
    state.counters["cpu_s"] = (cpuSeconds(RUSAGE_SELF) - cpuBefore) / double(state.iterations());
    const std::string folder = " '" + sources.toStdString() + "'";
    const ToolRun grep = timeTool(std::string("LC_ALL=C grep -rn ") + jdkCase.grepArguments + folder);
    const ToolRun rg = timeTool(std::string("rg -n -uu ") + jdkCase.rgArguments + folder);
    state.counters["lines"] = lines;
    state.counters["grep_s"] = grep.seconds;
    state.counters["grep_cpu_s"] = grep.cpuSeconds;
    state.counters["grep_lines"] = grep.lines;
    state.counters["rg_s"] = rg.seconds;
    state.counters["rg_cpu_s"] = rg.cpuSeconds;
    state.counters["rg_lines"] = rg.lines;
}
BENCHMARK(BM_FindInFiles_JDK)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
