/*
 * Byte-level helpers for text handled as QByteArray, with no knowledge of encodings beyond UTF-8
 * continuation bytes. They replace NUL or other non-white-space control bytes in place and return
 * a count. They find the line-end format from the first break, drop exactly one final line break,
 * and append a line with leading or all spaces and tabs converted. tabSize must be above zero in
 * the tab helpers, since they divide by it.
 */
#include "TextConversions.h"

#include <cstring>

namespace tovan {

namespace TextConversions {

namespace {

// Control bytes other than the white-space ones (tab, LF, VT, FF, CR).
inline bool isInvalidControl(unsigned char c)
{
    // c is promoted to int, so for c below 14 the difference is negative and becomes a huge
    // unsigned value; one compare then covers 14 to 31. For example, 13 gives false, 31 gives 17
    // (true) and 32 gives 18 (false).
    return c < 9 || unsigned(c - 14) < 18u;
}

qsizetype replaceControls(QByteArray &text, char replacement)
{
    constexpr qsizetype kBlock = 64;
    char *const begin = text.data();
    const qsizetype size = text.size();
    qsizetype replaced = 0;
    qsizetype at = 0;
    // Blocks without a bad byte are the rule; testing a whole block at once lets the compiler vectorise it.
    for (; at + kBlock <= size; at += kBlock) {
        const auto *block = reinterpret_cast<const unsigned char *>(begin + at);
        bool any = false;
        for (qsizetype i = 0; i < kBlock; ++i)
            any |= isInvalidControl(block[i]);
        if (!any)
            continue;
        for (qsizetype i = 0; i < kBlock; ++i)
            if (isInvalidControl(block[i])) {
                begin[at + i] = replacement;
                ++replaced;
            }
    }
    // The tail of fewer than 64 bytes is checked byte by byte.
    for (; at < size; ++at)
        if (isInvalidControl(static_cast<unsigned char>(begin[at]))) {
            begin[at] = replacement;
            ++replaced;
        }
    return replaced;
}

qsizetype replaceNuls(QByteArray &text, char replacement)
{
    qsizetype replaced = 0;
    char *at = text.data();
    char *const end = at + text.size();
    while (at < end) {
        // memchr jumps straight to the next NUL, so long runs without one cost a single scan.
        char *nul = static_cast<char *>(std::memchr(at, 0, size_t(end - at)));
        if (!nul)
            break;
        *nul = replacement;
        ++replaced;
        at = nul + 1;
    }
    return replaced;
}

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

qsizetype replaceInvalidCharacters(QByteArray &text, bool checkAll, char replacement)
{
    // An empty array returns before data() is touched. checkAll picks all non-white-space controls
    // over NULs only.
    if (text.isEmpty())
        return 0;
    return checkAll ? replaceControls(text, replacement) : replaceNuls(text, replacement);
}

// Only the first LF and any CR before it decide. "a\r\nb" gives Windows, and "a\rb\n" gives
// Macintosh because the CR is not directly before the LF. Text with no break gets the platform
// format.
LineEndFormat detectLineEndFormat(QByteArrayView text)
{
    const char *begin = text.data();
    const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', size_t(text.size())));
    const qsizetype searchCr = lf ? lf - begin : text.size();
    const auto *cr = static_cast<const char *>(std::memchr(begin, '\r', size_t(searchCr)));
    if (cr)
        return cr + 1 == lf ? LineEndFormat::Windows : LineEndFormat::Macintosh;
    return lf ? LineEndFormat::Unix : kPlatformLineEndFormat;
}

bool endsWithLineBreak(QByteArrayView text)
{
    return !text.isEmpty() && isBreak(text.back());
}

QByteArrayView withoutFinalLineBreak(QByteArrayView text)
{
    if (!endsWithLineBreak(text))
        return text;
    // Pair the trailing run of breaks from its start, as splitting does: CR LF and LF CR are one break.
    qsizetype runStart = text.size();
    while (runStart > 0 && isBreak(text[runStart - 1]))
        --runStart;
    qsizetype lastBreak = runStart;
    // Each step takes two unequal break bytes as one break. "x\r\n" yields "x", while "x\n\n"
    // pairs nothing and yields "x\n".
    for (qsizetype at = runStart; at < text.size();) {
        lastBreak = at;
        at += at + 1 < text.size() && text[at + 1] != text[at] ? 2 : 1;
    }
    return text.first(lastBreak);
}

// A run of tabSize spaces starting on a tab stop becomes one tab. With tabSize 4, "    x" becomes
// "\tx", but " x" is copied as is. Without entireLine, copying stops converting at the first byte
// that is not blank, and the rest is appended unchanged.
void appendSpacesAsTabs(QByteArray &out, QByteArrayView line, int tabSize, bool entireLine)
{
    const qsizetype size = line.size();
    qsizetype at = 0;
    int column = 0;
    while (at < size) {
        const char c = line[at];
        if (!entireLine && c != ' ' && c != '\t')
            break;
        if (c == ' ' && column % tabSize == 0 && at + tabSize <= size
            && line.sliced(at, tabSize).count(' ') == tabSize) {
            out.append('\t');
            at += tabSize;
            column += tabSize;
            continue;
        }
        out.append(c);
        ++at;
        column = c == '\t' ? (column / tabSize + 1) * tabSize : column + 1;
    }
    out.append(line.sliced(at));
}

void appendTabsAsSpaces(QByteArray &out, QByteArrayView line, int tabSize, bool entireLine)
{
    const qsizetype size = line.size();
    qsizetype at = 0;
    int column = 0;
    for (; at < size; ++at) {
        const char c = line[at];
        if (c == '\t') {
            // A tab fills up to the next stop: at column 2 with tabSize 4 it appends 2 spaces; at
            // column 4 it appends 4.
            const int next = (column / tabSize + 1) * tabSize;
            out.append(next - column, ' ');
            column = next;
            continue;
        }
        if (!entireLine && c != ' ')
            break;
        out.append(c);
        // UTF-8 continuation bytes belong to the character before them.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++column;
    }
    out.append(line.sliced(at));
}

} // namespace TextConversions

} // namespace tovan
