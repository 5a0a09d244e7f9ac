/*
 * Prints a document page by page through one QPainter on the printer. A PrintLayout, built from
 * the caption, the file time and the line count, decides each page's header and which lines the
 * page takes. Every line is decoded through DisplayLine and drawn in black in the print font, with
 * no wrapping. All pages share one font, one tab option and one line height.
 */
#include "DocumentPrinter.h"

#include "editor/SourceDoc.h"
#include "editor/ui/DisplayLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace tovan {

int printDocument(QPrinter &printer, const CSourceDoc &document, const std::optional<QDateTime> &fileTime,
                  const QFont &font, int tabWidth, PrintHeaderSource *headerSource)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    painter.setFont(font);
    // Printing ignores the screen's colours: text is black on the paper's white.
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &printer);
    const double lineHeight = metrics.lineSpacing();
    // The painter's origin is the top left of the printable area.
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    QTextOption option;
    // Tab stops fall every tabWidth average character widths; a width below 1 is taken as 1 so the
    // distance stays positive.
    option.setTabStopDistance(metrics.averageCharWidth() * std::max(tabWidth, 1));
    option.setWrapMode(QTextOption::NoWrap);

    const LineStore &lines = document.lines();
    // The page height in lines is passed as a fraction; the layout turns it into whole lines per
    // page.
    const PrintLayout layout({document.caption(), fileTime, lines.lineCount()}, page.height() / lineHeight,
                             headerSource, QLocale());
    for (int pageNumber = 1; pageNumber <= layout.pageCount(); ++pageNumber) {
        if (pageNumber > 1)
            printer.newPage();
        double y = 0;
        for (const QString &headerLine : layout.header(pageNumber).split(u'\n')) {
            painter.drawText(QRectF(0, y, page.width(), lineHeight), headerLine, option);
            y += lineHeight;
        }
        // The body starts at a fixed place computed from headerLineCount(), not where the header
        // loop stopped: a 2-line header puts the first text line at 3.5 line heights.
        y = (layout.headerLineCount() + 1.5) * lineHeight;
        for (int index = layout.firstLine(pageNumber); index < layout.endLine(pageNumber); ++index) {
            // Tabs stay in the decoded text, and the option's tab stops place what follows each
            // one.
            const DisplayLine line(lines.lineAt(index)->text(), tabWidth);
            painter.drawText(QRectF(0, y, page.width(), lineHeight), line.text(), option);
            y += lineHeight;
        }
    }
    painter.end();
    return layout.pageCount();
}

} // namespace tovan
