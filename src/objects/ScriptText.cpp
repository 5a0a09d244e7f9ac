/*
 * Maps between script positions, which count UTF-16 units of each line as LineUnits decodes it,
 * and the line store's byte positions. span builds byte ranges from script coordinates, copy turns
 * a byte range back into text joined by CR LF, and encodeFor encodes text to match a line's bytes.
 */
#include "ScriptText.h"

#include "editor/LineEncoding.h"
#include "editor/LineStore.h"

#include <algorithm>

namespace tovan {

int ScriptText::lineCount() const
{
    return m_lines.lineCount();
}

std::optional<int> ScriptText::lineLength(int line) const
{
    const LineRecord *record = m_lines.lineAt(line);
    if (!record)
        return std::nullopt;
    return LineUnits(record->text()).unitCount();
}

QString ScriptText::lineText(int line) const
{
    const LineRecord *record = m_lines.lineAt(line);
    return record ? LineUnits(record->text()).text() : QString();
}

TextPosition ScriptText::toBytes(TextPosition position) const
{
    // Dereferences lineAt without a check, so the line must exist; span checks this with hasLine
    // before calling it.
    return {position.line, LineUnits(m_lines.lineAt(position.line)->text()).byteOfUnit(position.character)};
}

TextPosition ScriptText::toUnits(TextPosition position) const
{
    const LineRecord *record = m_lines.lineAt(position.line);
    // A position on a missing line becomes character 0.
    return {position.line, record ? LineUnits(record->text()).unitOfByte(position.character) : 0};
}

std::optional<TextRange> ScriptText::span(int fromLine, int fromChar, std::optional<int> toLine,
                                          std::optional<int> toChar) const
{
    const int endLine = toLine.value_or(fromLine);
    if (!hasLine(fromLine) || !hasLine(endLine) || endLine < fromLine)
        return std::nullopt;
    const TextPosition start = toBytes({fromLine, fromChar});
    const TextPosition end = toChar ? toBytes({endLine, *toChar}) : TextPosition{endLine, m_lines.lineAt(endLine)->length()};
    if (end < start)
        return std::nullopt;
    return TextRange{start, end};
}

QString ScriptText::copy(const TextRange &bytes) const
{
    QString text;
    for (int line = bytes.start.line; line <= bytes.end.line; ++line) {
        const QByteArrayView whole = m_lines.lineAt(line)->text();
        const int from = line == bytes.start.line ? bytes.start.character : 0;
        const int to = line == bytes.end.line ? bytes.end.character : int(whole.size());
        const LineUnits units(whole);
        const int firstUnit = units.unitOfByte(from);
        // For Latin-1 or ASCII lines one byte is one unit, so the bytes are sliced directly; any
        // other line is decoded whole and the byte bounds are converted to units first.
        text += units.isLatin1() || units.isAscii() ? QString::fromLatin1(whole.sliced(from, to - from))
                                                        : units.text().mid(firstUnit, units.unitOfByte(to) - firstUnit);
        if (line < bytes.end.line)
            text += QStringLiteral("\r\n");
    }
    return text;
}

QByteArray ScriptText::encodeFor(int line, const QString &text) const
{
    const LineRecord *record = m_lines.lineAt(line);
    // A line that does not exist has no encoding to follow, so the text goes through
    // scriptTextToUtf8 instead.
    return record ? LineUnits(record->text()).encode(text) : scriptTextToUtf8(text);
}

} // namespace tovan
