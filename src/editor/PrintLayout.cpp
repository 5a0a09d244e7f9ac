/*
 * Works out the time text, header height, lines per page and page count once in the constructor.
 * header and endLine only read these values.
 */
#include "PrintLayout.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tovan {

PrintLayout::PrintLayout(Document document, double pageLines, PrintHeaderSource *headerSource, const QLocale &locale)
    : m_document(std::move(document))
    , m_headerSource(headerSource)
{
    // A modified document is printed as it is now, not as the file on disk was written.
    const bool useFileTime = m_document.fileTime && !m_document.title.contains(u'*');
    m_timeText = locale.toString(useFileTime ? *m_document.fileTime : QDateTime::currentDateTime(), QLocale::LongFormat);

    if (m_headerSource)
        if (const std::optional<QString> sizing = m_headerSource->header(0, 0); sizing && !sizing->isEmpty())
            m_headerLines = int(sizing->split(u'\n').size());
    // For 60 page lines and a one-line header, floor(60 - 1 - 1.5) = 57 lines per page; 120 lines
    // then give (120 + 56) / 57 = 3 pages.
    m_linesPerPage = std::max(1, int(std::floor(pageLines - m_headerLines - 1.5)));
    m_pageCount = std::max(1, (m_document.lineCount + m_linesPerPage - 1) / m_linesPerPage);
}

int PrintLayout::endLine(int page) const
{
    // Pages are 1-based and the last page is cut at the line count, e.g. endLine(3) = min(120,
    // 171) = 120.
    return std::min(m_document.lineCount, page * m_linesPerPage);
}

QString PrintLayout::header(int page) const
{
    if (m_headerSource)
        if (const std::optional<QString> text = m_headerSource->header(page, m_pageCount); text && !text->isEmpty())
            return *text;
    return QStringLiteral("%1 - page %2 of %3, %4").arg(m_document.title).arg(page).arg(m_pageCount).arg(m_timeText);
}

} // namespace tovan
