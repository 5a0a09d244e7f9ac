/*
 * Produces the bytes a LineStore is saved as, one piece at a time. A cursor and `m_next` track the
 * next line to emit. `nextPiece` either returns a view straight into the read buffer for a run of
 * untouched, contiguous lines or builds up to about one mebibyte in `m_piece`, converting tabs to
 * spaces when asked. `expectedSize` gives the unconverted size for reservation. `fileBytes` drains
 * every piece into one array.
 */
#include "SourceFileWriter.h"

#include "editor/LineStore.h"
#include "editor/TextConversions.h"

namespace tovan {

SourceFileWriter::SourceFileWriter(const LineStore &lines, LineEndFormat format, bool finalLineBreak,
                                   const FileOptions &options)
    : m_lines(lines), m_options(options), m_lineBreak(lineBreakOf(format)), m_finalLineBreak(finalLineBreak),
      m_cursor(lines.cursorAt(0))
{
}

qint64 SourceFileWriter::expectedSize() const
{
    const int count = m_lines.lineCount();
    const LineRecord *last = m_lines.lineAt(count - 1);
    // With no last line the expected size is zero.
    if (!last)
        return 0;
    // Lengths count two bytes per break between lines.
    const qint64 breaks = count - 1 + (m_finalLineBreak ? 1 : 0);
    // Example: lines of 4, 5 and 6 bytes, '\n' breaks and a final break: the range length is
    // 4+5+6+2·2 = 19, minus 4 gives 15, plus 3 breaks of 1 byte gives 18.
    return m_lines.lengthOfRange({0, 0}, {count - 1, last->length()}) - 2 * qint64(count - 1)
        + breaks * m_lineBreak.size();
}

// Whether the line and the next one are untouched and lie one written break apart in the bytes they were read from.
bool SourceFileWriter::continuesInBuffer(const LineRecord &line) const
{
    // The last line is never part of a run, so whether it gets a final break is always decided by
    // the loop in `nextPiece`.
    if (!line.borrowsText() || m_next + 1 >= m_lines.lineCount())
        return false;
    LineSequence::Cursor following = m_cursor;
    following.next();
    const LineRecord &next = *following.line();
    if (!next.borrowsText())
        return false;
    const char *const end = line.text().data() + line.length();
    // Both lines must lie in the same buffer with exactly one break between them, and that break's
    // bytes must equal the break being written; lines read with '\n' and saved with "\r\n" fail
    // here.
    return next.text().data() == end + m_lineBreak.size() && QByteArrayView(end, m_lineBreak.size()) == m_lineBreak;
}

// The run of lines from m_next on that continue in their buffer, each with its break; empty when there is none.
QByteArrayView SourceFileWriter::bufferedRun()
{
    const char *start = nullptr;
    // The run stops at the first line whose successor is not contiguous; that line itself is left
    // for the copying loop.
    while (continuesInBuffer(*m_cursor.line())) {
        if (!start)
            start = m_cursor.line()->text().data();
        m_cursor.next();
        ++m_next;
    }
    // The view runs from the first line's text to the start of the current line's text, so it
    // holds every passed line with its break.
    return start ? QByteArrayView(start, m_cursor.line()->text().data()) : QByteArrayView();
}

QByteArrayView SourceFileWriter::nextPiece()
{
    // Clearing here is what makes the previous piece invalid after this call.
    m_piece.clear();
    const int count = m_lines.lineCount();
    const bool convertTabs = m_options.convertsTabsToSpaces();
    // Runs go out only without tab conversion, since they are the bytes as read.
    if (!convertTabs && m_next < count) {
        if (const QByteArrayView run = bufferedRun(); !run.isEmpty())
            return run;
    }
    // The size is checked before each line, so a piece can exceed `kPieceSize` by its last line
    // and break.
    while (m_next < count && m_piece.size() < kPieceSize) {
        const LineRecord &line = *m_cursor.line();
        // Once a contiguous run could begin, the piece is cut so that the next call returns the
        // run without copying.
        if (!convertTabs && !m_piece.isEmpty() && continuesInBuffer(line))
            break;
        if (convertTabs)
            TextConversions::appendTabsAsSpaces(m_piece, line.text(), m_options.tabSize, m_options.convertEntireLine);
        else
            m_piece.append(line.text());
        m_cursor.next();
        ++m_next;
        // A break follows every line but the last, and the last only when `m_finalLineBreak` is
        // set.
        if (m_next < count || m_finalLineBreak)
            m_piece.append(m_lineBreak);
    }
    return m_piece;
}

QByteArray SourceFileWriter::fileBytes(const LineStore &lines, LineEndFormat format, bool finalLineBreak,
                                       const FileOptions &options)
{
    SourceFileWriter writer(lines, format, finalLineBreak, options);
    QByteArray bytes;
    // The reservation ignores conversions, so the array can still grow.
    bytes.reserve(writer.expectedSize());
    // An empty piece marks the end.
    for (QByteArrayView piece = writer.nextPiece(); !piece.isEmpty(); piece = writer.nextPiece())
        bytes.append(piece);
    return bytes;
}

} // namespace tovan
