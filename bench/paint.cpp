// One screen of the editor view painted offscreen from a 1,000,000-line document scrolled to its middle: the cost
// must follow the rows on screen, not the size of the document.
#include "editor/SourceDoc.h"
#include "editor/ui/SourceEdit.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace tovan;

namespace {

constexpr int kLines = 1'000'000;

QByteArray javaLikeText()
{
    static const char *const statements[] = {
        "    int count = values.length * factor + offset;\t// %d",
        "    String name = prefix + String.valueOf(index) + suffix; // %d",
        "        if (result != null && result.isValid()) {",
        "        }",
        "    return computeTotal(items, threshold, Mode.STRICT); /* %d */",
        "",
    };
    return bench::numberedLines(statements, kLines);
}

void BM_PaintVisible_1M(benchmark::State &state)
{
    bench::application<QApplication>();
    CSourceDoc document(48);
    document.lines().assign(javaLikeText());
    CSourceEdit view(document);
    view.setShowLineNumbers(true);
    view.resize(1000, 700);
    view.goToLine(kLines / 2);
    QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.viewport()->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["rows"] = view.linesReadByLastPaint();
}
BENCHMARK(BM_PaintVisible_1M)->Unit(benchmark::kMicrosecond);

} // namespace
