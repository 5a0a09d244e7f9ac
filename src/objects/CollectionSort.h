#pragma once

#include "objects/ScriptFunction.h"
#include "platform/ScriptValue.h"

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace tovan {

// The order `sort` puts two elements in: a script's comparison function, or without one the built-in order.
// Negative means the first sorts before the second.
class ElementComparison
{
public:
    // `compareFunction` as the script passed it: missing, empty or not an object selects the built-in order.
    explicit ElementComparison(const ScriptValue &compareFunction);

    ScriptResult<int> compare(const ScriptValue &first, const ScriptValue &second) const;

    // The built-in order: numbers by value, texts without regard to case, associations by their keys' text without
    // regard to case; each of these groups before the next, and all other values equal and last. A total order,
    // so a sort by it is well defined for any mix of values.
    static int defaultOrder(const ScriptValue &first, const ScriptValue &second);

private:
    ScriptFunction m_callable;
    bool m_usesFunction = false;
};

// The default text of a value: its text conversion, or empty text when it has none.
QString defaultText(const ScriptValue &value);

// A stable merge sort of `values` by `comparison`, run over a copy so the collection it came from is never half
// sorted: `changed` is asked after every script comparison, and when the collection changed meanwhile (by the
// comparison function or another thread) the sort ends with `changedMessage`. On success, the new order as indexes
// into `values`.
ScriptResult<std::vector<qsizetype>> sortedOrder(const std::vector<ScriptValue> &values,
                                                 const ElementComparison &comparison,
                                                 const std::function<bool()> &changed, const QString &changedMessage);

} // namespace tovan
