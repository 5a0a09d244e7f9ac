// Projects: the project file saved and read back beside the same bytes through QSaveFile/QFile alone, and the JDK 17
// sources opened as a project (one package per module) until the Files and Package views hold every file, beside
// `find` listing the same tree.
#include "app/MapFile.h"
#include "platform/OutputSink.h"
#include "support/BenchSupport.h"
#include "support/JdkSources.h"
#include "workspace/BrowserPackages.h"
#include "workspace/ProjectSession.h"
#include "workspace/ui/WorkspaceActions.h"
#include "workspace/ui/WorkspacePanel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace tovan;

// Swallows every report from the session and the panel so the benchmark prints nothing of its own.
class QuietOutput final : public OutputSink
{
public:
    void output(const QString &, OutputKind) override {}
};

// Hooks that never block a project open: events are ignored, there are no editors to save or
// restore (an empty list, reported as maximized), and every overwrite of a changed file is
// allowed.
class NoHooks final : public ProjectHooks
{
public:
    void runEvent(ProjectEvent) override {}
    std::vector<OpenEditorEntry> openEditors(bool &maximized) override
    {
        maximized = true;
        return {};
    }
    void restoreEditors(const std::vector<OpenEditorEntry> &, bool) override {}
    bool allowOverwriteChangedFile(const QString &) override { return true; }
};

// Workspace actions that open nothing and report failure, so the panel can be built with no editor
// behind it.
class NoActions final : public WorkspaceActions
{
public:
    void runScript(const QString &) override {}
    bool openFile(const QString &, int) override { return false; }
    bool runFileEvent(const QString &, const QString &) override { return false; }
    void insertFileText(const QString &) override {}
    QList<OpenWindow> openWindows() const override { return {}; }
    void activateWindow(int) override {}
    void tell(const QString &) override {}
};

// Built once on first call with the package class registered; writes and reads share it, so both
// sides handle package records.
const ObjectRecordRegistry &records()
{
    static const ObjectRecordRegistry registry = [] {
        ObjectRecordRegistry made;
        projectfile::registerPackageClass(made);
        return made;
    }();
    return registry;
}

// 70 packages whose explicit lists hold 15,143 entries between them, and 1,000 project properties.
ProjectContent largeProject(const QString &base)
{
    // Entry e goes to package e % 70, so package p lists p, p+70, p+140, and so on. Since 15,143 =
    // 70 × 216 + 23, packages 0 to 22 get 217 entries and the rest get 216. Entry 100, for
    // example, becomes module30/src/pkg3/sub/File100.java.
    ProjectContent content;
    constexpr int packages = 70;
    constexpr int entries = 15143;
    for (int p = 0; p < packages; ++p) {
        CXPackage::Fields fields;
        fields.name = QStringLiteral("module%1").arg(p);
        fields.sourcePath = base + QStringLiteral("/module%1/src").arg(p);
        fields.destinationPath = base + QStringLiteral("/classes");
        fields.fileTypes = QStringLiteral(".java.class");
        fields.autoInclude = false;
        for (int e = p; e < entries; e += packages)
            fields.firstList.add(fields.sourcePath + QStringLiteral("/pkg%1/sub/File%2.java").arg(e % 97).arg(e));
        auto package = std::make_shared<CXPackage>();
        package->setFields(std::move(fields));
        content.packages.push_back(std::move(package));
    }
    // Odd indices store an integer and even ones store text such as "value 4", so both value kinds
    // are written and read.
    for (int i = 0; i < 1000; ++i)
        content.properties.insert(QStringLiteral("property%1").arg(i),
                                  i % 2 ? ScriptValue(i) : ScriptValue(QStringLiteral("value %1").arg(i)));
    return content;
}

