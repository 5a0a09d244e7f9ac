// Folding, smart indentation and Reformat on real Java: the shipped fold script over JTable.java and over 1,000,000
// lines of JDK sources (beside a script that only visits each character of the same text once), Reformat and its
// undo beside the state-only colouring of the same store, and smart Enter and "}" at both ends of the size range.
#include "editor/EditController.h"
#include "editor/EditorFeedback.h"
#include "editor/EditHistory.h"
#include "editor/Reformat.h"
#include "editor/SourceDoc.h"
#include "objects/Editor.h"
#include "objects/Lines.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "support/JdkSources.h"
#include "support/QuietServices.h"
#include "support/SourceTree.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tovan;

namespace {

// Caps the gathered JDK text at a million lines and sets the size of the large single-class
// document.
constexpr int kMillion = 1'000'000;

class SilentFeedback final : public EditorFeedback
{
public:
    void beep() override {}
    void showStatus(const QString &) override {}
    void readOnlyEditRefused() override {}
};

// DocumentHandle shows one document to CXEditor as always visible; it keeps a reference, so the
// document must outlive it.
class DocumentHandle final : public EditorHandle
{
public:
    explicit DocumentHandle(CSourceDoc &document) : m_document(document) {}
    CSourceDoc *document() const override { return &m_document; }
    bool isVisible() const override { return true; }

private:
    CSourceDoc &m_document;
};

// Gives an empty array when the file cannot be opened, which the runners take as missing sources.
QByteArray jtable()
{
    QFile file(bench::jdkSources() + QStringLiteral("/java.desktop/javax/swing/JTable.java"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whole JDK source files, in name order, up to a million lines.
QByteArray millionJdkLines()
{
    // Built once on first use and shared by every million-line case in the process.
    static const QByteArray text = [] {
        QByteArray all;
        if (bench::jdkSources().isEmpty())
            return all;
        QStringList files;
        QDirIterator walk(bench::jdkSources() + QStringLiteral("/java.base"), {QStringLiteral("*.java")},
                          QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files << walk.next();
        // Sorting the paths makes the text the same on every run, whatever order the directory
        // walk returns.
        files.sort();
        int lines = 0;
        for (const QString &path : std::as_const(files)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // A file ending in a newline splits into a trailing empty piece, so each such file
            // adds one empty line that counts toward the million.
            for (const QByteArray &line : file.readAll().split('\n')) {
                all += line;
                all += '\n';
                // On the millionth line the final '\n' is chopped, so the text ends without a
                // trailing newline.
                if (++lines == kMillion)
                    return all.chopped(1);
            }
        }
        // With fewer than a million lines available, everything gathered is returned, still ending
        // with '\n'.
        return all;
    }();
    return text;
}

// A document, an editor on it and a script environment over the shipped Tools folder with the Editor and Lines
// classes.
struct ScriptedDocument
{
    // The application object comes first, the Editor and Lines classes are registered before any
    // script runs, and the editor wraps the document only after the text is assigned.
    explicit ScriptedDocument(const QByteArray &text)
    {
        bench::application();
        environment.classes().add<CXEditor>(CXEditor::scriptClass());
        environment.classes().add<CXLines>(CXLines::scriptClass());
        document.lines().assign(text);
        editor = std::make_shared<CXEditor>(std::make_shared<DocumentHandle>(document));
    }
    // Runs a handler script's OnNotify with the Editor; its outline step is dropped, as after a save.
    bool notify(const QString &path)
    {
        const ScriptValue argument{ScriptObjectPtr(editor)};
        const bool ran = environment.handlers().onNotify(path, std::span(&argument, 1));
        EditHistory::of(document).discardPendingSteps();
        return ran;
    }

    bench::SilentOutput output;
    bench::NoPrompt prompt;
    // environment is built from output and prompt, which are declared above it and so already
    // exist; the editor is declared after the document, so it is destroyed first.
    ScriptEnvironment environment{output, prompt, bench::sourceRoot() + QStringLiteral("/dist/Tools")};
    CSourceDoc document{48};
    std::shared_ptr<CXEditor> editor;
};

void runFoldScript(benchmark::State &state, const QByteArray &text)
{
    if (text.isEmpty()) {
        state.SkipWithError("the JDK sources (openjdk-17-source) are not installed");
        return;
    }
    ScriptedDocument scripted(text);
    const QString script = bench::sourceRoot() + QStringLiteral("/dist/Tools/EventHandlers/Java file/onFoldCode.script");
    for (auto _ : state)
        if (!scripted.notify(script))
            state.SkipWithError("the fold script failed");
    int parents = 0;
    const LineStore &lines = scripted.document.lines();
    // A line counts as a fold when its first child index is 0 or more; the bool adds 0 or 1.
    for (int i = 0; i < lines.lineCount(); ++i)
        parents += lines.firstChildIndex(i) >= 0;
    state.counters["lines"] = lines.lineCount();
    state.counters["folds"] = parents;
    // Lines × iterations as a rate gives lines per second; inverting it gives the time spent per
    // line.
    state.counters["ns_per_line"] = benchmark::Counter(double(lines.lineCount()) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The yardstick: the same engine takes the same text in one call and visits each character once.
void runScanScript(benchmark::State &state, const QByteArray &text)
{
    if (text.isEmpty()) {
        state.SkipWithError("the JDK sources (openjdk-17-source) are not installed");
        return;
    }
    ScriptedDocument scripted(text);
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("scan.script"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    // The scan script copies the whole text in one call, from (0, 0) to the end of the last line,
    // and sums the character codes; only whether the handler ran is checked, not the sum.
    file.write("!!script\n"
               "function OnNotify(editor) {\n"
               "    var count = editor.getLineCount();\n"
               "    var text = String(editor.copy(0, 0, count - 1, editor.getLineLength(count - 1)));\n"
               "    var sum = 0;\n"
               "    for (var i = 0, n = text.length; i < n; ++i)\n"
               "        sum += text.charCodeAt(i);\n"
               "    return sum;\n"
               "}\n"
               "!!/script\n");
    file.close();
    for (auto _ : state)
        if (!scripted.notify(script))
            state.SkipWithError("the scan script failed");
    state.counters["lines"] = scripted.document.lines().lineCount();
    state.counters["ns_per_line"] = benchmark::Counter(
        double(scripted.document.lines().lineCount()) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FoldScriptJava_10k(benchmark::State &state)
{
    runFoldScript(state, jtable());
}
BENCHMARK(BM_FoldScriptJava_10k)->Unit(benchmark::kMillisecond);

void BM_ScanScript_10k(benchmark::State &state)
{
    runScanScript(state, jtable());
}
BENCHMARK(BM_ScanScript_10k)->Unit(benchmark::kMillisecond);

void BM_FoldScriptJava_1M(benchmark::State &state)
{
    runFoldScript(state, millionJdkLines());
}
// Two iterations only, as each pass runs the fold script over a million lines.
BENCHMARK(BM_FoldScriptJava_1M)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ScanScript_1M(benchmark::State &state)
{
    runScanScript(state, millionJdkLines());
}
BENCHMARK(BM_ScanScript_1M)->Unit(benchmark::kMillisecond)->Iterations(2);

// A Java document with an editor in Smart mode, tab width 4 (the JDK's own indentation step).
struct Editing
{
    explicit Editing(const QByteArray &text)
    {
        document.setPath(QStringLiteral("/tmp/Bench.java"));
        document.lines().assign(text);
        // A tab width of 4 matches the JDK sources' four-space indentation step.
        editor.settings().tabWidth = 4;
        editor.settings().autoIndentOption = 2;
    }
    CSourceDoc document{48};
    SilentFeedback feedback;
    EditController editor{document, feedback};
};

// Reformats the million lines, then undoes with timing paused, so every iteration reformats the
// original text.
void BM_Reformat_1M(benchmark::State &state)
{
    const QByteArray text = millionJdkLines();
    if (text.isEmpty())
        return state.SkipWithError("the JDK sources (openjdk-17-source) are not installed");
    Editing editing(text);
    for (auto _ : state) {
        if (!reformat(editing.editor, SyntaxLanguage::Java))
            state.SkipWithError("nothing was reformatted");
        state.PauseTiming();
        editing.editor.undo();
        state.ResumeTiming();
    }
    // After the loop the text is back in its original state; the indent levels and the step built
    // from them report how many lines Reformat changes and the bytes its step keeps per changed
    // line, or 0 when no step is made.
    const auto levels = reformatLevels(SyntaxLanguage::Java, editing.editor.settings(), editing.document.lines());
    const auto step = ReindentAction::make(editing.document.lines(), levels, 4);
    state.counters["changed_lines"] = step ? step->changedLines() : 0;
    state.counters["step_bytes_per_changed_line"] = step ? double(step->keptBytes()) / step->changedLines() : 0;
}
BENCHMARK(BM_Reformat_1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first reformat is untimed; the loop then reformats text that is already formatted, and
// steps_pushed counts the undo steps those repeat calls added.
void BM_ReformatUnchanged_1M(benchmark::State &state)
{
    const QByteArray text = millionJdkLines();
    if (text.isEmpty())
        return state.SkipWithError("the JDK sources (openjdk-17-source) are not installed");
    Editing editing(text);
    reformat(editing.editor, SyntaxLanguage::Java);
    const int steps = EditHistory::of(editing.document).undoCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(reformat(editing.editor, SyntaxLanguage::Java));
    state.counters["steps_pushed"] = EditHistory::of(editing.document).undoCount() - steps;
}
BENCHMARK(BM_ReformatUnchanged_1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// Only the undo is timed; the redo is paused so each undo starts again from the reformatted text.
void BM_UndoReformat_1M(benchmark::State &state)
{
    const QByteArray text = millionJdkLines();
    if (text.isEmpty())
        return state.SkipWithError("the JDK sources (openjdk-17-source) are not installed");
    Editing editing(text);
    reformat(editing.editor, SyntaxLanguage::Java);
    for (auto _ : state) {
        editing.editor.undo();
        state.PauseTiming();
        editing.editor.redo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoReformat_1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// The state-only colouring scan over the same million lines, kept beside Reformat for comparison.
void BM_ColourStates_1M(benchmark::State &state)
{
    const QByteArray text = millionJdkLines();
    if (text.isEmpty())
        return state.SkipWithError("the JDK sources (openjdk-17-source) are not installed");
    LineStore lines;
    lines.assign(text);
    bench::colourStatesLoop(state, lines);
}
BENCHMARK(BM_ColourStates_1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// One class spanning the file: methods of a few statements each.
QByteArray oneClass(int lines)
{
    // One header line, (lines - 2) / 5 five-line methods, and a closing brace without a newline:
    // 1,000 gives 199 methods and 997 lines.
    QByteArray text = "public class Big {\n";
    for (int i = 0; i < (lines - 2) / 5; ++i)
        text += "\tvoid m" + QByteArray::number(i) + "(int a) {\n\t\tif (a > 0)\n\t\t\tcall(a);\n\t\tint b = a;\n\t}\n";
    return text + "}";
}

// Arg 0: the end of a statement in the last method; arg 1: the end of the last method, at class level.
TextPosition placeNearTheEnd(const LineStore &store, int where)
{
    // The last three lines are "int b = a;", the method's "}" and the class's "}"; counting from
    // 0, lineCount - 3 is the statement and lineCount - 2 the method's end, and the caret goes to
    // the line's end.
    const int line = store.lineCount() - (where == 0 ? 3 : 2);
    return {line, store.lineAt(line)->length()};
}

void runSmartEnter(benchmark::State &state, int lines)
{
    Editing editing(oneClass(lines));
    const LineStore &store = editing.document.lines();
    // The place is worked out once; each Enter adds a line below it, so the document grows by one
    // line per iteration and the lines counter shows the grown count.
    const TextPosition place = placeNearTheEnd(store, int(state.range(0)));
    for (auto _ : state) {
        editing.editor.setCaret(place);
        benchmark::DoNotOptimize(editing.editor.newLine());
    }
    state.counters["lines"] = store.lineCount();
}

void BM_SmartEnter_1k(benchmark::State &state)
{
    runSmartEnter(state, 1000);
}
BENCHMARK(BM_SmartEnter_1k)->Arg(0)->Arg(1)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_SmartEnter_1M(benchmark::State &state)
{
    runSmartEnter(state, kMillion);
}
BENCHMARK(BM_SmartEnter_1M)->Arg(0)->Arg(1)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Typing "}" on a fresh line: smart indentation moves it to its block's level.
void runSmartCloseBrace(benchmark::State &state, int lines)
{
    Editing editing(oneClass(lines));
    const LineStore &store = editing.document.lines();
    const TextPosition place = placeNearTheEnd(store, int(state.range(0)));
    for (auto _ : state) {
        // Placing the caret and opening the fresh line are untimed; only typing "}" on that new
        // line is measured, and every iteration leaves one more line behind.
        state.PauseTiming();
        editing.editor.setCaret(place);
        editing.editor.newLine();
        state.ResumeTiming();
        benchmark::DoNotOptimize(editing.editor.typeCharacter("}"));
    }
    state.counters["lines"] = store.lineCount();
}

void BM_SmartCloseBrace_1k(benchmark::State &state)
{
    runSmartCloseBrace(state, 1000);
}
BENCHMARK(BM_SmartCloseBrace_1k)->Arg(0)->Arg(1)->Iterations(5000)->Unit(benchmark::kMicrosecond);

void BM_SmartCloseBrace_1M(benchmark::State &state)
{
    runSmartCloseBrace(state, kMillion);
}
// Both caret places are run on the million-line class, for comparison with the 1,000-line case
// above.
BENCHMARK(BM_SmartCloseBrace_1M)->Arg(0)->Arg(1)->Iterations(5000)->Unit(benchmark::kMicrosecond);

} // namespace
