#include "SourceFileWriter.h"

#include "editor/LineStore.h"
#include "editor/TextConversions.h"

namespace tovan {

SourceFileWriter::SourceFileWriter(const LineStore &lines, LineEndFormat format, bool finalLineBreak,
                                   const FileOptions &options)
    : m_lines(lines), m_options(options), m_lineBreak(lineBreakOf(format)), m_finalLineBreak(finalLineBreak)
{
}

qint64 SourceFileWriter::expectedSize() const
{
    const int count = m_lines.lineCount();
    const LineRecord *last = m_lines.lineAt(count - 1);
    if (!last)
        return 0;
    // Lengths count two bytes per break between lines.
    const qint64 breaks = count - 1 + (m_finalLineBreak ? 1 : 0);
    return m_lines.lengthOfRange({0, 0}, {count - 1, last->length()}) - 2 * qint64(count - 1)
        + breaks * m_lineBreak.size();
}

QByteArrayView SourceFileWriter::nextPiece()
{
    m_piece.clear();
    const int count = m_lines.lineCount();
    const bool convertTabs = m_options.convertsTabsToSpaces();
    while (m_next < count && m_piece.size() < kPieceSize) {
        const QByteArrayView line = m_lines.lineAt(m_next)->text();
        if (convertTabs)
            TextConversions::appendTabsAsSpaces(m_piece, line, m_options.tabSize, m_options.convertEntireLine);
        else
            m_piece.append(line);
        ++m_next;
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
    bytes.reserve(writer.expectedSize());
    for (QByteArrayView piece = writer.nextPiece(); !piece.isEmpty(); piece = writer.nextPiece())
        bytes.append(piece);
    return bytes;
}

} // namespace tovan
