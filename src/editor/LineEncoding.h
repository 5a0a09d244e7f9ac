#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tovan {

// How the bytes of one line divide into characters. A line that is valid UTF-8 steps by its sequences; any other
// line is shown as Latin-1 and steps by bytes. The view and the editing commands share these rules, so the caret
// never lands inside a character the screen shows as one, and Backspace removes what the user sees.
bool isAsciiText(QByteArrayView line);
bool isUtf8Line(QByteArrayView line);
// UTF-16 units of the character whose UTF-8 sequence has `length` bytes (a four-byte sequence is a pair).
int unitsOfSequence(int length);
// Bytes of the UTF-8 sequence that starts with `lead` (1 for ASCII).
int utf8SequenceLength(unsigned char lead);
// The start of the character after / before the one at byte `at` (clamped to the line).
int nextCharacterStart(QByteArrayView line, int at);
int previousCharacterStart(QByteArrayView line, int at);

// A line as scripts and the screen see it: UTF-16 text units of the decoded line (a four-byte sequence is two
// units). Every script-visible index and length is in these units; the store's indexes are bytes. ASCII lines
// are never decoded: there the two agree.
class LineUnits
{
public:
    explicit LineUnits(QByteArrayView line);

    bool isAscii() const { return m_ascii; }
    bool isLatin1() const { return m_latin1; }
    int unitCount() const;
    // The line's text, a BOM kept as a character of its own so units keep following the bytes.
    QString text() const;
    // A byte inside a character gives that character's first unit; past the end the end.
    int unitOfByte(int byte) const;
    // A unit inside a character (the second half of a pair) gives that character's first byte; a negative unit
    // the start, one past the end the end.
    int byteOfUnit(int unit) const;
    // The bytes that text written into this line takes: UTF-8, except into a Latin-1 line where text of
    // U+0000-U+00FF only goes in one byte per character, so writing back a copied line is byte-exact. A lone
    // surrogate goes in as U+FFFD.
    QByteArray encode(QStringView text) const;

private:
    QByteArrayView m_line;
    bool m_ascii = true;
    bool m_latin1 = false;
};

// Text from a script in UTF-8, a lone surrogate as U+FFFD.
QByteArray scriptTextToUtf8(QStringView text);

} // namespace tovan
