/*
 * Hands out the lines of Java text to the lexer one at a time as views, with no bytes copied.
 * JavaDocumentLines walks a line store with a cursor. JavaTextLines cuts a text in memory at its
 * line breaks.
 */
#include "java/JavaLineSource.h"

#include "editor/LineStore.h"

#include <cstring>

namespace tovan {

// The cursor starts at the store's first line, so a source reads its document only once, from the
// top.
JavaDocumentLines::JavaDocumentLines(const LineStore &lines) : m_cursor(lines.cursorAt(0))
{
}

bool JavaDocumentLines::nextLine(QByteArrayView &line)
{
    if (m_cursor.atEnd())
        return false;
    line = m_cursor.line()->text();
    m_cursor.next();
    return true;
}

// Each call measures up to the next CR or LF and then moves past that break, so m_position always
// rests on the start of the next line.
bool JavaTextLines::nextLine(QByteArrayView &line)
{
    if (m_done)
        return false;
    const char *start = m_text.data() + m_position;
    const qsizetype left = m_text.size() - m_position;
    qsizetype length = 0;
    while (length < left && start[length] != '\n' && start[length] != '\r')
        ++length;
    line = QByteArrayView(start, length);
    m_position += length;
    // Reaching the end marks the source done but still hands out this line. An empty text gives
    // one empty line, and "a\n" gives "a" and then an empty line.
    if (m_position >= m_text.size()) {
        m_done = true;
        return true;
    }
    // CR LF counts as one break: the CR is stepped over here and the LF by the increment below, so
    // "a\r\nb" yields "a" and "b" with no empty line between.
    if (m_text[m_position] == '\r' && m_position + 1 < m_text.size() && m_text[m_position + 1] == '\n')
        ++m_position;
    ++m_position;
    return true;
}

} // namespace tovan
