/*
 * Sorts each line into ASCII, valid UTF-8 or otherwise Latin-1, and converts between byte offsets
 * and the UTF-16 units of the decoded line. The free functions step a caret by characters under
 * that sorting. LineUnits sorts its line once when it is built, so its unit conversions, text()
 * and encode() all follow the same decision. Text from scripts goes back to bytes through
 * scriptTextToUtf8, which first swaps unpaired surrogates for U+FFFD.
 */
#include "LineEncoding.h"

#include <QStringDecoder>

#include <algorithm>

namespace tovan {

namespace {

bool isContinuationByte(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking the top two bits and comparing
    // with 0x80 finds them.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

bool isAsciiText(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int unitsOfSequence(int length)
{
    // Only four-byte sequences hold code points above U+FFFF, which UTF-16 splits into a surrogate
    // pair; shorter sequences give one unit.
    return length == 4 ? 2 : 1;
}

bool isUtf8Line(QByteArrayView line)
{
    // Pure ASCII is valid UTF-8, so the common case skips the decoder; the decoded string is
    // thrown away and only hasError() matters.
    if (isAsciiText(line))
        return true;
    // Stateless makes a sequence cut short at the line's end count as an error instead of being
    // held for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(line);
    return !decoder.hasError();
}

int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // Bytes 0xF0 and up give 4, 0xE0 to 0xEF give 3, and every other byte at or above 0x80 gives
    // 2.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return 2;
}

int nextCharacterStart(QByteArrayView line, int at)
{
    const int size = int(line.size());
    if (at >= size)
        return size;
    // In a Latin-1 line every byte is a character; std::min keeps a truncated sequence at the end
    // from stepping past the line.
    const int step = isUtf8Line(line) ? utf8SequenceLength(static_cast<unsigned char>(line[at])) : 1;
    return std::min(at + step, size);
}

int previousCharacterStart(QByteArrayView line, int at)
{
    at = std::min(at, int(line.size()));
    if (at <= 0)
        return 0;
    // Example: "aé" is 61 C3 A9; from at = 3 the walk starts at A9, a continuation byte, and backs
    // up to C3 at 1.
    int start = at - 1;
    if (isUtf8Line(line))
        while (start > 0 && isContinuationByte(line[start]))
            --start;
    return start;
}

LineUnits::LineUnits(QByteArrayView line) : m_line(line), m_ascii(isAsciiText(line))
{
    // An ASCII line keeps m_latin1 false, and every conversion treats it through m_ascii instead.
    if (!m_ascii)
        m_latin1 = !isUtf8Line(line);
}

int LineUnits::unitCount() const
{
    return unitOfByte(int(m_line.size()));
}

QString LineUnits::text() const
{
    // Latin-1 maps each byte to one unit, so these lines decode byte for byte.
    if (m_ascii || m_latin1)
        return QString::fromLatin1(m_line);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(m_line);
}

int LineUnits::unitOfByte(int byte) const
{
    const int size = int(m_line.size());
    byte = std::clamp(byte, 0, size);
    if (m_ascii || m_latin1)
        return byte;
    // Example: "a😀b" is 1 + 4 + 1 bytes; byte 3 stops inside the emoji and gives unit 1, while
    // byte 5 gives 1 + 2 = 3.
    int unit = 0;
    for (int at = 0; at < byte;) {
        const int length = utf8SequenceLength(static_cast<unsigned char>(m_line[at]));
        if (at + length > byte)
            break;
        unit += unitsOfSequence(length);
        at += length;
    }
    return unit;
}

int LineUnits::byteOfUnit(int unit) const
{
    const int size = int(m_line.size());
    if (unit <= 0)
        return 0;
    if (m_ascii || m_latin1)
        return std::min(unit, size);
    // Same line: unit 2, the pair's second half, breaks at the emoji and gives byte 1; unit 3
    // gives byte 5; any unit past the end gives the size.
    int at = 0;
    for (int units = 0; at < size;) {
        const int length = utf8SequenceLength(static_cast<unsigned char>(m_line[at]));
        units += unitsOfSequence(length);
        if (units > unit)
            break;
        at += length;
    }
    return at;
}

QByteArray LineUnits::encode(QStringView text) const
{
    // A single character above U+00FF sends the whole text to UTF-8, even into a Latin-1 line.
    if (m_latin1 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; }))
        return QStringView(text).toLatin1();
    return scriptTextToUtf8(text);
}

QByteArray scriptTextToUtf8(QStringView text)
{
    const bool wellFormed = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
    if (wellFormed)
        return text.toUtf8();
    QString repaired;
    repaired.reserve(text.size());
    // A high surrogate directly followed by a low one is copied as a pair; every other surrogate,
    // such as a low one first or a high one at the end, becomes U+FFFD.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            repaired += c;
            repaired += text[++i];
        } else {
            repaired += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return repaired.toUtf8();
}

} // namespace tovan
