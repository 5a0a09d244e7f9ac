/*
 * Implements the fold-state list: the nesting and delta checks scan the stored level deltas,
 * takeNext and rewind hand states out in order while recording any read past the end, and
 * serialize and deserialize convert to and from a little-endian form with a byte-count prefix.
 */
#include "LineStateList.h"

#include <QtEndian>

namespace tovan {

bool LineStateList::isNested() const
{
    int depth = 0;
    for (const LineState &state : m_states) {
        // The running depth is floored at 0 and includes the first delta, so deltas 0, -1, 1 give
        // depths 0, 0, 1 and the third state returns true.
        depth = qMax(0, depth + state.levelDelta);
        if (depth != 0)
            return true;
    }
    return false;
}

bool LineStateList::hasDeltaAboveOne() const
{
    for (const LineState &state : m_states)
        if (state.levelDelta > 1)
            return true;
    return false;
}

LineState LineStateList::takeNext()
{
    if (m_next < size())
        return m_states[size_t(m_next++)];
    m_overrun = true;
    return {};
}

void LineStateList::rewind()
{
    m_next = 0;
    m_overrun = false;
}

QByteArray LineStateList::serialize() const
{
    const quint32 byteCount = quint32(m_states.size() * 4);
    QByteArray bytes(qsizetype(4 + byteCount), Qt::Uninitialized);
    char *out = bytes.data();
    qToLittleEndian(byteCount, out);
    out += 4;
    for (const LineState &state : m_states) {
        qToLittleEndian(state.expanded, out);
        qToLittleEndian(state.levelDelta, out + 2);
        out += 4;
    }
    return bytes;
}

std::optional<LineStateList> LineStateList::deserialize(QByteArrayView bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const quint32 byteCount = qFromLittleEndian<quint32>(bytes.data());
    // A count larger than the bytes after the prefix fails, while bytes past the count are
    // ignored.
    if (byteCount % 4 != 0 || byteCount > quint64(bytes.size() - 4))
        return std::nullopt;
    LineStateList list;
    list.m_states.reserve(byteCount / 4);
    const char *in = bytes.data() + 4;
    for (quint32 i = 0; i < byteCount / 4; ++i, in += 4)
        list.append({quint16(qFromLittleEndian<quint16>(in) != 0), qFromLittleEndian<qint16>(in + 2)});
    return list;
}

} // namespace tovan
