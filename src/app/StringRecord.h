#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tovan {

// The binary stores (map files, the auxiliary store, project files) are little-endian records whose strings are
// string records: the length (one byte below 255; else 0xFF and a 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and
// a 32-bit length), then that many bytes without terminator. Text goes in as UTF-8.

class RecordWriter
{
public:
    void writeUInt8(quint8 value);
    void writeUInt16(quint16 value);
    void writeUInt32(quint32 value);
    void writeUInt64(quint64 value);
    void writeBytes(QByteArrayView bytes);
    void writeStringRecord(QByteArrayView bytes);
    void writeText(const QString &text) { writeStringRecord(text.toUtf8()); }

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads records from bytes it does not own. Every read is bounded by the bytes that remain: a read past the end, or
// a length that claims more than remains, marks the reader failed and yields zero or empty. Once failed it stays
// failed, so a caller may read a whole record and check `failed()` once.
class RecordReader
{
public:
    explicit RecordReader(QByteArrayView bytes) : m_bytes(bytes) {}
    // The reader keeps a view: bytes that die with the statement would leave it dangling.
    explicit RecordReader(QByteArray &&) = delete;

    quint8 readUInt8();
    quint16 readUInt16();
    quint32 readUInt32();
    quint64 readUInt64();
    QByteArrayView readBytes(qsizetype count);
    QByteArrayView readStringRecord();
    // A string record decoded as UTF-8, or as Latin-1 when the bytes are not valid UTF-8.
    QString readText();
    // A 32-bit element count, refused when the elements could not fit in the bytes that remain even at the given
    // minimum size each.
    quint32 readCount(qsizetype minimumElementSize);

    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }
    bool atEnd() const { return m_position == m_bytes.size(); }
    qsizetype position() const { return m_position; }
    qsizetype remaining() const { return m_bytes.size() - m_position; }

private:
    bool take(qsizetype count, QByteArrayView &taken);

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    bool m_failed = false;
};

} // namespace tovan
