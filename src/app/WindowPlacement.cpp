/*
 * Converts the main window's placement to and from a text of ten comma-separated numbers, and fits
 * the saved normal rectangle onto the screens that are available now. toText writes right and
 * bottom as one past the rectangle's last pixel. fromText subtracts one from them when it rebuilds
 * the QRect, so a round trip gives back the same rectangle.
 */
#include "WindowPlacement.h"

#include <QStringList>

#include <algorithm>

namespace tovan {

QString WindowPlacement::toText() const
{
    // The last two numbers are left + width and top + height, one past QRect's right() and
    // bottom(): left 10 and width 100 are written as 110.
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10")
        .arg(flags)
        .arg(showState)
        .arg(minimisedPosition.x())
        .arg(minimisedPosition.y())
        .arg(maximisedPosition.x())
        .arg(maximisedPosition.y())
        .arg(normal.left())
        .arg(normal.top())
        .arg(normal.left() + normal.width())
        .arg(normal.top() + normal.height());
}

std::optional<WindowPlacement> WindowPlacement::fromText(const QString &text)
{
    // A valid text has exactly nine commas. Blanks around each number are trimmed below.
    const QStringList parts = text.split(u',');
    if (parts.size() != 10)
        return std::nullopt;
    int numbers[10];
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        // Only flags and show state must be non-negative. Positions and edges may be negative,
        // such as the -1 defaults or a screen placed left of the primary one.
        if (!ok || (i < 2 && numbers[i] < 0))
            return std::nullopt;
    }
    WindowPlacement placement;
    placement.flags = unsigned(numbers[0]);
    placement.showState = unsigned(numbers[1]);
    placement.minimisedPosition = {numbers[2], numbers[3]};
    placement.maximisedPosition = {numbers[4], numbers[5]};
    // Undoes the one-past encoding: a stored right of 110 becomes x 109, which gives width 100
    // again for left 10.
    placement.normal = QRect(QPoint(numbers[6], numbers[7]), QPoint(numbers[8] - 1, numbers[9] - 1));
    // An empty or inverted rectangle, for example one whose left equals its right, is refused
    // rather than restored.
    if (placement.normal.width() <= 0 || placement.normal.height() <= 0)
        return std::nullopt;
    return placement;
}

QRect WindowPlacement::onScreens(const QList<QRect> &screens) const
{
    if (screens.isEmpty())
        return normal;
    // Starting at the first screen with area 0 means only a strictly positive overlap replaces it.
    // With no overlap the first screen wins, and on ties the earlier screen is kept.
    const QRect *best = &screens.first();
    qint64 bestArea = 0;
    for (const QRect &screen : screens) {
        const QRect overlap = screen.intersected(normal);
        // The product is taken in 64 bits so that large rectangles cannot overflow int. A disjoint
        // intersection is empty and counts as 0.
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    if (best->contains(normal))
        return normal;
    // The size is capped per dimension at the screen's size, so the upper bounds of the clamps
    // below are never below their lower bounds.
    QRect moved(normal.topLeft(), normal.size().boundedTo(best->size()));
    // Example: screen x from 0, width 1920, and a rectangle with left 1800 and width 400: the
    // upper bound is 1520, so left becomes 1520.
    moved.moveLeft(std::clamp(moved.left(), best->left(), best->left() + best->width() - moved.width()));
    moved.moveTop(std::clamp(moved.top(), best->top(), best->top() + best->height() - moved.height()));
    return moved;
}

} // namespace tovan
