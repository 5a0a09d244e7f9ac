#include "search/LiteralFinder.h"

#include "search/ByteSet.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tovan {

LiteralFinder::LiteralFinder(QByteArray needle, bool foldCase)
    : m_needle(std::move(needle)), m_foldCase(foldCase)
{
}

bool LiteralFinder::equalsAt(const char *at) const
{
    if (!m_foldCase)
        return std::memcmp(at, m_needle.constData(), size_t(m_needle.size())) == 0;
    for (qsizetype i = 0; i < m_needle.size(); ++i)
        if (foldAscii(uint8_t(at[i])) != uint8_t(m_needle[i]))
            return false;
    return true;
}

qsizetype LiteralFinder::find(QByteArrayView text, qsizetype from) const
{
    const qsizetype n = m_needle.size();
    const qsizetype length = text.size();
    if (from < 0)
        from = 0;
    if (n == 0)
        return from <= length ? from : -1;
    if (from > length - n)
        return -1;
    const char *data = text.data();
    if (!m_foldCase && n == 1) {
        const void *hit = std::memchr(data + from, m_needle[0], size_t(length - from));
        return hit ? static_cast<const char *>(hit) - data : -1;
    }

    // A letter of a caseless needle matches both cases: or-ing 0x20 into the text byte maps exactly the two
    // case variants of a lower-case letter onto it.
    const uint8_t first = uint8_t(m_needle[0]);
    const uint8_t last = uint8_t(m_needle[n - 1]);
    const uint8_t firstMask = m_foldCase && isAsciiLetter(first) ? 0x20 : 0;
    const uint8_t lastMask = m_foldCase && isAsciiLetter(last) ? 0x20 : 0;
    qsizetype i = from;
#ifdef __SSE2__
    // Candidates are columns where both the first and the last byte of the needle fit; sixteen at a time. The
    // block that would cross the end of the line is moved back to end there, and its columns already seen are
    // masked out, so that short lines need no byte-by-byte tail.
    const __m128i firstBytes = _mm_set1_epi8(char(first));
    const __m128i lastBytes = _mm_set1_epi8(char(last));
    const __m128i firstFold = _mm_set1_epi8(char(firstMask));
    const __m128i lastFold = _mm_set1_epi8(char(lastMask));
    const qsizetype lastBlock = length - n + 1 - 16; // the last column where a whole block still fits
    if (lastBlock >= from) {
        for (;;) {
            const qsizetype block = std::min(i, lastBlock);
            const __m128i head =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + block)), firstFold);
            const __m128i tail =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + block + n - 1)), lastFold);
            unsigned bits = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(head, firstBytes), _mm_cmpeq_epi8(tail, lastBytes))));
            bits &= ~0u << (i - block); // columns before i were checked by the previous block
            while (bits) {
                const qsizetype at = block + __builtin_ctz(bits);
                if (equalsAt(data + at))
                    return at;
                bits &= bits - 1;
            }
            if (block == lastBlock)
                return -1;
            i += 16;
        }
    }
#endif
    for (; i <= length - n; ++i)
        if ((uint8_t(data[i]) | firstMask) == first && (uint8_t(data[i + n - 1]) | lastMask) == last
            && equalsAt(data + i))
            return i;
    return -1;
}

} // namespace tovan
