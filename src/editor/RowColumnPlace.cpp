/*
 * Maps a 1-based row and display column to a line index and byte offset: the row is clamped into
 * the document, folds hiding the line are opened, and the column is walked with tab stops.
 */
#include "RowColumnPlace.h"

#include "editor/LineStore.h"

#include <QStringDecoder>

#include <algorithm>

namespace tovan {

namespace {

bool isUtf8(QByteArrayView line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(line);
    // Any invalid sequence makes the column walk count raw bytes.
    return !decoder.hasError();
}

bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

int byteOfDisplayColumn(QByteArrayView line, int column, int tabWidth)
{
    if (column <= 0)
        return 0;
    const bool utf8 = isUtf8(line);
    const int width = std::max(tabWidth, 1);
    int count = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (utf8 && isContinuationByte(line[i]))
            continue;
        // With tab width 4, a tab at count 2 or 3 moves it to 4, and a tab at count 4 moves it to
        // 8.
        count = line[i] == '\t' ? (count / width + 1) * width : count + 1;
        if (count >= column)
            return int(i);
    }
    return int(line.size());
}

TextPosition revealRowAndColumn(LineStore &lines, int row, int column, int tabWidth)
{
    const int index = std::clamp(row - 1, 0, std::max(lines.lineCount() - 1, 0));
    LineRecord *line = lines.lineAt(index);
    if (!line)
        return {};
    // Each turn unfolds the nearest visible line above, which shows at least one more level of the outline.
    while (!line->isVisible()) {
        LineRecord *shown = lines.lineAtRow(lines.rowOfIndexNearest(index));
        // Stops when nothing more expands, so the line can stay hidden; the position is still
        // returned.
        if (!shown || !lines.expand(*shown))
            break;
    }
    return {index, byteOfDisplayColumn(line->text(), column, tabWidth)};
}

} // namespace tovan
