#pragma once

#include <QKeyCombination>
#include <QString>

namespace tovan {

// A key binding as the user writes it ("Ctrl+Alt+K", "Shift + Page Down", a menu label's "Run\tF5"): the text kept
// as written, the modifiers (the bits below) and the key's code (a Qt::Key value). A text that names no key, or
// names one that does not exist, binds nothing: empty text, no modifiers, code 0.
struct KeyText
{
    static constexpr int altBit = 1;
    static constexpr int ctrlBit = 2;
    static constexpr int shiftBit = 4;

    QString text;
    int modifiers = 0;
    int keyCode = 0;

    // Reads the part after a tab when there is one. Names are split at "+", blanks around them ignored;
    // "Ctrl" (or "Control"), "Alt" and "Shift" in any case are modifiers; exactly one other name must be a key
    // name: Qt's name of the key ("F5", "A", "Home", "PageDown"), also written as two words ("Page Down"), or one
    // of the short names of Qt's key sequences ("PgDown", "Esc", "Del", "Ins").
    static KeyText parse(const QString &written);

    bool isEmpty() const { return keyCode == 0; }
    // The shortcut this binding stands for.
    QKeyCombination combination() const;

    friend bool operator==(const KeyText &, const KeyText &) = default;
};

} // namespace tovan
