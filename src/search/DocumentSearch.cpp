/*
 * Walks a document's lines from a start position, handing each line to the matcher until one
 * reports a match; lines too complex for the pattern are noted and passed over. Only the starting
 * line is searched from the given column; the others are searched whole.
 */
#include "search/DocumentSearch.h"

#include "editor/LineStore.h"
#include "search/TextMatcher.h"

namespace tovan {

namespace {

// Notes what searching one line gave; true when it found the match, which ends the search.
bool record(RegexStatus status, int line, const RegexMatch &match, DocumentSearchResult &result)
{
    switch (status) {
    case RegexStatus::Found:
        result.match = DocumentMatch{line, match};
        return true;
    case RegexStatus::TooComplex:
        result.tooComplex = true;
        return false;
    case RegexStatus::NotFound:
        return false;
    }
    return false;
}

} // namespace

DocumentSearchResult DocumentSearch::forward(TextPosition from) const
{
    DocumentSearchResult result;
    RegexMatch match;
    for (int index = std::max(from.line, 0); index < m_lines.lineCount(); ++index) {
        const QByteArrayView text = m_lines.lineAt(index)->text();
        const qsizetype column = index == from.line ? std::max(from.character, 0) : 0;
        // A start column beyond the line end skips that line; column 6 on a 5-byte line goes on at
        // the next line.
        if (column > text.size())
            continue;
        if (record(m_matcher.search(text, column, match), index, match, result))
            return result;
    }
    return result;
}

DocumentSearchResult DocumentSearch::backward(TextPosition before) const
{
    DocumentSearchResult result;
    RegexMatch match;
    for (int index = std::min(before.line, m_lines.lineCount() - 1); index >= 0; --index) {
        const QByteArrayView text = m_lines.lineAt(index)->text();
        // Lines above the start are searched up to length + 1, so an empty match at their end
        // counts.
        const qsizetype column = index == before.line ? std::max(before.character, 0) : text.size() + 1;
        if (record(m_matcher.searchBackward(text, std::min(column, text.size() + 1), match), index, match, result))
            return result;
    }
    return result;
}

DocumentSearchResult DocumentSearch::backwardFromEnd() const
{
    const int last = m_lines.lineCount() - 1;
    return backward({last, m_lines.lineAt(last)->length() + 1});
}

} // namespace tovan
