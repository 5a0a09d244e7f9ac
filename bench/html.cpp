// The classic page-script reader over 10 MB of period-style script (functions, form checks, loops, string
// building), every node built, the way a page's script blocks are read one after another.
#include "html/ClassicScriptReader.h"
#include "html/PageModel.h"
#include "html/ReportWriter.h"
#include "platform/OutputSink.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tovan;
using namespace tovan::html;

namespace {

// DiscardOutput drops every report line, so the reader's messages cost nothing in the timing.
class DiscardOutput final : public OutputSink
{
public:
    void output(const QString &, OutputKind) override {}
};

// Builds script text in blocks until it reaches size; the loop stops after the block that crosses
// it, so the text is slightly longer than size.
QByteArray periodScript(qsizetype size)
{
    // The fixed seed gives the same names, and so the same text, on every run.
    std::mt19937 random(7);
    const char *names[] = {"total", "count", "price", "qty", "item", "name", "form", "field", "index", "result"};
    // Picks one of the ten names with random() % 10.
    const auto pick = [&] { return QByteArray(names[random() % std::size(names)]); };
    QByteArray text;
    int number = 0;
    while (text.size() < size) {
        // A counter makes every function name unique: check0, check1 and so on.
        const QByteArray f = "check" + QByteArray::number(number++);
        // Lines end with "\r\n", and most statements end at the line break without a semicolon.
        text += "function " + f + "(form, " + pick() + ") {\r\n";
        text += "    var " + pick() + " = form." + pick() + ".value\r\n";
        text += "    if (" + pick() + " == \"\" || " + pick() + " < 0) {\r\n";
        text += "        alert(\"Please enter a value for " + pick() + "\")\r\n";
        text += "        form." + pick() + ".focus()\r\n        return false\r\n    }\r\n";
        text += "    for (var i = 0; i < form.elements.length; i++) {\r\n";
        // number % 97 keeps the multiplier between 0 and 96.
        text += "        " + pick() + " += parseInt(form.elements[i].value, 10) * " + QByteArray::number(number % 97) + "\r\n";
        text += "    }\r\n";
        text += "    document.write(\"<B>\" + " + pick() + " + \"</B>\");\r\n";
        text += "    return " + pick() + " != null && !isNaN(" + pick() + ")\r\n}\r\n";
        // Calls the function just defined at top level; number has already been incremented, so
        // check0 is passed 1.
        text += pick() + " = " + f + "(document.forms[0], " + QByteArray::number(number) + ")\r\n";
    }
    return text;
}

void BM_ClassicParse(benchmark::State &state)
{
    // 10 << 20 is 10,485,760 bytes, the 10 MB of script.
    const QByteArray script = periodScript(10 << 20);
    DiscardOutput output;
    ReportWriter report(output, 4);
    for (auto _ : state) {
        // A new PageModel each iteration, so statements from the previous parse never accumulate.
        PageModel page(QStringLiteral("/bench/page.html"), report);
        const ReaderStop stop = ClassicScriptReader::read(page, script, 1, report, page.pagePath());
        if (!stop.accepted)
            state.SkipWithError("the generated script was rejected");
        benchmark::DoNotOptimize(page.statements().size());
    }
    // Reports throughput as the script's length times the iteration count.
    state.SetBytesProcessed(state.iterations() * script.size());
}
BENCHMARK(BM_ClassicParse)->Unit(benchmark::kMillisecond);

} // namespace
