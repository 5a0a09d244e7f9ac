#pragma once

#include <QtGlobal>

namespace tovan {

class RecordReader;
class RecordWriter;

// The saved state of an editor window, as map files and project files store it: the frame's placement, the first
// visible row and column and the selection, sixteen little-endian 32-bit fields. The empty record is all zeros.
struct EditorStateRecord
{
    static constexpr qsizetype ByteSize = 16 * 4;
    static constexpr qint32 MaximizedFlags = 2;
    static constexpr qint32 MaximizedShowState = 3;

    qint32 placementFlags = 0;
    qint32 showState = 0;
    qint32 minimizedX = 0, minimizedY = 0;
    qint32 maximizedX = 0, maximizedY = 0;
    qint32 normalLeft = 0, normalTop = 0, normalRight = 0, normalBottom = 0;
    qint32 firstRow = 0, firstColumn = 0;
    qint32 selectionStartRow = 0, selectionStartColumn = 0;
    qint32 selectionEndRow = 0, selectionEndColumn = 0;

    bool isMaximized() const { return showState == MaximizedShowState; }

    void write(RecordWriter &writer) const;
    // A short record marks the reader failed (see RecordReader).
    static EditorStateRecord read(RecordReader &reader);

    friend bool operator==(const EditorStateRecord &, const EditorStateRecord &) = default;
};

} // namespace tovan
