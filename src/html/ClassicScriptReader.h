#pragma once

#include <QByteArray>
#include <QString>

namespace tovan::html {

class PageModel;
class ReportWriter;

// Where a reader stopped: nowhere (the code was accepted), or at a token, as a byte offset in the normalised
// code, with its line.
struct ReaderStop
{
    bool accepted = true;
    qsizetype offset = -1;
    int line = 0;
};

// The period reader of page scripts: a lexer that turns line ends into statement ends the way browsers of its
// time did, a statement-boundary filter, and a recursive-descent reader of its grammar. It builds the model's
// nodes, hands each finished top-level statement and function to the page, reports the first error with the code
// line and a caret, and stops there. A nesting count keeps deep code from exhausting the stack.
class ClassicScriptReader
{
public:
    static constexpr int maxNesting = 500;

    // `code` may have any line ends; lines are counted from `firstLine`, reports name `reportPath`.
    static ReaderStop read(PageModel &page, const QByteArray &code, int firstLine, ReportWriter &report,
                           const QString &reportPath);
};

} // namespace tovan::html
