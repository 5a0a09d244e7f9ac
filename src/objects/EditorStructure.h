#pragma once

#include "editor/TextPosition.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tovan {

class LineStore;
struct GenericSyntax;

// The structure members of the Editor object as plain functions over a document's lines. Positions given and
// returned are in the script's units (ScriptText).

// One opener found by findNextDelimiters, with the position just after its closer when it received one.
struct DelimiterPair
{
    TextPosition open;
    std::optional<TextPosition> closeEnd;
};
// Scans from `start` for `open`/`close` pairs outside comments and coloured strings, until every opener found has
// a closer. A closer with no open entry is ignored. Nothing when the start line does not exist.
std::optional<std::vector<DelimiterPair>> findNextDelimiters(const LineStore &lines, const GenericSyntax &syntax,
                                                             const QString &open, const QString &close,
                                                             TextPosition start);

// One attribute of an HTML tag: its name and value with the positions just after each (the tag name has both at
// its first character, with an empty value).
struct HtmlTagPart
{
    QString name;
    TextPosition namePosition;
    QString value;
    TextPosition valuePosition;
};
// The tag that begins at `at`: the text from there to the first ">" must start with "<". Line breaks inside the
// tag, quoted values included, count for positions; an unclosed quote ends at the tag's end.
std::optional<std::vector<HtmlTagPart>> readHtmlTag(const LineStore &lines, TextPosition at);

// The next word from `start` on its line (and, with `multiLine`, the lines after): characters of `startSet` are
// skipped, the word ends before a character of `endSet` (its first character always belongs to it); words of
// white space only do not count. The word's span, or nothing.
std::optional<TextRange> nextWord(const LineStore &lines, TextPosition start, const QString &startSet,
                                  const QString &endSet, bool multiLine);

} // namespace tovan
