// The output panel under a flood: 1,000,000 lines written from a worker thread as fast as it can while the panel is
// shown, with a 10 ms heartbeat timer on the user-interface thread whose longest gap is the longest stall a user
// would feel. And the cost of classifying one output line, for a line that names no file and for a javac line.
#include "tools/OutputLineLocator.h"
#include "tools/OutputPanelSink.h"
#include "tools/SourceLocationOpener.h"
#include "tools/ui/OutputEdit.h"
#include "tools/ui/OutputPanel.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <fstream>
#include <thread>
#include <unistd.h>

using namespace tovan;

namespace {

constexpr int kFloodLines = 1'000'000;
constexpr int kHeartbeatMs = 10;

// The panel is only watched here; nothing is opened.
class NoPlaces final : public SourceLocationOpener
{
public:
    bool openSourceLocation(const SourceLocation &) override { return false; }
};

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_OutputFlood_1M(benchmark::State &state)
{
    bench::application<QApplication>();
    StderrOutput fallback;
    double linesPerSecond = 0;
    qint64 longestGapMs = 0;
    double megabytes = 0;
    for (auto _ : state) {
        OutputPanelSink sink(fallback);
        OutputPanel panel(sink, std::make_unique<NoPlaces>());
        panel.resize(1000, 400);
        panel.show();
        QCoreApplication::processEvents();
        const double memoryBefore = residentMegabytes();

        QElapsedTimer sinceBeat;
        sinceBeat.start();
        qint64 gap = 0;
        QTimer heartbeat;
        heartbeat.setInterval(kHeartbeatMs);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { gap = std::max(gap, sinceBeat.restart()); });
        QEventLoop loop;
        QTimer watch; // ends the loop once every line is in the document
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (sink.document().lines().lineCount() > kFloodLines)
                loop.quit();
        });

        QElapsedTimer elapsed;
        elapsed.start();
        heartbeat.start();
        watch.start();
        std::thread worker([&sink] {
            for (int i = 0; i < kFloodLines; ++i)
                sink.write({QStringLiteral("src/pkg/Generated%1.java:%2: warning: [unchecked] unchecked call")
                                .arg(i % 97)
                                .arg(i),
                            OutputKind::Line,
                            {}});
        });
        loop.exec();
        worker.join();
        const qint64 ms = std::max<qint64>(elapsed.elapsed(), 1);
        linesPerSecond = double(kFloodLines) * 1000.0 / double(ms);
        longestGapMs = gap;
        megabytes = residentMegabytes() - memoryBefore;
        state.SetIterationTime(double(ms) / 1000.0);
    }
    state.counters["lines_per_s"] = linesPerSecond;
    state.counters["longest_ui_gap_ms"] = double(longestGapMs);
    state.counters["resident_growth_MB"] = megabytes;
}
BENCHMARK(BM_OutputFlood_1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_ErrorLineParse(benchmark::State &state)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("src"));
    QFile source(folder.filePath(QStringLiteral("src/Hello.java")));
    source.open(QIODevice::WriteOnly);
    source.write("class Hello {}\n");
    source.close();
    const bool javac = state.range(0) == 1;
    const QString line = javac ? QStringLiteral("src/Hello.java:3: error: ';' expected")
                               : QStringLiteral("Note: Some input files use unchecked or unsafe operations.");
    state.SetLabel(javac ? "javac line" : "line naming no file");
    const OutputLineLocator locator(folder.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(locator.locate(line));
}
BENCHMARK(BM_ErrorLineParse)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace
