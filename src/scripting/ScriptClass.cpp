/*
 * Implements the argument conversions that script object members share, and the case-insensitive
 * member table of a script class. ScriptArguments reads 1-based positions from a borrowed span,
 * converts them to integers or text, records a conversion failure as an object error and writes
 * trace lines only when it was given a sink. ScriptClass puts the `type` member first, then
 * indexes every member by its lowercased name, so find() returns the index that member() expects.
 */
#include "ScriptClass.h"

#include "platform/OutputSink.h"

#include <cmath>

namespace tovan {

namespace {

// The status code engines pass for an omitted optional argument.
constexpr qint64 ParameterNotFound = qint32(0x80020004);

// A single static missing value, so at() can return a reference even for positions beyond the
// span.
const ScriptValue &missingValue()
{
    static const ScriptValue missing = ScriptValue::missing();
    return missing;
}

} // namespace

ScriptArguments::ScriptArguments(std::span<const ScriptValue> values, const QString &callName, OutputSink *trace)
    : m_values(values), m_callName(callName), m_trace(trace)
{
}

const ScriptValue &ScriptArguments::at(int position) const
{
    // Position 0, negative positions and positions past the last value all give the missing value;
    // with two values, at(2) is values[1] and at(3) is missing.
    return position >= 1 && std::size_t(position) <= m_values.size() ? m_values[std::size_t(position - 1)]
                                                                      : missingValue();
}

bool ScriptArguments::isMissing(int position) const
{
    const ScriptValue &value = at(position);
    // An Error value counts as missing only with the omitted-argument code; any other error goes
    // on to conversion, where toInt and toText reject it.
    return value.isEmpty() || value.isMissing()
        || (value.kind() == ScriptValue::Kind::Error && value.integerPayload() == ParameterNotFound);
}

std::optional<int> ScriptArguments::toInt(const ScriptValue &value)
{
    using Kind = ScriptValue::Kind;
    auto fromDouble = [](double number) -> std::optional<int> {
        // Rounds half to even, as the automation conversion does.
        const double rounded = std::nearbyint(number);
        // The range is checked after rounding: 2147483647.4 rounds to 2147483647 and passes,
        // 2147483647.6 rounds to 2147483648 and fails. NaN and infinities fail the finite check.
        if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0)
            return std::nullopt;
        return int(rounded);
    };
    switch (value.kind()) {
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Byte:
        return int(value.integerPayload());
    case Kind::Boolean:
        // Any nonzero payload is true and converts to -1, not 1.
        return value.integerPayload() ? -1 : 0;
    case Kind::Currency:
        // Currency payloads are scaled by 10000: a payload of 25000 is 2.5, which rounds to 2.
        return fromDouble(double(value.integerPayload()) / 10000.0);
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        return fromDouble(value.floatPayload());
    case Kind::String: {
        bool ok = false;
        // Whitespace around the text is ignored and the text is parsed as a number, so " 3.7 "
        // gives 4; text that is not a number fails.
        const double number = value.stringPayload().trimmed().toDouble(&ok);
        return ok ? fromDouble(number) : std::nullopt;
    }
    case Kind::Empty:
        // Only direct callers of toInt reach this case: the required and optional readers treat
        // Empty as missing before they convert.
        return 0;
    default:
        return std::nullopt;
    }
}

std::optional<QString> ScriptArguments::toText(const ScriptValue &value)
{
    using Kind = ScriptValue::Kind;
    switch (value.kind()) {
    case Kind::String:
        return value.stringPayload();
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Byte:
        return QString::number(value.integerPayload());
    case Kind::Boolean:
        return value.integerPayload() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        return QString::number(value.floatPayload(), 'g', 15);
    case Kind::Currency:
        // Currency gets more significant digits (19) than the 15 used for floating kinds.
        return QString::number(double(value.integerPayload()) / 10000.0, 'g', 19);
    case Kind::Empty:
        return QString();
    default:
        return std::nullopt;
    }
}

