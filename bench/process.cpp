#include "platform/ChildProcess.h"
#include "platform/OutputSink.h"
#include "platform/UiThreadCall.h"
#include "tools/CapturedRun.h"
#include "tools/OutputPanelSink.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char **environ;

using namespace tovan;

namespace {

class SilentOutput final : public OutputSink
{
public:
    void output(const QString &, OutputKind) override {}
};

ChildProcessSpec shell(const QString &script, ChildProcessSpec::Output output = ChildProcessSpec::Output::Pipe)
{
    ChildProcessSpec spec;
    spec.program = QStringLiteral("/bin/sh");
    spec.arguments = {QStringLiteral("-c"), script};
    spec.output = output;
    return spec;
}

// One million lines captured into the output panel's document by a synchronous run on the user-interface thread,
// while a 1 ms timer on that thread measures the longest time the thread did not serve its event loop.
void BM_CapturedFlood(benchmark::State &state)
{
    bench::application();
    QObject window;
    UiThreadCall uiThread(&window);
    SilentOutput fallback;
    double longestStallMs = 0;
    qsizetype lines = 0;
    for (auto _ : state) {
        OutputPanelSink sink(fallback);
        sink.attachPanel();
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        ticker.start(1);
        sinceTick.start();
        const int exitCode = CapturedRun::run(ProcessContext{sink, &uiThread, nullptr},
                                              {shell(QStringLiteral("seq 1 1000000"))});
        ticker.stop();
        state.PauseTiming();
        sink.flush();
        if (exitCode != 0)
            state.SkipWithError("seq failed");
        lines = sink.document().lines().lineCount();
        longestStallMs = std::max(longestStallMs, double(longest) / 1e6);
        state.ResumeTiming();
    }
    state.counters["longest_ui_stall_ms"] = longestStallMs;
    state.counters["panel_lines"] = double(lines);
}
BENCHMARK(BM_CapturedFlood)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick: the same program with its output thrown away.
void BM_SeqToDevNull(benchmark::State &state)
{
    for (auto _ : state) {
        const auto process = ChildProcess::start(shell(QStringLiteral("seq 1 1000000 > /dev/null")));
        benchmark::DoNotOptimize(process->waitForExit());
    }
}
BENCHMARK(BM_SeqToDevNull)->Unit(benchmark::kMillisecond);

// Starting /bin/true with its output pipe and process group, and collecting its exit code.
void BM_SpawnRoundTrip(benchmark::State &state)
{
    ChildProcessSpec spec;
    spec.program = QStringLiteral("/bin/true");
    for (auto _ : state) {
        const auto process = ChildProcess::start(spec);
        char buffer[16];
        while (process->read(buffer, sizeof buffer) > 0) {
        }
        benchmark::DoNotOptimize(process->waitForExit());
    }
}
BENCHMARK(BM_SpawnRoundTrip)->Unit(benchmark::kMicrosecond);

// The floor: posix_spawn and waitpid alone.
void BM_PosixSpawnAlone(benchmark::State &state)
{
    char program[] = "/bin/true";
    char *argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
        int status = 0;
        waitpid(pid, &status, 0);
        benchmark::DoNotOptimize(status);
    }
}
BENCHMARK(BM_PosixSpawnAlone)->Unit(benchmark::kMicrosecond);

// Reads until the program has printed its first line, so it is known to run.
void waitForFirstLine(ChildProcess &process)
{
    char byte = 0;
    while (process.read(&byte, 1) == 1 && byte != '\n') {
    }
}

// How long Stop takes until nothing of the program's process group is left.
void measureStop(benchmark::State &state, const ChildProcessSpec &spec)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto process = ChildProcess::start(spec);
        if (!process) {
            state.SkipWithError("could not start");
            return;
        }
        waitForFirstLine(*process);
        state.ResumeTiming();
        process->stop();
        char buffer[4096];
        while (process->read(buffer, sizeof buffer) > 0) {
        } // the pipe ends when the last process of the group holding it is gone
        process->waitForExit();
    }
}

void BM_StopTermIgnoringShellLoop(benchmark::State &state)
{
    measureStop(state, shell(QStringLiteral("trap '' TERM; echo started; sleep 300 & while :; do sleep 1; done")));
}
BENCHMARK(BM_StopTermIgnoringShellLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StopJavaProgram(benchmark::State &state)
{
    static QTemporaryDir folder;
    const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    QFile source(folder.filePath(QStringLiteral("Endless.java")));
    if (javac.isEmpty() || !source.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no JDK");
        return;
    }
    source.write("public class Endless { public static void main(String[] a) throws Exception {\n"
                 "  new ProcessBuilder(\"sleep\", \"300\").start(); System.out.println(\"started\");\n"
                 "  while (true) Thread.sleep(1000); } }\n");
    source.close();
    const auto compiler = ChildProcess::start(
        shell(QStringLiteral("javac -d '%1' '%2'").arg(folder.path(), source.fileName())));
    if (!compiler || compiler->waitForExit() != 0) {
        state.SkipWithError("javac failed");
        return;
    }
    ChildProcessSpec spec;
    spec.program = QStringLiteral("java");
    spec.arguments = {QStringLiteral("-cp"), folder.path(), QStringLiteral("Endless")};
    measureStop(state, spec);
}
BENCHMARK(BM_StopJavaProgram)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
