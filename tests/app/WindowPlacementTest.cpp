/*
 * Tests WindowPlacement's text form and how it brings a saved rectangle onto the screens that are
 * present. The text must be exactly ten numbers with unsigned flags first. The last four give
 * left, top, right and bottom, so "10,20,810,620" reads as QRect(10, 20, 800, 600).
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace tovan;

TEST(WindowPlacement, TextOfTenNumbers)
{
    struct Case
    {
        QString text;
        bool read;
        bool maximised;
        QRect normal;
    };
    const Case cases[] = {
        {"0,1,-1,-1,-1,-1,10,20,810,620", true, false, QRect(10, 20, 800, 600)},
        {"2,3,-1,-1,-8,-8,10,20,810,620", true, true, QRect(10, 20, 800, 600)},
        {" 0, 1,-1,-1,-1,-1,-100,0,700,500", true, false, QRect(-100, 0, 800, 500)},
        {"0,1,-1,-1,-1,-1,10,20,810", false, false, {}},         // nine numbers
        {"0,1,-1,-1,-1,-1,10,20,810,620,5", false, false, {}},   // eleven
        {"0,1,-1,-1,-1,-1,10,20,x,620", false, false, {}},
        {"", false, false, {}},
        {"0,1,-1,-1,-1,-1,10,20,10,620", false, false, {}},      // no width
        {"-1,1,-1,-1,-1,-1,10,20,810,620", false, false, {}},    // flags are unsigned
    };
    for (const Case &c : cases) {
        const std::optional<WindowPlacement> read = WindowPlacement::fromText(c.text);
        ASSERT_EQ(read.has_value(), c.read) << c.text.toStdString();
        if (!read)
            continue;
        EXPECT_EQ(read->isMaximised(), c.maximised) << c.text.toStdString();
        EXPECT_EQ(read->normal, c.normal) << c.text.toStdString();
        // Writing a read placement and reading it back gives the same text again.
        EXPECT_EQ(WindowPlacement::fromText(read->toText())->toText(), read->toText());
    }
}

// A placement saved on a screen that is gone comes onto one that is there.
TEST(WindowPlacement, ComesOntoAPresentScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const auto placed = [&](QRect normal) {
        WindowPlacement placement;
        placement.normal = normal;
        return placement.onScreens(screens);
    };
    EXPECT_EQ(placed(QRect(100, 100, 800, 600)), QRect(100, 100, 800, 600));
    EXPECT_EQ(placed(QRect(2000, 50, 800, 600)), QRect(2000, 50, 800, 600));
    // A rectangle on no screen is pushed inside the first one: x = 1920 - 800 = 1120, y = 1080 -
    // 600 = 480.
    EXPECT_EQ(placed(QRect(5000, 3000, 800, 600)), QRect(1120, 480, 800, 600)); // a third screen, gone
    // The second screen ends at 3200 and 1024, so x = 3200 - 800 = 2400 and y = 1024 - 600 = 424.
    EXPECT_EQ(placed(QRect(3000, 900, 800, 600)), QRect(2400, 424, 800, 600));  // mostly on the second
    EXPECT_EQ(placed(QRect(-50, -50, 4000, 3000)), QRect(0, 0, 1920, 1080));    // larger than any screen
}
