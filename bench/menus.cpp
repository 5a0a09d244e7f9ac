// Script menus, progress bars and the shipped start-up script, each beside a baseline from the same run.
#include "app/DocumentTypeRegistry.h"
#include "objects/Host.h"
#include "objects/ValueMap.h"
#include "platform/OutputSink.h"
#include "platform/Prompt.h"
#include "scripting/Script.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/ScriptMenu.h"
#include "shell/ScriptMenus.h"
#include "shell/ScriptProgressBar.h"
#include "shell/ShellUiObjects.h"
#include "support/BenchSupport.h"
#include "support/QuietServices.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>

using namespace tovan;

namespace {

using bench::NoPrompt;
using bench::SilentOutput;

// A member that does nothing: what a script pays for one call through the dispatcher.
class EmptyMember final : public ScriptObject
{
public:
    QString typeName() const override { return QStringLiteral("Empty"); }
    static const ScriptClass &scriptClass()
    {
        // Built once, on the first call, and reused for the whole run; its only member, nothing,
        // runs an empty lambda, so a script's call to it costs the dispatcher's work and nothing
        // more.
        static const ScriptClass emptyClass({
            method<EmptyMember>(QStringLiteral("nothing"), QStringLiteral("Empty.nothing()"), [](EmptyMember &) {}),
        });
        return emptyClass;
    }
};

// Scripts with Host's menus over a real menu bar, as the running program has them.
struct ScriptMenuWorld
{
    ScriptMenuWorld()
    {
        types.registerStandardTypes(nullptr);
        CXHost::registerClasses(environment);
        environment.classes().add<EmptyMember>(EmptyMember::scriptClass());
        // Every script the environment creates gets its own CXHost, sharing this world's
        // environment, globals and ui; the lambda holds this, so the world must stay where it is
        // and outlive every script it makes.
        environment.setHostFactory([this](CXScript &owner) {
            HostContext context{environment, globals};
            context.ui = &ui;
            return std::make_shared<CXHost>(owner, context);
        });
        // BM_DynamicMenu500 reaches this menu as the menu bar's first action, so it has to be the
        // first menu added.
        menuBar.addMenu(QStringLiteral("&Tools"));
    }
    // Wraps body in the !!script tags, writes it into the Tools folder under name, then loads and
    // prepares it; no result of open, write, load or prepare is checked here, so a broken script
    // only shows once it is called.
    std::shared_ptr<CXScript> script(const QString &name, const QByteArray &body)
    {
        QFile file(tools.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("!!script\n" + body + "\n!!/script\n");
        file.close();
        auto loaded = CXScript::create(environment);
        loaded->load(file.fileName());
        loaded->prepare();
        return loaded;
    }

    // Members are built in this order and later ones take earlier ones: environment needs the
    // tools path, types the scratch path and output, menus needs types, environment and menuBar,
    // and ui needs menus, so reordering them would hand over members not yet built.
    QTemporaryDir tools;
    QTemporaryDir scratch;
    SilentOutput output;
    NoPrompt prompt;
    std::shared_ptr<ValueMap> globals = std::make_shared<ValueMap>();
    ScriptEnvironment environment{output, prompt, tools.path()};
    DocumentTypeRegistry types{scratch.path(), output};
    QMenuBar menuBar;
    ScriptMenus menus{types, environment, menuBar};
    ShellUiObjects ui{environment, menus, nullptr, [] { return nullptr; }};
};

// A dynamic menu whose OnUpdate appends 500 items, each a command of its own, opened ten times.
void BM_DynamicMenu500(benchmark::State &state)
{
    bench::application<QApplication>();
    ScriptMenuWorld world;
    // Each item Fill appends passes 'Item' as its second argument, the name of this script.
    world.script("Item.script", "function DoCommand(id) {}");
    world.script("Fill.script", "function OnUpdate(menu, dynamic) {\n"
                                "    for (var i = 0; i < 500; ++i) menu.appendItem('Item ' + i, 'Item', '', false, 0,"
                                " ':' + i);\n"
                                "}");
    // main hands newDynamicMenu the Tools menu and the name Fill, the script written just above.
    auto maker = world.script("Make.script", "function main() { return newDynamicMenu('Dynamic', '',"
                                             " getMenu('Tools'), 'Fill', true, false); }");
    const ScriptCall made = maker->call(QStringLiteral("main"), {});
    // A failed call or a result of another type leaves dynamic null, which the check below turns
    // into a skip.
    const auto dynamic = std::dynamic_pointer_cast<CXDynamicMenu>(made.result.object());
    // The menu bar's first action is Tools, and the first action inside Tools is expected to carry
    // the dynamic menu's popup; value(0) gives null rather than failing when Tools has no actions.
    QMenu *popup = world.menuBar.actions().front()->menu()->actions().value(0)->menu();
    if (!dynamic || !popup) {
        state.SkipWithError("the dynamic menu was not made");
        return;
    }
    // Both hold the times of the last benchmark iteration only, since each iteration overwrites
    // them.
    double firstMs = 0;
    double tenthMs = 0;
    for (auto _ : state) {
        for (int opening = 0; opening < 10; ++opening) {
            QElapsedTimer timer;
            timer.start();
            // The popup is never shown: emitting aboutToShow runs only what is connected to it,
            // which is the refill being timed.
            emit popup->aboutToShow();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (opening == 0)
                firstMs = ms;
            if (opening == 9)
                tenthMs = ms;
        }
    }
    state.counters["items"] = double(popup->actions().size());
    state.counters["first_opening_ms"] = firstMs;
    state.counters["tenth_opening_ms"] = tenthMs;
}
BENCHMARK(BM_DynamicMenu500)->Unit(benchmark::kMillisecond);

// The baseline: the same 500 items put into the menu by C++, ten times.
void BM_DynamicMenu500Baseline(benchmark::State &state)
{
    bench::application<QApplication>();
    QMenu menu;
    for (auto _ : state) {
        for (int opening = 0; opening < 10; ++opening) {
            // Emptied before each fill so every opening builds the 500 items anew, as a refill
            // would.
            menu.clear();
            for (int i = 0; i < 500; ++i) {
                QAction *item = menu.addAction(QStringLiteral("Item %1").arg(i));
                // Each item carries an integer as its data, item i getting 20000 + i, e.g. 20007
                // for Item 7.
                item->setData(20000 + i);
            }
        }
    }
    state.counters["items"] = double(menu.actions().size());
}
BENCHMARK(BM_DynamicMenu500Baseline)->Unit(benchmark::kMillisecond);

// 100,000 steps of a progress bar from a script.
void BM_ProgressSteps(benchmark::State &state)
{
    bench::application<QApplication>();
    ScriptMenuWorld world;
    auto script = world.script("Steps.script", "function main(bar) { for (var i = 0; i < 100000; ++i) bar.step(); }");
    world.environment.classes().add<CXProgressBar>(CXProgressBar::scriptClass());
    auto bar = std::make_shared<CXProgressBar>(nullptr, QStringLiteral("Steps"), QString(), std::weak_ptr<CXScript>(),
                                               world.output);
    bar->setRange(0, 1000);
    const ScriptValue argument{ScriptObjectPtr(bar)};
    for (auto _ : state)
        script->call(QStringLiteral("main"), std::span(&argument, 1));
}
BENCHMARK(BM_ProgressSteps)->Unit(benchmark::kMillisecond);

// The baseline: as many calls of a member that does nothing.
void BM_ProgressStepsBaseline(benchmark::State &state)
{
    bench::application<QApplication>();
    ScriptMenuWorld world;
    auto script = world.script("Empty.script", "function main(o) { for (var i = 0; i < 100000; ++i) o.nothing(); }");
    const ScriptValue argument{ScriptObjectPtr(std::make_shared<EmptyMember>())};
    for (auto _ : state)
        script->call(QStringLiteral("main"), std::span(&argument, 1));
}
BENCHMARK(BM_ProgressStepsBaseline)->Unit(benchmark::kMillisecond);

// The built program and its installation tree beside it.
QString builtProgram()
{
    // TOVAN_EXE, when set and not empty, names the program; otherwise it is looked for at
    // ../bin/tovan relative to this benchmark's own folder.
    const QString configured = qEnvironmentVariable("TOVAN_EXE");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tovan") : configured;
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // The program file itself is left out, so the copy holds only the installation tree; the
        // program still runs from where it was built.
        if (entry.fileName() == QLatin1StringView("tovan") && entry.isExecutable() && !entry.isDir())
            continue;
        // Keeps each entry's place under the root, e.g. from /a/bin, the entry
        // /a/bin/Tools/x.script is copied to to/Tools/x.script.
        const QString copy = to + u'/' + QDir(from).relativeFilePath(entry.absoluteFilePath());
        if (entry.isDir())
            QDir().mkpath(copy);
        else
            QFile::copy(entry.absoluteFilePath(), copy);
    }
}

// From start to "Tovan: ready" and a clean exit, offscreen, with the installation tree as shipped (Arg 1) or
// without its start-up script (Arg 0, the baseline).
void BM_StartupWithJavaMenu(benchmark::State &state)
{
    bench::application();
    const QString program = builtProgram();
    if (!QFileInfo(program).isExecutable()) {
        state.SkipWithError("no built program: set TOVAN_EXE");
        return;
    }
    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("root"));
    copyTree(QFileInfo(program).absolutePath(), root);
    // Arg 0 is the baseline: the same tree with only the start-up script removed.
    if (state.range(0) == 0)
        QFile::remove(root + QStringLiteral("/Tools/EventHandlers/Startup/onStartup.script"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOVAN_ROOT"), root);
    environment.insert(QStringLiteral("TOVAN_OUTPUT_ECHO"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Config and data homes inside the scratch folder keep these runs away from the user's own
    // settings and start them from empty folders.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("data")));
    for (auto _ : state) {
        QProcess tovan;
        tovan.setProcessEnvironment(environment);
        tovan.start(program, {});
        QByteArray seen;
        // Reads standard output until the ready line appears or 30 seconds pass with nothing new,
        // in which case waitForReadyRead returns false and the loop ends.
        while (!seen.contains("Tovan: ready") && tovan.waitForReadyRead(30000))
            seen += tovan.readAllStandardOutput();
        ::kill(pid_t(tovan.processId()), SIGTERM);
        // An iteration counts only when the program both printed the ready line and then exited
        // with code 0 within 30 seconds of being told to end.
        if (!tovan.waitForFinished(30000) || tovan.exitCode() != 0 || !seen.contains("Tovan: ready")) {
            state.SkipWithError("the program did not start and end cleanly");
            return;
        }
    }
}
BENCHMARK(BM_StartupWithJavaMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
