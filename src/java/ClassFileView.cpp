/*
 * Reads a class file's head in order: magic number, version, constant pool, then access flags,
 * this_class and super_class. A ByteReader does the bounds-checked big-endian reads. Each pool
 * entry keeps only its tag, a Class entry's name index, and a Utf8 entry's offset and length in
 * the bytes. Once the head is read the view is valid, and this_class is followed through its Class
 * entry to a Utf8 name sliced from the input.
 */
#include "java/ClassFileView.h"

#include <QFile>
#include <vector>

namespace tovan {

namespace {

// Big-endian reads that fail instead of reading past the end.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool skip(qsizetype count)
    {
        // Comparing against the bytes left, rather than adding to the position, keeps a huge count
        // from overflowing.
        if (count < 0 || m_bytes.size() - m_at < count)
            return false;
        m_at += count;
        return true;
    }
    bool u8(quint32 &value) { return read(1, value); }
    bool u16(quint32 &value) { return read(2, value); }
    bool u32(quint32 &value) { return read(4, value); }
    qsizetype position() const { return m_at; }

private:
    bool read(int count, quint32 &value)
    {
        if (m_bytes.size() - m_at < count)
            return false;
        value = 0;
        // Bytes CA FE BA BE give 0xCAFEBABE.
        for (int i = 0; i < count; ++i)
            value = (value << 8) | quint8(m_bytes[m_at + i]);
        m_at += count;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

struct PoolEntry
{
    quint8 tag = 0;
    quint32 first = 0;       // Class: name index; Utf8: offset of the text
    quint32 length = 0;      // Utf8: length of the text
};

enum PoolTag : quint8 {
    Utf8 = 1, Unicode = 2, Integer = 3, Float = 4, Long = 5, Double = 6, Class = 7, String = 8,
    FieldRef = 9, MethodRef = 10, InterfaceMethodRef = 11, NameAndType = 12,
    MethodHandle = 15, MethodType = 16, Dynamic = 17, InvokeDynamic = 18, Module = 19, Package = 20,
};

// The body length of an entry with a fixed size; -1 for an unknown tag (its length cannot be known).
int fixedBodyLength(quint8 tag)
{
    switch (tag) {
    case Integer: case Float: case FieldRef: case MethodRef: case InterfaceMethodRef: case NameAndType:
    case Dynamic: case InvokeDynamic:
        return 4;
    case Long: case Double:
        return 8;
    case Class: case String: case MethodType: case Module: case Package:
        return 2;
    case MethodHandle:
        return 3;
    default:
        return -1;
    }
}

} // namespace

ClassFileView ClassFileView::ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ofBytes(file.readAll());
}

ClassFileView ClassFileView::ofBytes(QByteArrayView bytes)
{
    ClassFileView view;
    ByteReader reader(bytes);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    if (!reader.u32(magic) || magic != 0xCAFEBABE || !reader.u32(version) || !reader.u16(count))
        return view;
    // Pool indices run from 1 to count-1, so a count of 0 cannot be a real pool and gives an
    // invalid view.
    if (count == 0)
        return view;
    std::vector<PoolEntry> pool(count);
    for (quint32 index = 1; index < count; ++index) {
        quint32 tag = 0;
        if (!reader.u8(tag))
            return view;
        PoolEntry &entry = pool[index];
        entry.tag = quint8(tag);
        // A Unicode entry's length counts two-byte units. Either kind records the offset of its
        // text.
        if (tag == Utf8 || tag == Unicode) {
            quint32 length = 0;
            if (!reader.u16(length))
                return view;
            entry.first = quint32(reader.position());
            entry.length = length;
            if (!reader.skip(tag == Unicode ? 2 * qsizetype(length) : qsizetype(length)))
                return view;
            continue;
        }
        const int body = fixedBodyLength(quint8(tag));
        if (body < 0)
            return view;
        if (tag == Class && !reader.u16(entry.first))
            return view;
        if (tag != Class && !reader.skip(body))
            return view;
        // The slot after a Long or Double keeps tag 0, so it never matches Class or Utf8 below.
        if (tag == Long || tag == Double)
            ++index; // takes two slots
    }
    quint32 access = 0;
    quint32 thisClass = 0;
    quint32 superClass = 0;
    if (!reader.u16(access) || !reader.u16(thisClass) || !reader.u16(superClass))
        return view;
    view.m_valid = true;
    // Both indices are checked against count and the tags against the kinds expected. The Utf8
    // offset and length came from bytes the reader skipped, so the slice lies inside the input.
    if (thisClass < count && pool[thisClass].tag == Class) {
        const quint32 nameIndex = pool[thisClass].first;
        if (nameIndex < count && pool[nameIndex].tag == Utf8)
            view.m_internalName = bytes.sliced(pool[nameIndex].first, pool[nameIndex].length).toByteArray();
    }
    return view;
}

QString ClassFileView::className() const
{
    return QString::fromUtf8(m_internalName).replace(u'/', u'.');
}

QString ClassFileView::packageName() const
{
    const QString name = className();
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot means the unnamed package: "Parser" gives an empty string.
    return dot < 0 ? QString() : name.left(dot);
}

} // namespace tovan
