#pragma once

#include "editor/CompletionSearch.h"
#include "search/TextMatcher.h"

#include <QByteArray>
#include <optional>

namespace tovan {

// Word completion's search: the prefix at the start of a word (after the line start or a byte that cannot be part
// of a Java name), matched literally and case-sensitively.
class WordPrefixSearch : public CompletionSearch
{
public:
    std::optional<TextPosition> findPrefix(const LineStore &lines, QByteArrayView prefix,
                                           TextPosition from) const override;

private:
    // One completion cycle asks for the same prefix many times; it is compiled once.
    mutable QByteArray m_prefix;
    mutable std::optional<TextMatcher> m_matcher;
};

} // namespace tovan
