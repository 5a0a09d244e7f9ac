/*
 * Stores each value as a kind tag plus a variant payload: integer-like kinds share qint64, Float,
 * Double and Date share double, and Empty, Missing and Null carry no data. The accessors read by
 * payload type, not kind, so integerPayload of a Double is 0 while that of a Boolean is 0 or 1.
 */
#include "ScriptValue.h"

namespace tovan {

ScriptValue::ScriptValue(bool value) : ScriptValue(Kind::Boolean, qint64(value ? 1 : 0)) {}
ScriptValue::ScriptValue(int value) : ScriptValue(Kind::Int32, qint64(value)) {}
ScriptValue::ScriptValue(double value) : ScriptValue(Kind::Double, value) {}
ScriptValue::ScriptValue(QString value) : ScriptValue(Kind::String, std::move(value)) {}
ScriptValue::ScriptValue(ScriptObjectPtr object) : ScriptValue(Kind::Object, std::move(object)) {}

ScriptValue ScriptValue::missing() { return ScriptValue(Kind::Missing, std::monostate{}); }
ScriptValue ScriptValue::null() { return ScriptValue(Kind::Null, std::monostate{}); }
ScriptValue ScriptValue::fromInt16(qint16 value) { return ScriptValue(Kind::Int16, qint64(value)); }
// Widened to double, keeping the float's own rounding.
ScriptValue ScriptValue::fromFloat(float value) { return ScriptValue(Kind::Float, double(value)); }
ScriptValue ScriptValue::fromCurrency(qint64 scaledByTenThousand) { return ScriptValue(Kind::Currency, scaledByTenThousand); }
ScriptValue ScriptValue::fromDate(double automationDate) { return ScriptValue(Kind::Date, automationDate); }
ScriptValue ScriptValue::fromError(qint32 code) { return ScriptValue(Kind::Error, qint64(code)); }
ScriptValue ScriptValue::fromByte(quint8 value) { return ScriptValue(Kind::Byte, qint64(value)); }

qint64 ScriptValue::integerPayload() const
{
    // get_if gives null for any other alternative, which becomes 0.
    const qint64 *value = std::get_if<qint64>(&m_payload);
    return value ? *value : 0;
}

double ScriptValue::floatPayload() const
{
    const double *value = std::get_if<double>(&m_payload);
    return value ? *value : 0.0;
}

QString ScriptValue::stringPayload() const
{
    const QString *value = std::get_if<QString>(&m_payload);
    return value ? *value : QString();
}

ScriptObjectPtr ScriptValue::object() const
{
    const ScriptObjectPtr *value = std::get_if<ScriptObjectPtr>(&m_payload);
    return value ? *value : nullptr;
}

std::optional<bool> ScriptValue::toBool() const
{
    switch (m_kind) {
    case Kind::Empty:
        return false;
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Currency:
    case Kind::Boolean:
    case Kind::Byte:
        return integerPayload() != 0;
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        return floatPayload() != 0.0;
    case Kind::String: {
        // Trimmed first: " TRUE " is true, " 2.5 " parses as a number and is true, "0" is false,
        // and "yes" has no conversion.
        const QString text = stringPayload().trimmed();
        if (text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        if (isNumber)
            return number != 0.0;
        return std::nullopt;
    }
    case Kind::Missing:
    case Kind::Null:
    case Kind::Error:
    case Kind::Object:
        return std::nullopt;
    }
    // Reached only for a kind value outside the enumeration.
    return std::nullopt;
}

bool operator==(const ScriptValue &a, const ScriptValue &b)
{
    // Kind and payload must both match: Int16 5 differs from Int32 5, objects compare by pointer,
    // not contents, and a Double NaN never equals itself.
    return a.m_kind == b.m_kind && a.m_payload == b.m_payload;
}

} // namespace tovan
