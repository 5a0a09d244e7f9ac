/*
 * Normalises a child's output one byte at a time: line ends become "\n", zero bytes are dropped,
 * and a UTF-8 lead byte is held until its sequence completes or breaks. Callers then take either
 * the complete lines or everything that is ready.
 */
#include "ProcessText.h"

namespace tovan {

namespace {

// The length of the UTF-8 sequence a lead byte starts; 1 for anything that is not a lead byte.
int sequenceLength(unsigned char byte)
{
    // Bytes 0xF5 to 0xFF and 0x80 to 0xC1 cannot start a valid sequence, so they pass through as
    // single bytes.
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    if (byte >= 0xE0)
        return byte <= 0xEF ? 3 : 1;
    if (byte >= 0xC2)
        return 2;
    return 1;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

void ProcessText::append(QByteArrayView bytes)
{
    for (const char byte : bytes)
        appendByte(byte);
}

void ProcessText::appendByte(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    if (!m_partialCharacter.isEmpty()) {
        if (isContinuation(value)) {
            m_partialCharacter += byte;
            if (m_partialCharacter.size() == sequenceLength(static_cast<unsigned char>(m_partialCharacter[0])))
                m_text += std::exchange(m_partialCharacter, QByteArray());
            return;
        }
        // A broken sequence goes on as it came; the decoder marks it.
        m_text += std::exchange(m_partialCharacter, QByteArray());
    }
    if (byte == '\n') {
        // A '\n' right after '\r' was already written as that '\r''s line end, so "\r\n" yields a
        // single "\n".
        if (!std::exchange(m_afterCarriageReturn, false))
            m_text += '\n';
        return;
    }
    m_afterCarriageReturn = byte == '\r';
    if (byte == '\r')
        m_text += '\n';
    else if (byte == '\0')
        return;
    else if (sequenceLength(value) > 1)
        m_partialCharacter = QByteArray(1, byte);
    else
        m_text += byte;
}

void ProcessText::finish()
{
    m_text += std::exchange(m_partialCharacter, QByteArray());
    m_afterCarriageReturn = false;
}

QByteArray ProcessText::takeCompleteLines()
{
    // With no '\n' present lastIndexOf gives -1, so end is 0 and nothing is taken.
    const qsizetype end = m_text.lastIndexOf('\n') + 1;
    QByteArray lines = m_text.left(end);
    m_text.remove(0, end);
    return lines;
}

QByteArray ProcessText::takeAll() { return std::exchange(m_text, QByteArray()); }

} // namespace tovan
