#pragma once

#include <array>
#include <cstdint>

namespace tovan {

// A set of byte values: the character classes of compiled patterns and the filters that pick start positions.
class ByteSet
{
public:
    static ByteSet all()
    {
        ByteSet set;
        set.m_words.fill(~uint64_t(0));
        return set;
    }

    void insert(uint8_t byte) { m_words[byte >> 6] |= uint64_t(1) << (byte & 63); }
    void insertRange(int first, int last)
    {
        for (int byte = first; byte <= last; ++byte)
            insert(uint8_t(byte));
    }
    bool contains(uint8_t byte) const { return (m_words[byte >> 6] >> (byte & 63)) & 1; }

    ByteSet complement() const
    {
        ByteSet set;
        for (int i = 0; i < 4; ++i)
            set.m_words[i] = ~m_words[i];
        return set;
    }

    ByteSet &operator|=(const ByteSet &other)
    {
        for (int i = 0; i < 4; ++i)
            m_words[i] |= other.m_words[i];
        return *this;
    }

    bool operator==(const ByteSet &) const = default;

private:
    std::array<uint64_t, 4> m_words{};
};

// Case folding works on ASCII letters only: folding other bytes would break UTF-8 sequences.
constexpr uint8_t foldAscii(uint8_t byte)
{
    return byte >= 'A' && byte <= 'Z' ? uint8_t(byte + ('a' - 'A')) : byte;
}

constexpr bool isAsciiLetter(uint8_t byte)
{
    return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
}

// The bytes of a word for whole-word matching: ASCII letters and digits, and every byte of a non-ASCII
// character, so that a word with accented letters is not split.
constexpr bool isWordByte(uint8_t byte)
{
    return isAsciiLetter(byte) || (byte >= '0' && byte <= '9') || byte >= 0x80;
}

} // namespace tovan
