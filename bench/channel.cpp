// A second start handing a file to the running IDE (`tovan A.java`, from start to exit) against the first start's
// time to "Tovan: ready", both with the real program, offscreen, in private profile and channel folders.
#include "support/BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>

namespace {

// Sandbox is a temporary scratch folder holding empty config, data and runtime subfolders and a
// one-line A.java, plus the system environment with TOVAN_ROOT, the three XDG folders, the
// offscreen platform and the other TOVAN_ variables set for the program. Every process started
// with one Sandbox's environment shares its runtime folder.
struct Sandbox
{
    Sandbox()
    {
        for (const char *folder : {"config", "data", "runtime"})
            QDir().mkpath(scratch.filePath(QLatin1StringView(folder)));
        // A.java is the file the second start is given; it is written at the top of the scratch
        // folder because that folder becomes the second start's working directory and the argument
        // is a relative name.
        QFile file(scratch.filePath(QStringLiteral("A.java")));
        if (file.open(QIODevice::WriteOnly))
            file.write("class A {}\n");
        environment.insert(QStringLiteral("TOVAN_ROOT"), QStringLiteral(TOVAN_BENCH_ROOT));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TOVAN_OUTPUT_ECHO"), QStringLiteral("1"));
        environment.insert(QStringLiteral("TOVAN_PROMPT_ANSWERS"), QString());
    }
    // scratch is declared before environment, so the folder exists before the constructor body
    // asks it for paths; QTemporaryDir removes the folder and its contents when the Sandbox is
    // destroyed.
    QTemporaryDir scratch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

// Starts the IDE and waits for its ready line; the time it took, or a negative value when it did not come.
double startIde(QProcess &ide, const Sandbox &sandbox)
{
    // The timer starts before the process is launched, so the measured time includes process
    // creation as well as start-up.
    QElapsedTimer timer;
    timer.start();
    ide.setProcessEnvironment(sandbox.environment);
    ide.start(QStringLiteral(TOVAN_BENCH_EXE), {});
    QByteArray output;
    // Output is gathered across reads because the ready line may arrive split over several chunks;
    // the whole gathered buffer is searched after each read.
    while (!output.contains("Tovan: ready")) {
        // Each wait is for up to 60 seconds of silence; a timeout or the process ending without
        // printing the line gives -1.
        if (!ide.waitForReadyRead(60000))
            return -1;
        output += ide.readAllStandardOutput();
    }
    // Nanoseconds become seconds: 1,500,000,000 ns gives 1.5.
    return double(timer.nsecsElapsed()) / 1e9;
}

void stopIde(QProcess &ide)
{
    // The process is asked to end first, and killed only if it has not finished within 30 seconds.
    ide.terminate();
    if (!ide.waitForFinished(30000))
        ide.kill();
}

// Each iteration makes a fresh Sandbox, so every start finds empty profile folders and no running
// IDE; only the start-to-ready time is reported through manual time, and stopping is left out.
void BM_FirstStartToReadyBaseline(benchmark::State &state)
{
    tovan::bench::application();
    for (auto _ : state) {
        Sandbox sandbox;
        QProcess ide;
        const double seconds = startIde(ide, sandbox);
        // The IDE is stopped before the result is checked, so no process outlives its iteration
        // even when it never got ready.
        stopIde(ide);
        if (seconds < 0) {
            state.SkipWithError("the IDE did not get ready");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// One IDE is started before the loop; each iteration then times, with the library's own clock, a
// second process run from launch to exit, which must hand A.java over and end with exit code 0.
void BM_SecondStartHandOff(benchmark::State &state)
{
    tovan::bench::application();
    Sandbox sandbox;
    QProcess ide;
    if (startIde(ide, sandbox) < 0) {
        state.SkipWithError("the IDE did not get ready");
        return;
    }
    for (auto _ : state) {
        QProcess second;
        second.setProcessEnvironment(sandbox.environment);
        second.setWorkingDirectory(sandbox.scratch.path());
        second.start(QStringLiteral(TOVAN_BENCH_EXE), {QStringLiteral("A.java")});
        if (!second.waitForFinished(60000) || second.exitCode() != 0) {
            state.SkipWithError("the second start did not hand its file over");
            // The loop is left with break rather than return so that the running IDE is still
            // stopped below.
            break;
        }
    }
    stopIde(ide);
}

} // namespace

// Three iterations only, since each one launches and stops a whole IDE.
BENCHMARK(BM_FirstStartToReadyBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SecondStartHandOff)->Unit(benchmark::kMillisecond)->Iterations(20);
