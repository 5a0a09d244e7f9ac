/*
 * Tests KeyText::parse, which reads a written key combination into a modifier bit mask, one
 * toolkit key code and the trimmed text, and checks how its combination() converts to and from
 * QKeySequence. The first test runs a table of accepted and rejected spellings and checks all four
 * results for each. The second formats each combination as portable text, parses that text back to
 * the same combination, and checks that QKeySequence::fromString gives an equal sequence.
 */
#include "app/KeyText.h"

#include <QKeySequence>

#include <gtest/gtest.h>

using namespace tovan;

// Lets gtest print QString values in failure messages as quoted UTF-8 text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(KeyTextTest, ReadsModifiersAndOneKeyNameOrBindsNothing)
{
    // Expected masks are built from KeyText's own bit constants, so the table does not depend on
    // the values of those bits.
    constexpr int alt = KeyText::altBit, ctrl = KeyText::ctrlBit, shift = KeyText::shiftBit;
    const struct {
        const char *written;
        const char *text;
        int modifiers;
        int keyCode;
    } cases[] = {
        {"Ctrl+Alt+K", "Ctrl+Alt+K", ctrl | alt, Qt::Key_K},
        {"F5", "F5", 0, Qt::Key_F5},
        {"shift + page down", "shift + page down", shift, Qt::Key_PageDown},
        {"CONTROL+PageUp", "CONTROL+PageUp", ctrl, Qt::Key_PageUp},
        {"Alt+PgDown", "Alt+PgDown", alt, Qt::Key_PageDown},
        {"Compile\tCtrl+Shift+F7", "Ctrl+Shift+F7", ctrl | shift, Qt::Key_F7},
        {" Ctrl + Home ", "Ctrl + Home", ctrl, Qt::Key_Home},
        {"Esc", "Esc", 0, Qt::Key_Escape},
        {"Ctrl+Plus", "Ctrl+Plus", ctrl, Qt::Key_Plus},
        {"Ctrl+7", "Ctrl+7", ctrl, Qt::Key_7},
        {"Ctrl+!", "Ctrl+!", ctrl, Qt::Key_Exclam},
        {"Backtab", "Backtab", shift, Qt::Key_Tab},
        {"Alt+k", "Alt+k", alt, Qt::Key_K},
        // Rejected: no key, an unknown name, two keys, a name of two blanks, a dangling "+", a modifier key.
        {"Ctrl+Alt", "", 0, 0},
        {"Ctrl+Banana", "", 0, 0},
        {"Ctrl+A+B", "", 0, 0},
        {"Page  Down", "", 0, 0},
        {"Ctrl+", "", 0, 0},
        {"Meta+K", "", 0, 0},
        {"", "", 0, 0},
        {"Run\t", "", 0, 0},
    };
    // Every rejected row expects empty text, no modifiers and key code 0, so isEmpty() must be
    // true exactly when no key was read. Text after a tab is kept, which is why "Run\t" is
    // rejected. "Backtab" reads as Shift with the Tab key.
    for (const auto &c : cases) {
        const KeyText key = KeyText::parse(QString::fromUtf8(c.written));
        EXPECT_EQ(key.text, QString::fromUtf8(c.text)) << c.written;
        EXPECT_EQ(key.modifiers, c.modifiers) << c.written;
        EXPECT_EQ(key.keyCode, c.keyCode) << c.written;
        EXPECT_EQ(key.isEmpty(), c.keyCode == 0) << c.written;
    }
}

TEST(KeyTextTest, RoundTripsThroughTheToolkitsKeySequence)
{
    const struct {
        const char *written;
        const char *sequence;
    } cases[] = {
        {"Ctrl+Alt+K", "Ctrl+Alt+K"},
        {"shift+page down", "Shift+PgDown"},
        {"Shift+Alt+F12", "Alt+Shift+F12"},
        {"Delete", "Del"},
        {"Ctrl+Escape", "Ctrl+Esc"},
    };
    // "Shift+Alt+F12" comes back as "Alt+Shift+F12", so the toolkit's fixed modifier order decides
    // the string. For that reason the reparse compares combinations, not written text.
    for (const auto &c : cases) {
        const KeyText key = KeyText::parse(QString::fromUtf8(c.written));
        const QKeySequence sequence(key.combination());
        EXPECT_EQ(sequence.toString(QKeySequence::PortableText), QString::fromUtf8(c.sequence)) << c.written;
        const KeyText again = KeyText::parse(sequence.toString(QKeySequence::PortableText));
        EXPECT_EQ(again.combination(), key.combination()) << c.written;
        EXPECT_EQ(QKeySequence::fromString(QString::fromUtf8(c.sequence), QKeySequence::PortableText), sequence)
            << c.written;
    }
}

} // namespace
