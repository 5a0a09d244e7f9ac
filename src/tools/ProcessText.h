#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tovan {

// Turns the bytes a program prints into text for the output panel: "\r\n", "\r" and "\n" all end a line as "\n",
// zero bytes are dropped, and a character whose bytes arrive in two reads is kept whole.
class ProcessText
{
public:
    void append(QByteArrayView bytes);
    // The end of the program's output: whatever was held back belongs to the text now.
    void finish();

    bool hasCompleteLine() const { return m_text.contains('\n'); }
    bool isEmpty() const { return m_text.isEmpty(); }
    // Everything up to and including the last line end; the rest stays.
    QByteArray takeCompleteLines();
    // Everything ready so far, complete line or not.
    QByteArray takeAll();

private:
    void appendByte(char byte);

    QByteArray m_text;
    QByteArray m_partialCharacter; // the first bytes of a multi-byte character
    bool m_afterCarriageReturn = false;
};

} // namespace tovan
