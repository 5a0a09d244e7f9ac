#pragma once

#include <QRect>

class QPainter;

namespace tovan {

// The plus and minus box of a line that owns children, drawn with lines so that it scales with the font on screen
// and with the resolution on paper.
struct FoldBoxGeometry
{
    int box;    // the square's side
    int zone;   // the strip at the margin's left edge where a click toggles the fold

    // 9 and 13 pixels for a character 8 pixels wide (the editor's font at 96 dpi), in step with it otherwise.
    static FoldBoxGeometry forCharacterWidth(int charWidth);
    // The box of a row: 2 pixels from the left edge, centred in rows of 10 pixels or more.
    QRect boxInRow(int rowTop, int rowHeight) const;
};

// A pen of `penWidth` (at least 1); the sign's arms span a quarter of the box on each side of its centre.
void drawFoldBox(QPainter &painter, const QRect &box, bool folded, int penWidth);

} // namespace tovan
