// Syntax colouring of a 1,000,000-line Java document: the state-only scan that carries comment states forward,
// one screen painted after a jump deep into a long comment, and the keystrokes "/*" at the top.
#include "editor/EditController.h"
#include "editor/SourceDoc.h"
#include "editor/SyntaxColouring.h"
#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxScanner.h"
#include "editor/SyntaxStyleTable.h"
#include "editor/ui/SourceEdit.h"
#include "editor/ui/SyntaxSetup.h"
#include "support/BenchSupport.h"
#include "support/SourceTree.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace tovan;

namespace {

constexpr int kLines = 1'000'000;

// Java as it is written: code, strings holding comment markers, line comments, and a block comment now and then.
QByteArray javaText(int lines)
{
    static const char *const statements[] = {
        "    int count = values.length * factor + offset;\t// %d",
        "    String name = \"/* not a comment */\" + String.valueOf(index); // %d",
        "        if (result != null && result.isValid()) {",
        "    /* block %d",
        "       still comment */ return computeTotal(items, 'x', Mode.STRICT);",
        "        }",
        "",
    };
    return bench::numberedLines(statements, lines);
}

using bench::Colours;

void BM_ColourScanJava_1M(benchmark::State &state)
{
    LineStore lines;
    const QByteArray text = javaText(kLines);
    lines.assign(text);
    bench::colourStatesLoop(state, lines);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ColourScanJava_1M)->Unit(benchmark::kMillisecond);

// Arg 0: the document was just opened, so the states up to the jump are carried forward first;
// arg 1: the idle walk has already brought them to the end.
void BM_ColourVisibleAfterJump_1M(benchmark::State &state)
{
    bench::application<QApplication>();
    Colours colours;
    CSourceDoc document(48);
    document.setPath(QStringLiteral("/tmp/Long.java"));
    document.lines().assign("/* one long comment\n" + javaText(kLines).replace("*/", "  ") + "*/");
    CSourceEdit view(document);
    view.resize(1000, 700);
    view.setSyntax(&colours.setup);
    QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const bool walked = state.range(0) == 1;
    const auto scanner = SyntaxScanner::create(SyntaxLanguage::Java, colours.keywords, colours.styles);
    SyntaxColouring check(document.lines(), *scanner);
    for (auto _ : state) {
        state.PauseTiming();
        SyntaxColouring::invalidate(document.lines());
        if (walked)
            check.bringForward(kLines);
        view.goToLine(1);
        state.ResumeTiming();
        view.goToLine(900'000);
        view.viewport()->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    std::vector<ColorRun> runs;
    check.colourLine(900'000, runs);
    if (runs.size() != 1 || runs.front().kind != ColorRun::Comment)
        state.SkipWithError("the line after the jump is not coloured as the comment it is in");
}
BENCHMARK(BM_ColourVisibleAfterJump_1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Typing "/*" at the top and painting the screen, then taking it away again; no line below the screen is scanned.
void BM_TypeSlashStarAtTop_1M(benchmark::State &state)
{
    bench::application<QApplication>();
    Colours colours;
    CSourceDoc document(48);
    document.setPath(QStringLiteral("/tmp/Top.java"));
    document.lines().assign(javaText(kLines));
    CSourceEdit view(document);
    view.resize(1000, 700);
    view.setSyntax(&colours.setup);
    const auto scanner = SyntaxScanner::create(SyntaxLanguage::Java, colours.keywords, colours.styles);
    SyntaxColouring(document.lines(), *scanner).bringForward(kLines);
    QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int furthestScanned = 0;
    for (auto _ : state) {
        view.controller().setCaret({0, 0});
        view.controller().typeCharacter("/");
        view.controller().typeCharacter("*");
        view.viewport()->render(&screen);
        furthestScanned = std::max(furthestScanned, document.lines().colouringValidUpTo());
        view.controller().backspace();
        view.controller().backspace();
        view.viewport()->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["lines_scanned_per_keystroke"] = furthestScanned;
}
BENCHMARK(BM_TypeSlashStarAtTop_1M)->Unit(benchmark::kMicrosecond);

} // namespace
