/*
 * Finds the first place at or after `from` where `prefix` starts a word, and returns the position
 * just after the prefix.
 */
#include "search/WordPrefixSearch.h"

#include "search/DocumentSearch.h"

namespace tovan {

std::optional<TextPosition> WordPrefixSearch::findPrefix(const LineStore &lines, QByteArrayView prefix,
                                                         TextPosition from) const
{
    // The compiled matcher is reused while the prefix is unchanged; a failed compile leaves it
    // empty, so the next call tries again.
    if (!m_matcher || m_prefix != prefix) {
        // The leading group takes the line start or one byte that cannot be in a name, so the
        // match's end falls right after the prefix.
        const QByteArray pattern = "(^|[^a-zA-Z0-9_$])" + escapedPattern(prefix);
        m_matcher = TextMatcher::compile(pattern, {.caseSensitive = true, .regularExpression = true}).matcher;
        m_prefix = prefix.toByteArray();
    }
    if (!m_matcher)
        return std::nullopt;
    const DocumentSearchResult result = DocumentSearch(lines, *m_matcher).forward(from);
    if (!result.match)
        return std::nullopt;
    return result.match->range().end;
}

} // namespace tovan
