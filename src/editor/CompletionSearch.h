#pragma once

#include "editor/TextPosition.h"

#include <QByteArrayView>
#include <optional>

namespace tovan {

class LineStore;

// Finds where words start with a prefix, for word completion. The search layer implements it with the regular
// expression "(^|[^a-zA-Z0-9_$])" followed by the prefix, the prefix escaped so that each of its characters
// matches literally, searched case-sensitively.
class CompletionSearch
{
public:
    virtual ~CompletionSearch() = default;

    // The end of the first match that starts at or after `from` (just after the prefix); none when there is no
    // further match.
    virtual std::optional<TextPosition> findPrefix(const LineStore &lines, QByteArrayView prefix,
                                                   TextPosition from) const = 0;
};

} // namespace tovan
