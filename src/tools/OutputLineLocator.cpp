#include "OutputLineLocator.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

namespace tovan {

namespace {

// Scans of a quoted name stop after this many characters, so a stray quote cannot make a huge path.
constexpr qsizetype kQuoteScanLimit = 520;
constexpr qsizetype kJavaNameLimit = 260;
constexpr qsizetype kGenericNameLimit = 259;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a run of decimal digits at `pos`; none read gives nothing. Values too large for an int are treated as
// absent rather than wrapped.
std::optional<int> readNumber(QStringView text, qsizetype &pos)
{
    const qsizetype start = pos;
    qint64 value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        value = value * 10 + (text[pos].unicode() - u'0');
        if (value > INT_MAX)
            value = INT_MAX + qint64(1);
        ++pos;
    }
    if (pos == start || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

// Reads up to four colon-separated numbers starting at `pos`, which must be a digit ("%d:%d:%d:%d").
std::vector<int> readColonNumbers(QStringView text, qsizetype pos)
{
    std::vector<int> numbers;
    while (numbers.size() < 4) {
        const std::optional<int> n = readNumber(text, pos);
        if (!n)
            break;
        numbers.push_back(*n);
        if (pos >= text.size() || text[pos] != u':' || pos + 1 >= text.size() || !isDigit(text[pos + 1]))
            break;
        ++pos;
    }
    return numbers;
}

// Turns the numbers that follow a file name into a place. One number is a line, two are a line and a column,
// four a range; `minimumLine` is 1 where a zero line means "no place" and 0 where it means the first line.
std::optional<SourceLocation> placeFromNumbers(QString path, const std::vector<int> &numbers, int minimumLine)
{
    SourceLocation location{std::move(path)};
    switch (numbers.size()) {
    case 1:
    case 2:
    case 3:
        if (numbers[0] < minimumLine)
            return std::nullopt;
        location.line = numbers[0];
        if (numbers.size() >= 2)
            location.column = numbers[1];
        return location;
    case 4:
        location.line = numbers[0];
        location.column = numbers[1];
        location.endLine = numbers[2];
        location.endColumn = numbers[3];
        return location;
    default:
        return std::nullopt;
    }
}

} // namespace

OutputLineLocator::OutputLineLocator(QString baseFolder)
    : m_baseFolder(std::move(baseFolder))
{
}

std::optional<SourceLocation> OutputLineLocator::locate(QStringView line) const
{
    if (line.startsWith(u"File"))
        return locateFileForm(line);
    const qsizetype javaColon = line.indexOf(u".java:");
    if (javaColon >= 0)
        return locateJavaColonForm(line, javaColon + 5);
    const qsizetype javaParen = line.indexOf(u".java(");
    if (javaParen < 0)
        return locateGenericForm(line);
    return locateJavaParenForm(line, javaParen + 5);
}

// File "path" Line 7: message
std::optional<SourceLocation> OutputLineLocator::locateFileForm(QStringView line) const
{
    const qsizetype open = line.left(kQuoteScanLimit).indexOf(u'"');
    if (open < 0)
        return std::nullopt;
    const qsizetype close = line.mid(open + 1, kQuoteScanLimit).indexOf(u'"');
    if (close < 0)
        return std::nullopt;
    const qsizetype closeAt = open + 1 + close;
    SourceLocation location{resolve(line.mid(open + 1, close))};
    qsizetype pos = closeAt + 1;
    while (pos < line.size() && !isDigit(line[pos]))
        ++pos;
    location.line = readNumber(line, pos);
    return location;
}

// Foo.java:12: error ... and Foo.java:3:5:3:9: message
std::optional<SourceLocation> OutputLineLocator::locateJavaColonForm(QStringView line, qsizetype javaEnd) const
{
    if (javaEnd > kJavaNameLimit)
        return std::nullopt;
    const std::optional<QString> path = existing(line.left(javaEnd));
    const qsizetype numbersAt = javaEnd + 1;
    if (!path || numbersAt >= line.size() || !isDigit(line[numbersAt]))
        return std::nullopt;
    return placeFromNumbers(*path, readColonNumbers(line, numbersAt), 1);
}

// Foo.java(12) : error
std::optional<SourceLocation> OutputLineLocator::locateJavaParenForm(QStringView line, qsizetype javaEnd) const
{
    qsizetype pos = javaEnd + 1;
    const std::optional<int> number = readNumber(line, pos);
    if (!number || javaEnd > kJavaNameLimit)
        return std::nullopt;
    const std::optional<QString> path = existing(line.left(javaEnd));
    if (!path)
        return std::nullopt;
    return SourceLocation{*path, *number};
}

// notes.txt:4, src/a.c:12:5: error ... (leading blanks skipped)
std::optional<SourceLocation> OutputLineLocator::locateGenericForm(QStringView line) const
{
    const qsizetype dot = line.indexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const qsizetype colon = line.indexOf(u':', dot);
    if (colon < 0)
        return std::nullopt;
    qsizetype start = 0;
    while (start < colon && line[start].isSpace())
        ++start;
    if (colon - start > kGenericNameLimit || colon + 1 >= line.size() || !isDigit(line[colon + 1]))
        return std::nullopt;
    const std::optional<QString> path = existing(line.mid(start, colon - start));
    if (!path)
        return std::nullopt;
    return placeFromNumbers(*path, readColonNumbers(line, colon + 1), 0);
}

QString OutputLineLocator::resolve(QStringView name) const
{
    QString path = name.toString();
    path.replace(u'\\', u'/');
    if (QDir::isRelativePath(path) && !m_baseFolder.isEmpty())
        path = QDir(m_baseFolder).filePath(path);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> OutputLineLocator::existing(QStringView name) const
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    const QString path = resolve(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

} // namespace tovan
