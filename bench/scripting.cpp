/*
 * Times calls from scripts into a host object through the environment's dispatcher, in JavaScript,
 * Python, Perl and VBScript, beside the same call made on a plain Qt invokable, and one call of a
 * cached OnEvent handler. Other cases time stopping an endless asynchronous script, loading a
 * script with two includes, and the VBScript interpreter's loop and parser against JavaScript.
 * Most cases build a Fixture: a temporary Tools folder and an environment whose Host is an Adder.
 * The stop cases depend on Adder's static running flag, which a script sets through started()
 * while the benchmark thread polls it before asking for the stop.
 */
#include "platform/OutputSink.h"
#include "platform/Prompt.h"
#include "scripting/JsEngine.h"
#include "scripting/RunningJobList.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "scripting/VbsEngine.h"
#include "vbscript/Interpreter.h"
#include "vbscript/Parser.h"
#include "support/BenchSupport.h"
#include "support/QuietServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace tovan;

namespace {

using bench::NoPrompt;
using bench::SilentOutput;

class Adder final : public ScriptObject
{
public:
    QString typeName() const override { return QStringLiteral("Adder"); }
    // run(n) starts s at 0 and adds 1 n times through this member, so a correct loop returns n,
    // e.g. 1000 for callsPerRun.
    int add(int a, int b) const { return a + b; }
    // Marks that a script has started, for the stop benchmarks.
    void started() { running.store(true); }
    // add takes two required integers and started takes none; the table is built once and shared
    // by every Adder.
    static const ScriptClass &scriptClass()
    {
        static const ScriptClass adderClass({
            method<Adder>(QStringLiteral("add"), QStringLiteral("Adder.add()"), &Adder::add, param::RequiredInt{},
                          param::RequiredInt{}),
            method<Adder>(QStringLiteral("started"), QStringLiteral("Adder.started()"), &Adder::started),
        });
        return adderClass;
    }
    // Atomic because a script sets it through started() while the benchmark's thread polls it;
    // being static, it is one flag for all Adders, so runStopLatency clears it before each run.
    static inline std::atomic<bool> running = false;
};

} // namespace

// The same member as a plain Qt invokable, the yardstick of the dispatcher's cost.
class DirectAdder : public QObject
{
    Q_OBJECT
public:
    // Exposed to QJSEngine through Qt's meta-object system; Q_OBJECT in a .cpp file needs the moc
    // output included, which this file does at its end.
    Q_INVOKABLE int add(int a, int b) const { return a + b; }
};

namespace {

// A Tools folder and an environment with an `Adder` as every script's Host.
struct Fixture
{
    Fixture()
    {
        bench::application();
        environment.classes().add<Adder>(Adder::scriptClass());
        // The factory ignores the script it is given, so every script's Host is a fresh Adder with
        // add and started.
        environment.setHostFactory([](CXScript &) { return std::make_shared<Adder>(); });
    }
    // Creates missing parent folders first, e.g. EventHandlers for EventHandlers/onThing.script,
    // and returns the full path; the file is closed when it goes out of scope, before the caller
    // uses the path.
    QString write(const QString &name, const QByteArray &text) const
    {
        const QString path = QDir(tools.path()).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }

