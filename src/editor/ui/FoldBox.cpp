/*
 * Sizes the fold box from the character width and draws it with pen lines, so it scales with the
 * font. The minus bar is always drawn, and a vertical bar is added when the line is folded so that
 * it reads as a plus.
 */
#include "FoldBox.h"

#include <QPainter>

#include <algorithm>

namespace tovan {

FoldBoxGeometry FoldBoxGeometry::forCharacterWidth(int charWidth)
{
    // At 8 pixels, 8*9/8 = 9, already odd. At 6 pixels, 6*9/8 = 6, and "| 1" makes it 7. The floor
    // of 5 keeps the box drawable in tiny fonts.
    const int box = std::max(charWidth * 9 / 8, 5) | 1;   // odd, so that the sign sits on the centre pixel
    // At 8 pixels, 8*13/8 = 13. The zone is at least box + 4, so the click strip is always wider
    // than the box.
    return {box, std::max(charWidth * 13 / 8, box + 4)};
}

QRect FoldBoxGeometry::boxInRow(int rowTop, int rowHeight) const
{
    // Half the spare height centres the box, then one pixel more lowers it. Rows shorter than 10
    // pixels put it at the row's top.
    const int top = rowHeight >= 10 ? rowTop + ((rowHeight - box) >> 1) + 1 : rowTop;
    return QRect(2, top, box, box);
}

void drawFoldBox(QPainter &painter, const QRect &box, bool folded, int penWidth)
{
    painter.save();
    QPen pen(Qt::black);
    pen.setWidth(std::max(penWidth, 1));
    painter.setPen(pen);
    painter.setBrush(Qt::white);
    // The outline is drawn one pixel smaller, so its right and bottom edges land on the box's last
    // pixels and not one past them.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const QPoint centre = box.center();
    const int arm = std::max(box.width() / 4, 1);
    painter.drawLine(centre.x() - arm, centre.y(), centre.x() + arm, centre.y());
    if (folded)
        painter.drawLine(centre.x(), centre.y() - arm, centre.x(), centre.y() + arm);
    painter.restore();
}

} // namespace tovan
