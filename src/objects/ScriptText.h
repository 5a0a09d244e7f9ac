#pragma once

#include "editor/TextPosition.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tovan {

class LineStore;

// A document's lines as scripts see them: character indexes and lengths in UTF-16 units of each line as the
// display decodes it (LineUnits), lines joined by CR LF. Converts script positions to the store's byte positions
// and back; a negative index is the line's start, one past its end its end.
class ScriptText
{
public:
    explicit ScriptText(const LineStore &lines) : m_lines(lines) {}

    int lineCount() const;
    bool hasLine(int line) const { return line >= 0 && line < lineCount(); }
    // The line's length in units; nothing when the line does not exist.
    std::optional<int> lineLength(int line) const;
    QString lineText(int line) const;

    // `position` must name an existing line.
    TextPosition toBytes(TextPosition position) const;
    TextPosition toUnits(TextPosition position) const;
    TextRange toUnits(const TextRange &range) const { return {toUnits(range.start), toUnits(range.end)}; }

    // The byte span from (fromLine, fromChar) to (toLine, toChar); a missing end line is the start line, a missing
    // end character the end of the end line. Nothing when a line does not exist or the end lies before the start.
    std::optional<TextRange> span(int fromLine, int fromChar, std::optional<int> toLine,
                                  std::optional<int> toChar) const;
    std::optional<TextRange> span(const TextRange &units) const
    {
        return span(units.start.line, units.start.character, units.end.line, units.end.character);
    }
    // The text of a byte span, lines joined by CR LF.
    QString copy(const TextRange &bytes) const;
    // The bytes that `text` takes when written at the start of `line` (see LineUnits::encode).
    QByteArray encodeFor(int line, const QString &text) const;

private:
    const LineStore &m_lines;
};

} // namespace tovan
