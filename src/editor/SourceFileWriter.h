#pragma once

#include "editor/FileOptions.h"
#include "editor/LineSequence.h"

#include <QByteArray>

namespace tovan {

class LineRecord;
class LineStore;

// The bytes a document is saved as: its lines joined by the format's line break, with the save conversion, handed
// out in pieces so that a large document is written without a second whole copy in memory. Runs of untouched
// lines that lie in the file's bytes as read, joined by the break being written, go out straight from there.
class SourceFileWriter
{
public:
    // `finalLineBreak`: whether the last line is followed by a break (a file read without one is not given one).
    SourceFileWriter(const LineStore &lines, LineEndFormat format, bool finalLineBreak, const FileOptions &options);

    // The next piece of the file, empty at the end. Valid until the next call.
    QByteArrayView nextPiece();
    // The size without conversions, for the free-space check.
    qint64 expectedSize() const;

    // The whole file at once.
    static QByteArray fileBytes(const LineStore &lines, LineEndFormat format, bool finalLineBreak,
                                const FileOptions &options);

private:
    static constexpr qsizetype kPieceSize = 1 << 20;

    bool continuesInBuffer(const LineRecord &line) const;
    QByteArrayView bufferedRun();

    const LineStore &m_lines;
    const FileOptions &m_options;
    QByteArrayView m_lineBreak;
    bool m_finalLineBreak;
    int m_next = 0;
    LineSequence::Cursor m_cursor;   // at line m_next
    QByteArray m_piece;
};

} // namespace tovan
