#pragma once

#include <QByteArrayView>
#include <QString>
#include <limits>
#include <utility>
#include <vector>

namespace tovan {

// One line of bytes as the screen shows it: decoded as UTF-8, or as Latin-1 when the bytes are not valid UTF-8,
// with tabs expanded to the tab stops. Every character takes one column (the font is monospaced). Byte offsets are
// the store's character indexes; the view uses this to put the caret and the selection on whole characters
// without ever changing the bytes.
class DisplayLine
{
public:
    DisplayLine(QByteArrayView bytes, int tabWidth);

    // The decoded text; tabs are kept as they are (the painter places the text after each tab at its stop).
    const QString &text() const { return m_text; }
    bool isLatin1() const { return m_latin1; }
    int byteLength() const { return m_byteLength; }
    int characterCount() const { return int(m_characters.size()); }
    int columnCount() const { return m_columnCount; }

    // Byte offsets of the character boundaries around `byte`.
    int previousBoundary(int byte) const;   // 0 at the start
    int nextBoundary(int byte) const;       // byteLength() at the end

    // Display column of a byte offset (the column where the character starting there is drawn).
    int columnOf(int byte) const;
    // The character boundary nearest to a display column; a column inside a tab goes to the nearer side.
    int byteAtColumn(int column) const;

    // Word moves and selection: word characters are letters, digits and "_".
    int wordStartBefore(int byte) const;    // Ctrl+Left
    int wordStartAfter(int byte) const;     // Ctrl+Right
    // The word (or run of other characters) at `byte`, as byte offsets [first, second).
    std::pair<int, int> wordAround(int byte) const;

    // One drawable piece of the line: text with no tab in it, starting at a display column.
    struct Segment
    {
        int column;
        QStringView text;
    };
    // The pieces between tabs that overlap the columns [firstColumn, firstColumn + columnCount), taken from the
    // characters that start in the bytes [fromByte, toByte) (a coloured run of the line).
    std::vector<Segment> segments(int firstColumn, int columnCount, int fromByte = 0,
                                  int toByte = std::numeric_limits<int>::max()) const;

private:
    struct Character
    {
        int byte;       // offset of the first byte
        int textIndex;  // index in m_text
        int column;     // display column
    };

    int characterIndexAt(int byte) const;
    int characterClass(int index) const;

    QString m_text;
    std::vector<Character> m_characters;
    int m_byteLength = 0;
    int m_columnCount = 0;
    bool m_latin1 = false;
};

} // namespace tovan