    QTemporaryDir tools;
    SilentOutput output;
    NoPrompt prompt;
    // Declared after tools, whose path it takes, so tools is built first.
    ScriptEnvironment environment{output, prompt, tools.path()};
};

constexpr int callsPerRun = 1000;

// Runs `callee.add` callsPerRun times inside the engine per iteration.
void runAdderLoop(benchmark::State &state, const char *callee)
{
    Fixture fixture;
    JsEngine engine(fixture.environment.dispatcher());
    engine.addNamedItem(QStringLiteral("Host"), std::make_shared<Adder>(), true);
    DirectAdder direct;
    // Direct is the same add reached through Qt's own QObject wrapper rather than the
    // environment's dispatcher.
    engine.qjsEngine().globalObject().setProperty(QStringLiteral("Direct"), engine.qjsEngine().newQObject(&direct));
    // CppOwnership keeps the JavaScript garbage collector from deleting direct, which lives on
    // this function's stack.
    QJSEngine::setObjectOwnership(&direct, QJSEngine::CppOwnership);
    // %1 becomes the callee, e.g. Host gives s = Host.add(s, 1).
    engine.evaluate(QStringLiteral("function run(n) { var s = 0; for (var i = 0; i < n; ++i) s = %1.add(s, 1); "
                                   "return s; }")
                        .arg(QString::fromLatin1(callee)),
                    QStringLiteral("bench.js"), 1);
    const ScriptValue count(callsPerRun);
    for (auto _ : state) {
        const JsEngine::CallOutcome outcome = engine.call(QStringLiteral("run"), std::span(&count, 1));
        if (outcome.failure || outcome.result != count)
            state.SkipWithError("the loop did not run");
    }
    // Items are single calls, so the reported rate is member calls per second.
    state.SetItemsProcessed(state.iterations() * callsPerRun);
}

void BM_ScriptMemberCall(benchmark::State &state)
{
    runAdderLoop(state, "Host");
}
BENCHMARK(BM_ScriptMemberCall);

void BM_ScriptDirectInvokable(benchmark::State &state)
{
    runAdderLoop(state, "Direct");
}
BENCHMARK(BM_ScriptDirectInvokable);

// The same loop in another language, through the engine interface: `run(n)` calls `Host.add` n times.
void runEngineLoop(benchmark::State &state, ScriptLanguage language, const char *loop)
{
    Fixture fixture;
    // A null engine means the language is not compiled into this build.
    std::unique_ptr<ScriptEngine> engine = createScriptEngine(language, fixture.environment.dispatcher());
    if (!engine) {
        state.SkipWithError("the language is not built in");
        return;
    }
    engine->addNamedItem(QStringLiteral("Host"), std::make_shared<Adder>(), true);
    // A true result from evaluate is taken as a failed compile.
    if (engine->evaluate(QString::fromLatin1(loop), QStringLiteral("bench.script"), 1))
        state.SkipWithError("the loop did not compile");
    const ScriptValue count(callsPerRun);
    for (auto _ : state) {
        const ScriptEngine::CallOutcome outcome = engine->call(QStringLiteral("run"), std::span(&count, 1));
        if (outcome.failure || outcome.result != count)
            state.SkipWithError("the loop did not run");
    }
    state.SetItemsProcessed(state.iterations() * callsPerRun);
}

void BM_PythonMemberCall(benchmark::State &state)
{
    runEngineLoop(state, ScriptLanguage::Python,
                  "def run(n):\n    s = 0\n    for i in range(n):\n        s = Host.add(s, 1)\n    return s\n");
}
BENCHMARK(BM_PythonMemberCall);

void BM_PerlMemberCall(benchmark::State &state)
{
    runEngineLoop(state, ScriptLanguage::Perl,
                  "sub run { my $s = 0; for my $i (1 .. $_[0]) { $s = $Host->add($s, 1); } return $s; }\n");
}
BENCHMARK(BM_PerlMemberCall);

// One OnEvent of a handler script the cache has loaded, from C++.
void runEventScript(benchmark::State &state, const QByteArray &script)
{
    Fixture fixture;
    const QString path = fixture.write(QStringLiteral("EventHandlers/onThing.script"), script);
    ScriptHandlerCache &cache = fixture.environment.handlers();
    // The argument is a non-empty path, so OnEvent returns true in both languages.
    const ScriptValue argument(QStringLiteral("C:/work/Example.java"));
    // The first call, outside the timed loop, loads the handler into the cache, so the iterations
    // time only calls to an already loaded handler.
    if (!cache.onEvent(path, std::span(&argument, 1)).succeeded) // loaded once, as the IDE's cache keeps it
        state.SkipWithError("the handler failed");
    for (auto _ : state) {
        const HandlerResult result = cache.onEvent(path, std::span(&argument, 1));
        if (!result.succeeded)
            state.SkipWithError("the handler failed");
    }
}

void BM_EventScriptCall(benchmark::State &state)
{
    runEventScript(state, "!!script\nfunction OnEvent(text) { return text.length > 0; }\n!!/script\n");
}
BENCHMARK(BM_EventScriptCall)->Unit(benchmark::kMicrosecond);

void BM_PythonEventScriptCall(benchmark::State &state)
{
    runEventScript(state, "!!script language=python\ndef OnEvent(text):\n    return len(text) > 0\n!!/script\n");
}
BENCHMARK(BM_PythonEventScriptCall)->Unit(benchmark::kMicrosecond);

// Stop latency: from Tools > Stop (the head job's stop) to the end of an endless asynchronous script.
void runStopLatency(benchmark::State &state, const QByteArray &script)
{
    Fixture fixture;
    const QString path = fixture.write(QStringLiteral("endless.script"), script);
    for (auto _ : state) {
        // Cleared first so the wait below waits for this run's own started() call, not an earlier
        // one.
        Adder::running.store(false);
        if (!CXScript::runAsynchronously(fixture.environment, path)) {
            state.SkipWithError("the script did not load");
            return;
        }
        while (!Adder::running.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // well into the loop
        const auto start = std::chrono::steady_clock::now();
        // The time is taken between just these two points; the job list is expected to be empty as
        // soon as stopHead returns.
        fixture.environment.runningJobs().stopHead();
        const auto stopped = std::chrono::steady_clock::now();
        if (!fixture.environment.runningJobs().isEmpty())
            state.SkipWithError("the script did not stop");
        // With manual time only the stop counts, not loading, the start-up wait or the 20 ms
        // sleep.
        state.SetIterationTime(std::chrono::duration<double>(stopped - start).count());
    }
}

void BM_StopLatency_JavaScript(benchmark::State &state)
{
    // started() comes before the endless loop, so the flag is set only once the script is running.
    runStopLatency(state, "!!script\nfunction DoCommand() { started(); var i = 0; while (true) { ++i; } }\n!!/script\n");
}
BENCHMARK(BM_StopLatency_JavaScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StopLatency_Python(benchmark::State &state)
{
    runStopLatency(state, "!!script language=python\ndef DoCommand():\n    started()\n    i = 0\n    while True:\n"
                          "        i += 1\n!!/script\n");
}
BENCHMARK(BM_StopLatency_Python)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StopLatency_Perl(benchmark::State &state)
{
    runStopLatency(state, "!!script language=perl\nsub DoCommand { started(); my $i = 0; while (1) { ++$i; } }\n"
                          "!!/script\n");
}
BENCHMARK(BM_StopLatency_Perl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Each function adds ten lines: eight of the function, one call storing its result, and a blank,
// e.g. 99 functions give 990 lines.
QByteArray scriptLines(int functions)
{
    QByteArray text;
    for (int index = 0; index < functions; ++index) {
        text += "function step" + QByteArray::number(index) + "(value) {\n";
        text += "    var doubled = value * 2;\n";
        text += "    if (doubled > 100) {\n";
        text += "        return doubled - " + QByteArray::number(index) + ";\n";
        text += "    }\n";
        text += "    var text = 'step ' + value;\n";
        text += "    return text.length + doubled;\n";
        text += "}\n";
        text += "var result" + QByteArray::number(index) + " = step" + QByteArray::number(index) + "(" +
                QByteArray::number(index) + ");\n";
        text += "\n";
    }
    return text;
}

void BM_ScriptInstanceLoad(benchmark::State &state)
{
    Fixture fixture;
    fixture.write(QStringLiteral("lib/first.script"), "!!script\n" + scriptLines(10) + "!!/script\n");
    fixture.write(QStringLiteral("lib/second.script"), "!!script\n" + scriptLines(10) + "!!/script\n");
    // 1,000 lines: the tags and 99 ten-line functions with their calls.
    const QString main = fixture.write(QStringLiteral("main.script"),
                                       "!!include lib/first.script\n!!include lib/second.script\n!!script\n"
                                           + scriptLines(99) + "var ready = true;\n\n\n\n\n\n!!/script\n");
    for (auto _ : state) {
        // A new instance each iteration, so every timing covers load and prepare of main.script
        // from the start.
        const std::shared_ptr<CXScript> script = CXScript::create(fixture.environment);
        if (!script->load(main) || !script->prepare())
            state.SkipWithError("the script did not load");
    }
}
BENCHMARK(BM_ScriptInstanceLoad)->Unit(benchmark::kMillisecond);

// The same 1,000 member calls made from VBScript, through the same dispatcher.
void BM_VbsMemberCall(benchmark::State &state)
{
    Fixture fixture;
    VbsEngine engine(fixture.environment.dispatcher());
    engine.addNamedItem(QStringLiteral("Host"), std::make_shared<Adder>(), true);
    // Assigning to Run sets the function's return value; For 1 To n runs n times, so Run(1000)
    // returns 1000.
    engine.evaluate(QStringLiteral("Function Run(n)\nDim s, i\ns = 0\nFor i = 1 To n\ns = Host.add(s, 1)\nNext\n"
                                   "Run = s\nEnd Function"),
                    QStringLiteral("bench.script"), 1);
    const ScriptValue count(callsPerRun);
    for (auto _ : state) {
        const ScriptEngine::CallOutcome outcome = engine.call(QStringLiteral("Run"), std::span(&count, 1));
        if (outcome.failure || outcome.result != count)
            state.SkipWithError("the loop did not run");
    }
    state.SetItemsProcessed(state.iterations() * callsPerRun);
}
BENCHMARK(BM_VbsMemberCall);

// 10,000,000 turns of integer arithmetic with a string concatenation every 1,000 turns, the same loop in both
// engines.

void BM_VbsLoop_10M(benchmark::State &state)
{
    // The interpreter alone, with no environment or dispatcher, so only the language itself is
    // timed.
    vbs::Interpreter interpreter;
    // One x every 1,000 turns gives Len(s) = 10,000, and the Mod keeps total below 1000003, so a
    // finished run returns a positive number, which the check below expects.
    interpreter.addCode(QStringLiteral("Function Run()\nDim i, total, s\ntotal = 0: s = \"\"\n"
                                       "For i = 1 To 10000000\ntotal = (total + i * 3) Mod 1000003\n"
                                       "If i Mod 1000 = 0 Then s = s & \"x\"\nNext\nRun = total + Len(s)\nEnd Function"));
    for (auto _ : state) {
        const vbs::Interpreter::CallOutcome outcome = interpreter.call(QStringLiteral("Run"), {});
        if (outcome.failure || outcome.result.integerPayload() <= 0)
            state.SkipWithError("the loop did not run");
        benchmark::DoNotOptimize(outcome.result);
    }
}
BENCHMARK(BM_VbsLoop_10M)->Unit(benchmark::kMillisecond);

void BM_JsLoop_10M(benchmark::State &state)
{
    Fixture fixture;
    JsEngine engine(fixture.environment.dispatcher());
    // The same loop as BM_VbsLoop_10M; its result is only kept from being optimised away, not
    // checked.
    engine.evaluate(QStringLiteral("function run() { var total = 0, s = ''; for (var i = 1; i <= 10000000; ++i) { "
                                   "total = (total + i * 3) % 1000003; if (i % 1000 == 0) s = s + 'x'; } "
                                   "return total + s.length; }"),
                    QStringLiteral("bench.js"), 1);
    for (auto _ : state) {
        const JsEngine::CallOutcome outcome = engine.call(QStringLiteral("run"), {});
        if (outcome.failure)
            state.SkipWithError("the loop did not run");
        benchmark::DoNotOptimize(outcome.result);
    }
}
BENCHMARK(BM_JsLoop_10M)->Unit(benchmark::kMillisecond);

// A 10,000-line script: 2,500 four-line functions.
QString vbsLines()
{
    QString text;
    for (int index = 0; index < 2500; ++index) {
        const QString name = QStringLiteral("Step%1").arg(index);
        text += QStringLiteral("Function %1(a, b)\n").arg(name);
        text += QStringLiteral("    If a > b Then %1 = (a - b) * %2 Else %1 = Join(Array(a, b, \"x\"), \",\")\n")
                    .arg(name)
                    .arg(index);
        text += QStringLiteral("    ' the step number %1\n").arg(index);
        text += QStringLiteral("End Function\n");
    }
    return text;
}

void BM_VbsParse_10kLines(benchmark::State &state)
{
    const QString text = vbsLines();
    for (auto _ : state) {
        const std::unique_ptr<vbs::CodeUnit> unit = vbs::parseProgram(text);
        // One procedure per Function, so a complete parse yields exactly 2,500.
        if (unit->procedures.size() != 2500)
            state.SkipWithError("the script did not parse");
    }
}
BENCHMARK(BM_VbsParse_10kLines)->Unit(benchmark::kMillisecond);

} // namespace

#include "scripting.moc"
