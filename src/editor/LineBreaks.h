#pragma once

#include <QByteArrayView>
#include <cstring>

namespace tovan {

// Calls `onLine(QByteArrayView line)` for every line of `text`. Lines end at CR, LF, CR LF or LF CR; text with
// n breaks has n + 1 lines, the last one empty when the text ends with a break. Returns the number of breaks.
// Both separators are searched with memchr, so that a long text is split at memory speed.
template <typename OnLine>
int forEachLine(QByteArrayView text, OnLine &&onLine)
{
    const char *pos = text.data();
    const char *const end = pos + text.size();
    auto find = [end](const char *from, char byte) {
        const void *hit = from < end ? std::memchr(from, byte, size_t(end - from)) : nullptr;
        return hit ? static_cast<const char *>(hit) : end;
    };
    const char *nextLf = find(pos, '\n');
    const char *nextCr = find(pos, '\r');
    int breaks = 0;
    for (;;) {
        const char *lineEnd = nextLf < nextCr ? nextLf : nextCr;
        onLine(QByteArrayView(pos, lineEnd - pos));
        if (lineEnd == end)
            return breaks;
        ++breaks;
        pos = lineEnd + 1;
        if (pos < end && (*pos == '\r' || *pos == '\n') && *pos != *lineEnd)
            ++pos;   // CR LF and LF CR are one break
        if (nextLf < pos)
            nextLf = find(pos, '\n');
        if (nextCr < pos)
            nextCr = find(pos, '\r');
    }
}

} // namespace tovan
