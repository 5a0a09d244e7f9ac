#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovan {

// Lets a script write the page header ("onGetPrintHeader.script"); no source, or no text, means the built-in one.
// It is first asked with page 0 of 0 pages, and the lines of that answer size the header area of every page.
class PrintHeaderSource
{
public:
    virtual ~PrintHeaderSource() = default;
    virtual std::optional<QString> header(int page, int pageCount) = 0;
};

// What a printed document looks like page by page: which lines each page holds and what its header says.
// Lines are not wrapped; a page holds as many whole lines as fit below the header.
class PrintLayout
{
public:
    struct Document
    {
        QString title;                 // carries "*" while the document is modified
        std::optional<QDateTime> fileTime;
        int lineCount = 0;
    };

    // `pageLines` is how many text lines fit on a page; the header takes its lines plus one and a half.
    PrintLayout(Document document, double pageLines, PrintHeaderSource *headerSource, const QLocale &locale);

    int pageCount() const { return m_pageCount; }
    int headerLineCount() const { return m_headerLines; }
    // Lines per page below the header (at least one).
    int linesPerPage() const { return m_linesPerPage; }
    int firstLine(int page) const { return (page - 1) * m_linesPerPage; }
    int endLine(int page) const;
    // The header of page `page` (1-based): the script's text, else "%s - page %i of %i, %s".
    QString header(int page) const;

private:
    Document m_document;
    PrintHeaderSource *m_headerSource;
    QString m_timeText;
    int m_headerLines = 1;
    int m_linesPerPage = 1;
    int m_pageCount = 1;
};

} // namespace tovan
