#pragma once

#include <QByteArrayView>

namespace tovan {

// How the bytes of one line divide into characters. A line that is valid UTF-8 steps by its sequences; any other
// line is shown as Latin-1 and steps by bytes. The view and the editing commands share these rules, so the caret
// never lands inside a character the screen shows as one, and Backspace removes what the user sees.
bool isUtf8Line(QByteArrayView line);
// Bytes of the UTF-8 sequence that starts with `lead` (1 for ASCII).
int utf8SequenceLength(unsigned char lead);
// The start of the character after / before the one at byte `at` (clamped to the line).
int nextCharacterStart(QByteArrayView line, int at);
int previousCharacterStart(QByteArrayView line, int at);

} // namespace tovan
