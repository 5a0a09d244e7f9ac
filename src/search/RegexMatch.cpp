/*
 * Reads captured text back out of a line from stored slot bounds, and builds replacement text by
 * substituting \0 to \9 with those captures.
 */
#include "search/RegexMatch.h"

namespace tovan {

QByteArrayView RegexMatch::captured(QByteArrayView line, int slot) const
{
    // An unset or out-of-range slot yields an empty view.
    if (!hasSlot(slot))
        return {};
    return line.sliced(start(slot), length(slot));
}

QByteArray RegexMatch::expandReplacement(QByteArrayView replacement, QByteArrayView line) const
{
    QByteArray result;
    result.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        // Only one digit is read, so \12 is slot 1 followed by a literal 2.
        if (c == '\\' && i + 1 < replacement.size() && replacement[i + 1] >= '0' && replacement[i + 1] <= '9') {
            result += captured(line, replacement[i + 1] - '0');
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace tovan
