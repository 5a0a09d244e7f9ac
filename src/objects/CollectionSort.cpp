/*
 * Decides the order of two script values and sorts a vector of them. ElementComparison either
 * calls the script's comparison function and reduces its answer to an integer, or falls back to
 * defaultOrder, which ranks values by group (numbers, texts, associations, others) and then within
 * the group. sortedOrder runs a bottom-up merge sort over a vector of indexes and asks the
 * comparison about each pair. After each comparison it checks the caller's `changed` callback, so
 * a failed comparison or a concurrent change ends the sort before any order is returned.
 */
#include "CollectionSort.h"

#include "objects/Association.h"
#include "scripting/ScriptClass.h"

#include <cmath>
#include <numeric>

namespace tovan {

namespace {

// Every sort failure is reported as an object error carrying the given message.
ScriptError sortError(const char *message)
{
    return ScriptError{ScriptError::ObjectErrorCode, QString::fromLatin1(message)};
}

// Dates and currency count as numbers, so they sort by value alongside integers and doubles.
bool isNumber(const ScriptValue &value)
{
    using Kind = ScriptValue::Kind;
    switch (value.kind()) {
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Byte:
    case Kind::Float:
    case Kind::Double:
    case Kind::Currency:
    case Kind::Date:
        return true;
    default:
        return false;
    }
}

// Float, double and date values read the float payload, and every other kind reads the integer
// payload. Currency is an integer scaled by 10000, so a payload of 12345 yields 1.2345.
double numberOf(const ScriptValue &value)
{
    using Kind = ScriptValue::Kind;
    switch (value.kind()) {
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        return value.floatPayload();
    case Kind::Currency:
        return double(value.integerPayload()) / 10000.0;
    default:
        return double(value.integerPayload());
    }
}

// The groups of the built-in order, in the order they sort.
enum class Group { Number, Text, Association, Other };

// The dynamic_cast yields null for any object that is not an association, so such values fall into
// Other.
Group groupOf(const ScriptValue &value)
{
    if (isNumber(value))
        return Group::Number;
    if (value.kind() == ScriptValue::Kind::String)
        return Group::Text;
    if (dynamic_cast<const CXAssociation *>(value.object().get()))
        return Group::Association;
    return Group::Other;
}

// Returns -1, 0 or 1 with no conversion of the difference to int. For example, sign(-0.5) is -1
// and sign(3.0) is 1.
int sign(double number)
{
    return (number > 0) - (number < 0);
}

} // namespace

QString defaultText(const ScriptValue &value)
{
    return ScriptArguments::toText(value).value_or(QString());
}

ElementComparison::ElementComparison(const ScriptValue &compareFunction)
    : m_callable(compareFunction), m_usesFunction(compareFunction.isObject())
{
}

int ElementComparison::defaultOrder(const ScriptValue &first, const ScriptValue &second)
{
    const Group firstGroup = groupOf(first);
    const Group secondGroup = groupOf(second);
    // Groups compare by their enum order, so any number sorts before any text: 5 against "a" gives
    // -1.
    if (firstGroup != secondGroup)
        return firstGroup < secondGroup ? -1 : 1;
    switch (firstGroup) {
    case Group::Number: {
        const double a = numberOf(first);
        const double b = numberOf(second);
        // NaN sorts after every number, so the order stays total.
        if (std::isnan(a) || std::isnan(b))
            return int(std::isnan(a)) - int(std::isnan(b));
        // Comparing 3 and 7 gives sign(-4) = -1, so 3 sorts first.
        return sign(a - b);
    }
    case Group::Text:
        // "apple" and "APPLE" compare equal, so the stable sort keeps them in their original
        // order.
        return QString::compare(first.stringPayload(), second.stringPayload(), Qt::CaseInsensitive);
    case Group::Association: {
        const auto *a = static_cast<const CXAssociation *>(first.object().get());
        const auto *b = static_cast<const CXAssociation *>(second.object().get());
        // A key with no text conversion compares as empty text, which puts it before any key that
        // has text.
        return QString::compare(defaultText(a->key()), defaultText(b->key()), Qt::CaseInsensitive);
    }
    case Group::Other:
        break;
    }
    // Values in Other all compare equal, so the stable sort leaves them in their original relative
    // order at the end.
    return 0;
}

ScriptResult<int> ElementComparison::compare(const ScriptValue &first, const ScriptValue &second) const
{
    // Without a function the built-in order is used, and no script runs.
    if (!m_usesFunction)
        return defaultOrder(first, second);
    const ScriptValue arguments[] = {first, second};
    // An object that is not a function is never called. It produces no result, so it ends in the
    // failed-call error below.
    const std::optional<ScriptValue> result =
        m_callable.isFunction() ? m_callable.call(arguments) : std::optional<ScriptValue>();
    if (!result)
        return sortError("Call to sort comparsion function failed");
    if (result->isEmpty())
        return sortError("No value retruned by compare function");
    // A fractional result such as 0.25 or -0.5 from `a - b` still orders the pair: only its sign counts.
    if (isNumber(*result) && !std::isnan(numberOf(*result)))
        return sign(numberOf(*result));
    // A result that is not a number, such as a text, goes through integer conversion. If that
    // conversion fails, the sort stops.
    const std::optional<int> order = ScriptArguments::toInt(*result);
    if (!order)
        return sortError("Value retruned by compare function cannot be converted to an integer");
    return *order;
}

ScriptResult<std::vector<qsizetype>> sortedOrder(const std::vector<ScriptValue> &values,
                                                 const ElementComparison &comparison,
                                                 const std::function<bool()> &changed, const QString &changedMessage)
{
    // With 5 values the passes run as follows. Width 1 merges [0,1], [2,3] and [4]. Width 2 merges
    // [0..3] and leaves [4]. Width 4 merges [0..3] with [4]. Width 8 is not below the count, so
    // the loop stops.
    const qsizetype count = qsizetype(values.size());
    std::vector<qsizetype> order(std::size_t(count), 0);
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::vector<qsizetype> merged;
    merged.reserve(order.size());
    // Bottom-up: runs of width 1, 2, 4, ... merged pairwise; a tie takes the left run's element, which keeps the
    // order of equal elements. No recursion, and any answers a comparison function gives stay within bounds.
    for (qsizetype width = 1; width < count; width *= 2) {
        merged.clear();
        for (qsizetype low = 0; low < count; low += 2 * width) {
            const qsizetype middle = std::min(low + width, count);
            const qsizetype high = std::min(low + 2 * width, count);
            qsizetype left = low;
            qsizetype right = middle;
            while (left < middle && right < high) {
                const ScriptResult<int> result =
                    comparison.compare(values[std::size_t(order[std::size_t(left)])],
                                       values[std::size_t(order[std::size_t(right)])]);
                if (result.isError())
                    return result.error();
                // The check runs after every comparison, so a function that changes its own
                // collection stops the sort at that very pair.
                if (changed())
                    return ScriptError{ScriptError::ObjectErrorCode, changedMessage};
                // Only a positive answer takes the right element first. Zero or a negative answer
                // takes the left one.
                merged.push_back(result.value() > 0 ? order[std::size_t(right++)] : order[std::size_t(left++)]);
            }
            // Once one run is used up, the rest of the other run is already in order and is copied
            // as it is. At most one of these two inserts adds anything.
            merged.insert(merged.end(), order.begin() + left, order.begin() + middle);
            merged.insert(merged.end(), order.begin() + right, order.begin() + high);
        }
        // The merged indexes become the order for the next, wider pass. The old vector is cleared
        // at the start of that pass and reused.
        order.swap(merged);
    }
    return order;
}

} // namespace tovan