QString ScriptArguments::invalid(int position) const
{
    return QStringLiteral("Invalid parameter ") + QString::number(position) + QStringLiteral(" in call to ")
        + m_callName;
}

void ScriptArguments::fail(QString message)
{
    // Each failure replaces the error recorded before it.
    m_error = ScriptError{ScriptError::ObjectErrorCode, std::move(message)};
}

void ScriptArguments::trace(const QString &text) const
{
    if (m_trace)
        m_trace->output(QStringLiteral("Trace: ") + text + QStringLiteral("\r\n"), OutputKind::Text);
}

std::optional<int> ScriptArguments::requiredInt(int position)
{
    // A missing argument gets the invalid-parameter message and a present but unconvertible one
    // gets the conversion message, so the two cases read differently.
    if (isMissing(position)) {
        fail(invalid(position));
        return std::nullopt;
    }
    const std::optional<int> value = toInt(at(position));
    if (!value) {
        fail(QStringLiteral("Cannot comvert parameter ") + QString::number(position) + QStringLiteral(" in call to ")
             + m_callName + QStringLiteral(" to an integer"));
        return std::nullopt;
    }
    if (m_trace) // the line is only built while tracing: conversions are on every call's path
        trace(m_callName + QStringLiteral(" parameter ") + QString::number(position) + QStringLiteral(" = ")
              + QString::number(*value));
    return value;
}

int ScriptArguments::optionalInt(int position, int fallback) const
{
    // Optional readers never record an error: an unconvertible value falls back just as a missing
    // one does.
    return isMissing(position) ? fallback : toInt(at(position)).value_or(fallback);
}

bool ScriptArguments::optionalBool(int position, bool fallback) const
{
    return isMissing(position) ? fallback : at(position).toBool().value_or(fallback);
}

std::optional<QString> ScriptArguments::requiredString(int position)
{
    if (isMissing(position)) {
        fail(invalid(position));
        return std::nullopt;
    }
    std::optional<QString> value = toText(at(position));
    if (!value)
        fail(QStringLiteral("Cannot comvert parameter ") + QString::number(position) + QStringLiteral(" in call to ")
             + m_callName + QStringLiteral(" to a string"));
    // A failed conversion returns toText's nullopt unchanged, with the error already recorded.
    return value;
}

QString ScriptArguments::optionalString(int position, const QString &fallback, bool traced) const
{
    const QString value = isMissing(position) ? fallback : toText(at(position)).value_or(fallback);
    // Optional strings are traced only when their parameter declaration asks for it; the value is
    // shown in quotes.
    if (traced && m_trace)
        trace(m_callName + QStringLiteral(" parameter ") + QString::number(position) + QStringLiteral(" = \"") + value
              + QStringLiteral("\""));
    return value;
}

ScriptClass::ScriptClass(std::vector<ScriptMember> members) : ScriptClass(std::move(members), Options()) {}

ScriptClass::ScriptClass(std::vector<ScriptMember> members, Options options) : m_options(options)
{
    // `type` sits at index 0, so the given members move up by one index.
    ScriptMember type = readOnly<ScriptObject>(QStringLiteral("type"), &ScriptObject::typeName);
    m_members.reserve(members.size() + 1);
    m_members.push_back(std::move(type));
    for (ScriptMember &member : members)
        m_members.push_back(std::move(member));
    // A later member whose lowercased name matches an earlier one replaces it in the hash, so
    // find() returns the later index.
    for (int index = 0; index < int(m_members.size()); ++index)
        m_byFoldedName.insert(m_members[std::size_t(index)].name.toLower(), index);
}

std::optional<int> ScriptClass::find(QStringView name) const
{
    // The name is folded the same way, so "GetEditor" and "geteditor" find the same index.
    const auto found = m_byFoldedName.constFind(name.toString().toLower());
    if (found == m_byFoldedName.cend())
        return std::nullopt;
    return found.value();
}

} // namespace tovan
