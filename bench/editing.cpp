// Editing a generated 1,000,000-line document: one keystroke near the top with its undo action, and undoing and
// redoing one step that changed 100,000 lines. No step may walk the whole document.
#include "editor/EditController.h"
#include "editor/EditGroup.h"
#include "editor/EditorFeedback.h"
#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "editor/TextEditAction.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace tovan;

namespace {

constexpr int kLines = 1'000'000;

class SilentFeedback : public EditorFeedback
{
public:
    void beep() override {}
    void showStatus(const QString &) override {}
    void readOnlyEditRefused() override {}
};

QByteArray generatedText()
{
    QByteArray text;
    text.reserve(kLines * 40);
    for (int i = 0; i < kLines; ++i)
        text += "    int value" + QByteArray::number(i % 1000) + " = compute(" + QByteArray::number(i) + ");\n";
    return text;
}

// A fresh document with one editor on it.
struct Editing
{
    Editing()
    {
        static const QByteArray text = generatedText();
        doc.lines().assign(text);
    }
    CSourceDoc doc{48};
    SilentFeedback feedback;
    EditController editor{doc, feedback};
};

} // namespace

static void BM_TypeAtTop_1M(benchmark::State &state)
{
    Editing editing;
    int i = 0;
    for (auto _ : state) {
        // A new caret place each time, so that every keystroke pushes its own Typing action.
        editing.editor.setCaret({1 + i++ % 64, 4});
        benchmark::DoNotOptimize(editing.editor.typeCharacter("x"));
    }
    state.counters["undo_steps"] = EditHistory::of(editing.doc).undoCount();
}
BENCHMARK(BM_TypeAtTop_1M)->Iterations(20000)->Unit(benchmark::kMicrosecond);

static void BM_EnterAtTop_1M(benchmark::State &state)
{
    Editing editing;
    for (auto _ : state) {
        editing.editor.setCaret({1, 4});
        benchmark::DoNotOptimize(editing.editor.newLine());
    }
    state.counters["lines"] = editing.doc.lines().lineCount();
}
BENCHMARK(BM_EnterAtTop_1M)->Iterations(20000)->Unit(benchmark::kMicrosecond);

static void BM_UndoReplaceAll_100k(benchmark::State &state)
{
    Editing editing;
    auto group = std::make_unique<EditGroup>(QStringLiteral("Replace All"));
    for (int line = 0; line < kLines; line += 10)
        group->performAndAppend(editing.editor,
                                TextEditAction::replacing(EditKind::Replace, {{line, 8}, {line, 13}}, "VALUE"));
    state.counters["changed_lines"] = group->size();
    EditHistory::of(editing.doc).pushGroup(std::move(group));
    for (auto _ : state) {
        editing.editor.undo();
        editing.editor.redo();
    }
}
BENCHMARK(BM_UndoReplaceAll_100k)->Unit(benchmark::kMillisecond);
