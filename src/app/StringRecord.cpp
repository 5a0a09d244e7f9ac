/*
 * Writes and reads the little-endian binary records. The writer appends fixed-size integers and
 * length-prefixed string records to its own byte array. The reader walks a borrowed view and
 * routes every read through take, so one bounds check and one sticky failure flag cover them all.
 */
#include "StringRecord.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace tovan {

namespace {

constexpr quint8 LongLengthByte = 0xFF;
constexpr quint16 LongestShortLength = 0xFFFD; // 0xFFFE is unused, 0xFFFF announces a 32-bit length
constexpr quint16 WideLengthMarker = 0xFFFF;

template <typename T>
void appendLittleEndian(QByteArray &bytes, T value)
{
    // qToLittleEndian fixes the byte order whatever the host's, so the bytes come out the same on
    // any machine.
    char buffer[sizeof(T)];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, sizeof(T));
}

} // namespace

void RecordWriter::writeUInt8(quint8 value) { m_bytes.append(char(value)); }
void RecordWriter::writeUInt16(quint16 value) { appendLittleEndian(m_bytes, value); }
void RecordWriter::writeUInt32(quint32 value) { appendLittleEndian(m_bytes, value); }
void RecordWriter::writeUInt64(quint64 value) { appendLittleEndian(m_bytes, value); }
void RecordWriter::writeBytes(QByteArrayView bytes) { m_bytes.append(bytes); }

void RecordWriter::writeStringRecord(QByteArrayView bytes)
{
    const qsizetype length = bytes.size();
    // Examples: 10 bytes give the single byte 10; 300 give 0xFF and then 300 as 16 bits; 70000
    // give 0xFF, 0xFFFF and then 70000 as 32 bits. Exactly 255 already needs the long form, since
    // 0xFF is the escape.
    if (length < LongLengthByte) {
        writeUInt8(quint8(length));
    } else {
        writeUInt8(LongLengthByte);
        if (length <= LongestShortLength) {
            writeUInt16(quint16(length));
        } else {
            writeUInt16(WideLengthMarker);
            writeUInt32(quint32(length));
        }
    }
    writeBytes(bytes);
}

bool RecordReader::take(qsizetype count, QByteArrayView &taken)
{
    // A negative count, or one past the end, fails, and so does every call after a failure,
    // leaving taken an empty view.
    if (m_failed || count < 0 || count > remaining()) {
        m_failed = true;
        return false;
    }
    taken = m_bytes.sliced(m_position, count);
    m_position += count;
    return true;
}

quint8 RecordReader::readUInt8()
{
    QByteArrayView taken;
    return take(1, taken) ? quint8(taken[0]) : 0;
}

quint16 RecordReader::readUInt16()
{
    QByteArrayView taken;
    return take(2, taken) ? qFromLittleEndian<quint16>(taken.data()) : 0;
}

quint32 RecordReader::readUInt32()
{
    QByteArrayView taken;
    return take(4, taken) ? qFromLittleEndian<quint32>(taken.data()) : 0;
}

quint64 RecordReader::readUInt64()
{
    QByteArrayView taken;
    return take(8, taken) ? qFromLittleEndian<quint64>(taken.data()) : 0;
}

QByteArrayView RecordReader::readBytes(qsizetype count)
{
    QByteArrayView taken;
    take(count, taken);
    return taken;
}

QByteArrayView RecordReader::readStringRecord()
{
    qint64 length = readUInt8();
    // A 16-bit length of 0xFFFE is never written, so reading it marks the data bad.
    if (length == LongLengthByte) {
        length = readUInt16();
        if (length == WideLengthMarker)
            length = readUInt32();
        else if (length > LongestShortLength)
            fail();
    }
    if (m_failed)
        return {};
    return readBytes(qsizetype(length));
}

QString RecordReader::readText()
{
    const QByteArrayView bytes = readStringRecord();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are taken as Latin-1, which maps every byte to a character.
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

quint32 RecordReader::readCount(qsizetype minimumElementSize)
{
    const quint32 count = readUInt32();
    // Example: 1000 elements of at least 4 bytes each with 3000 bytes left fails, since 4000 >
    // 3000. The 64-bit product keeps a huge count from wrapping.
    if (!m_failed && qint64(count) * std::max<qsizetype>(minimumElementSize, 1) > remaining())
        fail();
    return m_failed ? 0 : count;
}

} // namespace tovan
