/*
 * Three scans over a document's lines, each reading through a ScriptText made from the LineStore
 * so that positions go in and come out in the script's units. findNextDelimiters walks characters
 * with a ScanMode state machine that carries string and block-comment state across line ends, and
 * it keeps openers in a vector whose unclosed entries act as a stack. readHtmlTag first gathers
 * the tag's text into one string, joining lines with \r\n, and then parses the name and attributes
 * while mapping string indices back to lines and columns. nextWord finds one span, trying later
 * lines only when asked.
 */
#include "EditorStructure.h"

#include "editor/LineStore.h"
#include "editor/SyntaxScanner.h"
#include "objects/ScriptText.h"

#include <algorithm>

namespace tovan {

namespace {

// The scan state that outlives a line: a quoted string or block comment left open at a line's end
// stays open on the next line, while a line comment only ends the current line's scan.
enum class ScanMode { Normal, SingleQuoted, DoubleQuoted, Comment };

bool startsWithAt(QStringView text, qsizetype at, QStringView marker)
{
    // An empty marker never matches, so a syntax without line or block comments never enters or
    // leaves comment mode.
    return !marker.isEmpty() && text.sliced(at).startsWith(marker);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

std::optional<std::vector<DelimiterPair>> findNextDelimiters(const LineStore &lines, const GenericSyntax &syntax,
                                                             const QString &open, const QString &close,
                                                             TextPosition start)
{
    const ScriptText text(lines);
    if (!text.hasLine(start.line) || open.isEmpty() || close.isEmpty())
        return std::nullopt;
    const QString lineComment = QString::fromUtf8(syntax.lineComment);
    const QString commentStart = QString::fromUtf8(syntax.blockCommentStart);
    const QString commentEnd = QString::fromUtf8(syntax.blockCommentEnd);
    // Quotes and the first character of each marker are the only characters that can change the
    // scan. A line with none of them after its leading blanks can't hold a delimiter or change the
    // mode, so it is skipped whole. Empty markers add nothing here.
    const QString significant = QStringLiteral("'\"") + open.left(1) + close.left(1) + lineComment.left(1)
        + commentStart.left(1) + commentEnd.left(1);

    std::vector<DelimiterPair> pairs;
    int closers = 0;
    ScanMode mode = ScanMode::Normal;
    for (int lineIndex = start.line; lineIndex < text.lineCount(); ++lineIndex) {
        const QString line = text.lineText(lineIndex);
        qsizetype at = lineIndex == start.line ? std::clamp<qsizetype>(start.character, 0, line.size()) : 0;
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (std::none_of(line.begin() + at, line.end(), [&](QChar c) { return significant.contains(c); }))
            continue;
        while (at < line.size()) {
            const QChar c = line[at];
            if (mode == ScanMode::SingleQuoted || mode == ScanMode::DoubleQuoted) {
                const QChar quote = mode == ScanMode::SingleQuoted ? u'\'' : u'"';
                // A backslash before the same quote or before another backslash skips both
                // characters, so an escaped quote doesn't end the string.
                if (c == u'\\' && at + 1 < line.size() && (line[at + 1] == quote || line[at + 1] == u'\\'))
                    at += 2;
                else {
                    mode = c == quote ? ScanMode::Normal : mode;
                    ++at;
                }
            } else if (mode == ScanMode::Comment) {
                if (startsWithAt(line, at, commentEnd)) {
                    mode = ScanMode::Normal;
                    at += commentEnd.size();
                } else {
                    ++at;
                }
            } else if (startsWithAt(line, at, lineComment)) {
                break;
            } else if (startsWithAt(line, at, commentStart)) {
                mode = ScanMode::Comment;
                at += commentStart.size();
            } else if (c == u'\'' && syntax.singleQuotes) {
                mode = ScanMode::SingleQuoted;
                ++at;
            } else if (c == u'"' && syntax.doubleQuotes) {
                mode = ScanMode::DoubleQuoted;
                ++at;
            } else if (startsWithAt(line, at, open)) {
                pairs.push_back({{lineIndex, int(at)}, std::nullopt});
                at += open.size();
            } else if (startsWithAt(line, at, close)) {
                // The closer belongs to the innermost opener still open; with none open it closes nothing.
                auto innermost = std::find_if(pairs.rbegin(), pairs.rend(), [](const DelimiterPair &p) { return !p.closeEnd; });
                at += close.size();
                if (innermost != pairs.rend()) {
                    innermost->closeEnd = TextPosition{lineIndex, int(at)};
                    // closers counts matched openers, and the scan stops once every opener found
                    // is closed. For "f(a, (b)) x" from column 0, openers are found at 1 and 5.
                    // The first ")" closes the one at 5 with closeEnd 8, the second closes the one
                    // at 1 with closeEnd 9, and 2 == 2 returns.
                    if (++closers == int(pairs.size()))
                        return pairs;
                }
            } else {
                ++at;
            }
        }
    }
    // Running out of lines returns what was found: possibly nothing, or openers whose closeEnd
    // stays empty.
    return pairs;
}

std::optional<std::vector<HtmlTagPart>> readHtmlTag(const LineStore &lines, TextPosition at)
{
    const ScriptText text(lines);
    if (!text.hasLine(at.line))
        return std::nullopt;
    // The tag ends at the first ">" from the position, on its line or a later one.
    QString tag;
    for (int lineIndex = at.line; lineIndex < text.lineCount(); ++lineIndex) {
        const QString line = text.lineText(lineIndex);
        const qsizetype from = lineIndex == at.line ? std::clamp<qsizetype>(at.character, 0, line.size()) : 0;
        const qsizetype end = line.indexOf(u'>', from);
        tag += line.sliced(from, (end < 0 ? line.size() : end + 1) - from);
        if (end >= 0)
            break;
        // With no ">" up to the last line there is no tag. The text also stops at the first ">"
        // even inside a quoted value.
        if (lineIndex + 1 == text.lineCount())
            return std::nullopt;
        tag += QStringLiteral("\r\n");
    }
    if (!tag.startsWith(u'<'))
        return std::nullopt;

    // Where a character of the tag lies: line breaks move to the next line's start.
    int line = at.line;
    // lineStart is the tag index that maps to column 0 of the current line. On the first line it
    // is minus the start column, so with at.character 4 the name's first character (index 1) lands
    // at column 5.
    qsizetype lineStart = -std::max(at.character, 0);
    qsizetype pos = 1;
    const auto positionOf = [&](qsizetype index) { return TextPosition{line, int(index - lineStart)}; };
    // step is the only move that crosses a line break: it takes \r\n as one step and resets
    // lineStart to the next line's first index. readUntil uses ++pos, but each of its stop sets
    // includes white space, so it never passes a break.
    const auto step = [&] {
        if (tag[pos] == u'\r' && pos + 1 < tag.size() && tag[pos + 1] == u'\n') {
            pos += 2;
            ++line;
            lineStart = pos;
        } else {
            ++pos;
        }
    };
    const auto skipSpace = [&] {
        while (pos < tag.size() && tag[pos].isSpace())
            step();
    };
    const auto readUntil = [&](auto stops) {
        const qsizetype from = pos;
        while (pos < tag.size() && !stops(tag[pos]))
            ++pos;
        return tag.sliced(from, pos - from);
    };
    const auto nameStop = [](QChar c) { return c.isSpace() || c == u'>' || c == u'='; };

    std::vector<HtmlTagPart> parts;
    const TextPosition namePosition = positionOf(1);
    parts.push_back({readUntil([](QChar c) { return c.isSpace() || c == u'>'; }), namePosition, {}, namePosition});
    while (true) {
        skipSpace();
        if (pos >= tag.size() || tag[pos] == u'>')
            break;
        HtmlTagPart part;
        part.name = readUntil(nameStop);
        // Positions are taken after reading, so they point just past the name or value.
        part.namePosition = positionOf(pos);
        skipSpace();
        if (pos < tag.size() && tag[pos] == u'=') {
            ++pos;
            skipSpace();
            if (pos < tag.size() && (tag[pos] == u'"' || tag[pos] == u'\'')) {
                const QChar quote = tag[pos++];
                while (pos < tag.size() && tag[pos] != quote) {
                    // Inside quotes, a backslash before the quote or before another backslash is
                    // dropped and the next character kept. step lets the value span lines, keeping
                    // their \r\n.
                    if (tag[pos] == u'\\' && pos + 1 < tag.size() && (tag[pos + 1] == quote || tag[pos + 1] == u'\\'))
                        ++pos;
                    const qsizetype from = pos;
                    step();
                    part.value += tag.sliced(from, pos - from);
                }
                if (pos < tag.size())
                    ++pos; // the closing quote
            } else {
                part.value = readUntil([](QChar c) { return c.isSpace() || c == u'>'; });
            }
        }
        part.valuePosition = positionOf(pos);
        parts.push_back(part);
    }
    return parts;
}

std::optional<TextRange> nextWord(const LineStore &lines, TextPosition start, const QString &startSet,
                                  const QString &endSet, bool multiLine)
{
    const ScriptText text(lines);
    for (int lineIndex = std::max(start.line, 0); lineIndex < text.lineCount(); ++lineIndex) {
        const QString line = text.lineText(lineIndex);
        qsizetype at = lineIndex == start.line ? std::max(start.character, 0) : 0;
        if (at < line.size()) {
            while (at < line.size() && startSet.contains(line[at]))
                ++at;
            // The word's first character is taken whatever it is, and the span grows until an
            // endSet character. With the line "  foo.bar", startSet " " and endSet ".", starting
            // from column 0: at becomes 2 and end stops at 5.
            qsizetype end = std::min(at + 1, line.size());
            while (end < line.size() && !endSet.contains(line[end]))
                ++end;
            const QStringView word = QStringView(line).sliced(std::min(at, line.size()), end - std::min(at, line.size()));
            // Skipping to the line's end leaves an empty slice, and a span of white space only is
            // refused too. In both cases the next line is tried only with multiLine.
            if (!word.trimmed().isEmpty())
                return TextRange{{lineIndex, int(at)}, {lineIndex, int(end)}};
        }
        if (!multiLine)
            break;
    }
    return std::nullopt;
}

} // namespace tovan
