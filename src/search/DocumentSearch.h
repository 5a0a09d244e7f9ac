#pragma once

#include "editor/TextPosition.h"
#include "search/RegexMatch.h"

#include <optional>

namespace tovan {

class LineStore;
class TextMatcher;

// A match in a document: its line and where it lies in that line, with the sub-matches of a regular expression.
struct DocumentMatch
{
    int line = 0;
    RegexMatch columns;

    TextRange range() const
    {
        return {{line, int(columns.start())}, {line, int(columns.end())}};
    }
};

struct DocumentSearchResult
{
    std::optional<DocumentMatch> match;
    // Some line was too complex for the pattern and was passed over; report it when nothing was found.
    bool tooComplex = false;
};

// Searches the lines of a document one at a time (matches never span lines) by absolute line index, so text in
// folded lines is found too. Neither direction wraps around.
class DocumentSearch
{
public:
    DocumentSearch(const LineStore &lines, const TextMatcher &matcher) : m_lines(lines), m_matcher(matcher) {}

    // The first match starting at or after `from`; a column past the line end goes on with the next line.
    DocumentSearchResult forward(TextPosition from) const;
    // The last match starting before `before`; a column past the line end (length + 1) allows an empty match at
    // the end of that line.
    DocumentSearchResult backward(TextPosition before) const;
    // From the end of the last line, an empty match there included.
    DocumentSearchResult backwardFromEnd() const;

private:
    const LineStore &m_lines;
    const TextMatcher &m_matcher;
};

} // namespace tovan
