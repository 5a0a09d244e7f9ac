/*
 * Maps lines of an output document to the source places they name and opens those places through
 * the opener. navigate asks the click handler first, then OutputLineLocator with the folder
 * recorded for the line. step walks the lines and calls navigate on each until one succeeds.
 * Testing a line already opens its place, so step leaves the first hit open.
 */
#include "ErrorNavigator.h"

#include "tools/OutputClickHandler.h"
#include "tools/OutputDoc.h"
#include "tools/SourceLocationOpener.h"

#include <algorithm>

namespace tovan {

ErrorNavigator::ErrorNavigator(const CSourceDoc &document, SourceLocationOpener &opener)
    : m_document(document)
    , m_lineFolders(qobject_cast<const COutputDoc *>(&document))
    , m_opener(opener)
{
}

// A click handler that defines its function has the only say: what it declines is not tried further.
bool ErrorNavigator::navigate(int lineIndex)
{
    const LineRecord *line = m_document.lines().lineAt(lineIndex);
    // An index with no line record yields false.
    if (!line)
        return false;
    const QString text = QString::fromUtf8(line->text());
    if (m_clickHandler) {
        const OutputClickHandler::Answer answer = m_clickHandler->onClick(text);
        // Once the handler has handled the click, its answer is final. A location without a line
        // opens the file but returns false, so step keeps searching.
        if (answer.handled)
            return answer.location && m_opener.openSourceLocation(*answer.location) && answer.location->line;
    }
    if (text.isEmpty())
        return false;
    const QString folder = m_lineFolders ? m_lineFolders->folderOfLine(lineIndex) : QString();
    const std::optional<SourceLocation> location = OutputLineLocator(folder).locate(text);
    return location && m_opener.openSourceLocation(*location);
}

bool ErrorNavigator::isBlank(int lineIndex) const
{
    const LineRecord *line = m_document.lines().lineAt(lineIndex);
    if (!line)
        return false;
    const QByteArrayView text = line->text();
    // An empty line counts as blank, because all_of over an empty range is true.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

ErrorNavigator::Step ErrorNavigator::step(int start, Direction direction)
{
    const int last = m_document.lines().lineCount() - 1;
    const int delta = direction == Direction::Next ? 1 : -1;
    Step result;
    int line = start;
    while (line >= 0 && line <= last && isBlank(line))
        line += delta;
    if (line < 0 || line > last) {
        result.wrapped = true;
        line = direction == Direction::Next ? 0 : last;
    }
    // This loop stops at either end without wrapping again, leaving hit empty.
    for (; line >= 0 && line <= last; line += delta) {
        if (navigate(line)) {
            result.hit = line;
            break;
        }
    }
    return result;
}

} // namespace tovan
