/*
 * Maps a line's bytes to characters, UTF-16 text and display columns for drawing and caret
 * movement. The constructor walks the bytes once, recording for each character its byte offset,
 * its index into the converted text and its starting column. Every query then searches or scans
 * that table. Word movement and selection treat the line as runs of space, word and other
 * characters.
 */
#include "DisplayLine.h"

#include "editor/LineEncoding.h"

#include <algorithm>

namespace tovan {

namespace {

enum CharacterClass { Space, Word, Other };

} // namespace

DisplayLine::DisplayLine(QByteArrayView bytes, int tabWidth)
    : m_byteLength(int(bytes.size()))
{
    tabWidth = std::max(tabWidth, 1);
    const LineUnits units(bytes);
    m_text = units.text();
    m_latin1 = units.isLatin1();
    const bool utf8 = !m_latin1 && !isAsciiText(bytes);

    m_characters.reserve(size_t(m_text.size()));
    int byte = 0;
    int textIndex = 0;
    int column = 0;
    while (byte < m_byteLength) {
        m_characters.push_back({byte, textIndex, column});
        // Only text that is neither Latin-1 nor ASCII is stepped by UTF-8 sequence length;
        // otherwise each byte is one character.
        const int length = utf8 ? utf8SequenceLength(static_cast<unsigned char>(bytes[byte])) : 1;
        // A tab jumps to the next multiple of tabWidth: with width 4, a tab at column 5 ends at 8.
        column = bytes[byte] == '\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
        textIndex += unitsOfSequence(length);
        byte += length;
    }
    m_columnCount = column;
}

int DisplayLine::characterIndexAt(int byte) const
{
    const auto after = std::upper_bound(m_characters.begin(), m_characters.end(), byte,
                                        [](int value, const Character &c) { return value < c.byte; });
    // The last character starting at or before `byte`, so a byte inside a multi-byte character
    // maps to that character. The result is -1 for a negative byte or an empty line.
    return int(after - m_characters.begin()) - 1;
}

int DisplayLine::previousBoundary(int byte) const
{
    if (byte <= 0)
        return 0;
    if (byte > m_byteLength)
        return m_byteLength;
    // The start of the character holding the byte just before.
    return m_characters[size_t(characterIndexAt(byte - 1))].byte;
}

int DisplayLine::nextBoundary(int byte) const
{
    if (byte < 0)
        return 0;
    const int index = characterIndexAt(byte) + 1;
    // The start of the following character, or the line's end after the last one.
    return index < characterCount() ? m_characters[size_t(index)].byte : m_byteLength;
}

int DisplayLine::columnOf(int byte) const
{
    if (byte >= m_byteLength)
        return m_columnCount;
    if (byte <= 0)
        return 0;
    return m_characters[size_t(characterIndexAt(byte))].column;
}

int DisplayLine::byteAtColumn(int column) const
{
    if (column <= 0 || m_characters.empty())
        return 0;
    if (column >= m_columnCount)
        return m_byteLength;
    const auto after = std::upper_bound(m_characters.begin(), m_characters.end(), column,
                                        [](int value, const Character &c) { return value < c.column; });
    const Character &containing = *(after - 1);
    if (containing.column == column)
        return containing.byte;
    const int endColumn = after == m_characters.end() ? m_columnCount : after->column;
    const int endByte = after == m_characters.end() ? m_byteLength : after->byte;
    // A column inside a tab goes to the nearer edge, ties to the start: for a tab spanning 4 to 8,
    // column 6 gives the tab and column 7 the next character.
    return column - containing.column <= endColumn - column ? containing.byte : endByte;
}

int DisplayLine::characterClass(int index) const
{
    const QChar c = m_text.at(m_characters[size_t(index)].textIndex);
    if (c.isSpace())
        return Space;
    // The first unit of a surrogate pair counts as a word character.
    return c.isLetterOrNumber() || c == u'_' || c.isHighSurrogate() ? Word : Other;
}

int DisplayLine::wordStartAfter(int byte) const
{
    int index = std::max(characterIndexAt(byte), 0);
    if (byte >= m_byteLength)
        return m_byteLength;
    const int startClass = characterClass(index);
    // From inside a word or other run, the rest of the run is skipped first; spaces after it are
    // then skipped too.
    if (startClass != Space)
        while (index < characterCount() && characterClass(index) == startClass)
            ++index;
    while (index < characterCount() && characterClass(index) == Space)
        ++index;
    return index < characterCount() ? m_characters[size_t(index)].byte : m_byteLength;
}

int DisplayLine::wordStartBefore(int byte) const
{
    if (byte <= 0)
        return 0;
    int index = characterIndexAt(std::min(byte, m_byteLength) - 1);
    // Moving back, spaces are skipped first, then the run before them to its first character.
    while (index > 0 && characterClass(index) == Space)
        --index;
    const int runClass = characterClass(index);
    while (index > 0 && characterClass(index - 1) == runClass)
        --index;
    return m_characters[size_t(index)].byte;
}

std::pair<int, int> DisplayLine::wordAround(int byte) const
{
    if (m_characters.empty())
        return {0, 0};
    // A byte at or past the end is read as the last character.
    int first = characterIndexAt(std::min(byte, m_byteLength - 1));
    // At the end of a word the word before the caret is meant.
    if (byte > 0 && (byte >= m_byteLength || characterClass(first) != Word)
        && characterClass(characterIndexAt(byte - 1)) == Word)
        first = characterIndexAt(byte - 1);
    const int runClass = characterClass(first);
    int last = first;
    while (first > 0 && characterClass(first - 1) == runClass)
        --first;
    while (last + 1 < characterCount() && characterClass(last + 1) == runClass)
        ++last;
    const int end = last + 1 < characterCount() ? m_characters[size_t(last + 1)].byte : m_byteLength;
    return {m_characters[size_t(first)].byte, end};
}

std::vector<DisplayLine::Segment> DisplayLine::segments(int firstColumn, int columnCount, int fromByte,
                                                       int toByte) const
{
    std::vector<Segment> result;
    const int endColumn = firstColumn + columnCount;
    // Start at the last character that begins at or before the first column shown, or at the range's start.
    auto it = std::upper_bound(m_characters.begin(), m_characters.end(), firstColumn,
                               [](int value, const Character &c) { return value < c.column; });
    if (it != m_characters.begin())
        --it;
    // The start never precedes fromByte.
    it = std::max(it, std::lower_bound(m_characters.begin(), m_characters.end(), fromByte,
                                       [](const Character &c, int value) { return c.byte < value; }));
    const auto shown = [&](auto at) { return at != m_characters.end() && at->column < endColumn && at->byte < toByte; };
    while (shown(it)) {
        // Tabs draw no text; each segment is a run of non-tab characters starting within the shown
        // columns and before toByte.
        if (m_text.at(it->textIndex) == u'\t') {
            ++it;
            continue;
        }
        const Character &start = *it;
        while (shown(it) && m_text.at(it->textIndex) != u'\t')
            ++it;
        // The run's text ends where the next character's text starts, or at the text's end.
        const int endIndex = it == m_characters.end() ? int(m_text.size()) : it->textIndex;
        result.push_back({start.column, QStringView(m_text).mid(start.textIndex, endIndex - start.textIndex)});
    }
    return result;
}

} // namespace tovan