void BM_ProjectFileSaveLoad(benchmark::State &state)
{
    bench::application();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/large.pxv");
    const ProjectContent content = largeProject(dir.path());
    // Written once before timing, to count the file's bytes and to feed the raw rounds the exact
    // same content.
    const QByteArray reference = projectfile::write(content, dir.path(), records());
    std::size_t packagesRead = 0;
    for (auto _ : state) {
        // The lists name files that do not exist; they are kept (their folders are missing too).
        QSaveFile out(path);
        // Each timed iteration pays for serialising, committing the save, reading the file and
        // parsing it again.
        out.open(QIODevice::WriteOnly);
        out.write(projectfile::write(content, dir.path(), records()));
        out.commit();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const projectfile::ReadResult read = projectfile::read(in.readAll(), dir.path(), records());
        // Only the last iteration's count survives; it is 0 when the read gives no content, so the
        // counter shows whether all 70 packages came back.
        packagesRead = read.content ? read.content->packages.size() : 0;
    }
    // The same bytes through the file classes alone.
    const int rawRounds = 20;
    // Timed by hand outside the benchmark loop, so it is not part of the reported time; the total
    // is averaged over 20 rounds into raw_io_ms.
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rawRounds; ++round) {
        QSaveFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(reference);
        out.commit();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        // Keeps the read from being optimised away, since its result is otherwise unused.
        benchmark::DoNotOptimize(in.readAll());
    }
    const double rawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
        / rawRounds;
    state.counters["bytes"] = double(reference.size());
    state.counters["packages"] = double(packagesRead);
    state.counters["raw_io_ms"] = rawMs;
}
BENCHMARK(BM_ProjectFileSaveLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts leaves: an item with no children counts as 1, and a parent counts only what lies below
// it.
int countItems(const QTreeWidgetItem *item)
{
    int count = item->childCount() == 0 ? 1 : 0;
    for (int index = 0; index < item->childCount(); ++index)
        count += countItems(item->child(index));
    return count;
}

// Top-level items themselves are never counted. A top-level item with two children holding 3 and 0
// children gives 3 + 1 = 4, because a childless child is itself a leaf.
int fileItems(const QTreeWidget &tree)
{
    int count = 0;
    for (int index = 0; index < tree.topLevelItemCount(); ++index)
        for (int child = 0; child < tree.topLevelItem(index)->childCount(); ++child)
            count += countItems(tree.topLevelItem(index)->child(child));
    return count;
}

void BM_OpenProject_JDK(benchmark::State &state)
{
    // QApplication, not QCoreApplication, because the panel creates widgets.
    bench::application<QApplication>();
    const QString &sources = bench::jdkSources();
    if (sources.isEmpty()) {
        state.SkipWithError("the JDK 17 sources (openjdk-17-source) are not installed");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/jdk.pxv");
    {
        ProjectContent content;
        // One package per module folder, taken in name order, with the "." and ".." entries left
        // out.
        for (const QString &module : QDir(sources).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            content.packages.push_back(
                CXPackage::create(QStringLiteral("Java"), sources + u'/' + module, QString(), module,
                                  QStringLiteral(".java.class")));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(projectfile::write(content, dir.path(), records()));
    }
    QuietOutput output;
    NoHooks hooks;
    NoActions actions;
    int files = 0;
    int packages = 0;
    double longestGapMs = 0;
    for (auto _ : state) {
        ProjectSession session(records(), output, hooks);
        BrowserPackages browser;
        WorkspacePanelSetup setup;
        // Hides the info, library, tools and projects parts, leaving the views the counters read.
        setup.showInfo = setup.showLibrary = setup.showTools = setup.showProjects = false;
        WorkspacePanel panel(setup, actions, session, browser, output);
        // The longest time the event loop could not serve a 10 ms timer while the views filled.
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(10);
        // Each tick records the time since the previous tick; if loading holds the event loop,
        // this gap grows past 10 ms.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, double(sinceTick.restart()));
        });
        sinceTick.start();
        tick.start();
        // The open is queued rather than called directly, so it runs inside exec() while the tick
        // timer is already counting.
        QTimer::singleShot(0, [&] { session.openProject(path); });
        // Fires at the first chance the loop gets after 20 ms, which may be much later if loading
        // blocks. It records that final gap, then leaves exec().
        QTimer::singleShot(20, [&] {
            longestGapMs = std::max(longestGapMs, double(sinceTick.restart()));
            QCoreApplication::exit();
        });
        QCoreApplication::exec();
        packages = int(session.current()->packages().size());
        // The last tab is taken as the Files view and read as a tree widget.
        const auto *filesView = panel.tabs().widget(panel.tabs().count() - 1);
        files = fileItems(*static_cast<const QTreeWidget *>(filesView));
    }
    // Run once after the benchmark loop as a yardstick: find lists the .java files and wc -l
    // counts them.
    const auto start = std::chrono::steady_clock::now();
    int findLines = 0;
    const std::string command = "find " + sources.toStdString() + " -name '*.java' | wc -l";
    if (FILE *pipe = popen(command.c_str(), "r")) {
        // Set to -1 when the count cannot be read; it stays 0 if the pipe fails to open.
        if (std::fscanf(pipe, "%d", &findLines) != 1)
            findLines = -1;
        pclose(pipe);
    }
    state.counters["find_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["find_files"] = findLines;
    state.counters["files"] = files;
    state.counters["packages"] = packages;
    state.counters["longest_ui_gap_ms"] = longestGapMs;
}
// A fixed three iterations, each building a panel and running an event loop; longestGapMs is never
// reset, so it reports the worst of all three.
BENCHMARK(BM_OpenProject_JDK)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
