#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace tovan {

// The main window's placement as the profile keeps it (`WindowPos`): ten numbers, "flags,show state,minimised x,
// minimised y,maximised x,maximised y,left,top,right,bottom"; flags 2 when the window was maximised. Right and
// bottom lie just past the normal rectangle.
struct WindowPlacement
{
    enum ShowState { Normal = 1, Minimised = 2, Maximised = 3 };

    unsigned flags = 0;
    unsigned showState = Normal;
    QPoint minimisedPosition{-1, -1};
    QPoint maximisedPosition{-1, -1};
    QRect normal;

    bool isMaximised() const { return (flags & 2) != 0 || showState == Maximised; }

    QString toText() const;
    // Empty unless the text holds exactly ten numbers.
    static std::optional<WindowPlacement> fromText(const QString &text);

    // The normal rectangle moved (and shrunk where needed) onto the screen it overlaps most, or onto the first
    // screen when it overlaps none: a placement saved on a screen that is gone opens where it can be seen.
    QRect onScreens(const QList<QRect> &screens) const;
};

} // namespace tovan
