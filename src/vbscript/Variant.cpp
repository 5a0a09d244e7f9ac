#include "vbscript/Variant.h"

#include "vbscript/Errors.h"

#include <QDate>

#include <cmath>

namespace tovan::vbs {

// Numbers without a message give an empty QString, so callers must handle empty text.
QString errorText(int number)
{
    switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 14: return QStringLiteral("Out of string space");
    case 28: return QStringLiteral("Out of stack space");
    case 35: return QStringLiteral("Sub or Function not defined");
    case 91: return QStringLiteral("Object variable not set");
    case 92: return QStringLiteral("For loop not initialized");
    case 94: return QStringLiteral("Invalid use of Null");
    case 424: return QStringLiteral("Object required");
    case 429: return QStringLiteral("ActiveX component can't create object");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 450: return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case 451: return QStringLiteral("Object not a collection");
    case 500: return QStringLiteral("Variable is undefined");
    case 501: return QStringLiteral("Illegal assignment");
    case 1002: return QStringLiteral("Syntax error");
    case 1003: return QStringLiteral("Expected ':'");
    case 1005: return QStringLiteral("Expected '('");
    case 1006: return QStringLiteral("Expected ')'");
    case 1010: return QStringLiteral("Expected identifier");
    case 1011: return QStringLiteral("Expected '='");
    case 1012: return QStringLiteral("Expected 'If'");
    case 1013: return QStringLiteral("Expected 'To'");
    case 1014: return QStringLiteral("Expected 'End'");
    case 1015: return QStringLiteral("Expected 'Function'");
    case 1016: return QStringLiteral("Expected 'Sub'");
    case 1017: return QStringLiteral("Expected 'Then'");
    case 1018: return QStringLiteral("Expected 'Wend'");
    case 1019: return QStringLiteral("Expected 'Loop'");
    case 1020: return QStringLiteral("Expected 'Next'");
    case 1021: return QStringLiteral("Expected 'Case'");
    case 1022: return QStringLiteral("Expected 'Select'");
    case 1023: return QStringLiteral("Expected expression");
    case 1024: return QStringLiteral("Expected statement");
    case 1025: return QStringLiteral("Expected end of statement");
    case 1026: return QStringLiteral("Expected integer constant");
    case 1027: return QStringLiteral("Expected 'While' or 'Until'");
    case 1029: return QStringLiteral("Expected 'With'");
    case 1031: return QStringLiteral("Invalid number");
    case 1032: return QStringLiteral("Invalid character");
    case 1033: return QStringLiteral("Unterminated string constant");
    case 1037: return QStringLiteral("Invalid use of 'Me' keyword");
    case 1039: return QStringLiteral("Invalid 'exit' statement");
    case 1040: return QStringLiteral("Invalid 'for' loop control variable");
    case 1041: return QStringLiteral("Name redefined");
    case 1044: return QStringLiteral("Cannot use parentheses when calling a Sub");
    case 1045: return QStringLiteral("Expected literal constant");
    case 1046: return QStringLiteral("Expected 'In'");
    case 1047: return QStringLiteral("Expected 'Class'");
    case 1049: return QStringLiteral("Expected Let or Set or Get in property declaration");
    case 1050: return QStringLiteral("Expected 'Property'");
    case 1052: return QStringLiteral("Cannot have multiple default property/method in a Class");
    case 1053: return QStringLiteral("Class initialize or terminate do not have arguments");
    case 1054: return QStringLiteral("Property set or let must have at least one argument");
    case 1055: return QStringLiteral("Unexpected 'Next'");
    case 1057: return QStringLiteral("'Default' specification must also specify 'Public'");
    case 1058: return QStringLiteral("'Default' specification can only be on Property Get");
    default: return QString();
    }
}

Variant Variant::array(std::shared_ptr<VbArray> array)
{
    return Variant(VarType::Array, std::move(array));
}

// The member to construct is chosen by this variant's own m_type. That type must already equal
// other's, and the slot must hold no live string or object.
void Variant::copyReference(const Variant &other)
{
    if (m_type == VarType::String)
        new (&m_text) QString(other.m_text);
    else
        new (&m_object) ScriptObjectPtr(other.m_object);
}

// Picks the member the same way as copyReference. other keeps a moved-from member that its own
// destructor still destroys.
void Variant::moveReference(Variant &other) noexcept
{
    if (m_type == VarType::String)
        new (&m_text) QString(std::move(other.m_text));
    else
        new (&m_object) ScriptObjectPtr(std::move(other.m_object));
}

// After this the variant is a valid Empty with a zero payload, so releasing it again, or
// destroying it, touches no member.
void Variant::releaseReference() noexcept
{
    if (m_type == VarType::String)
        m_text.~QString();
    else
        m_object.~ScriptObjectPtr();
    m_type = VarType::Empty;
    m_counted = false;
    m_int = 0;
}

void Variant::assignReference(Variant &&other) noexcept
{
    // The old value is released only once the new one is in place: releasing an object can run script code
    // (Class_Terminate) that reads this variable.
    Variant old(std::move(*this));
    // Releases only if the moved-from state still holds a live member, so moveReference below
    // constructs into an empty slot.
    if (holdsReference())
        releaseReference();
    // Type and flag are set first because holdsReference and moveReference pick the member from
    // this->m_type.
    m_type = other.m_type;
    m_counted = other.m_counted;
    if (holdsReference())
        moveReference(other);
    else
        m_int = other.m_int;
}

// A function-local static, built on first use, so the returned reference stays valid for any
// caller.
const QString &Variant::emptyText()
{
    static const QString empty;
    return empty;
}

const ScriptObjectPtr &Variant::noObject()
{
    static const ScriptObjectPtr none;
    return none;
}

// Arrays keep their VbArray in m_object, so a static cast is enough. Every other type gives null.
VbArray *Variant::arrayPayload() const
{
    return m_type == VarType::Array ? static_cast<VbArray *>(m_object.get()) : nullptr;
}

std::shared_ptr<VbArray> Variant::sharedArray() const
{
    return m_type == VarType::Array ? std::static_pointer_cast<VbArray>(m_object) : nullptr;
}

bool Variant::isNumeric() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
    case VarType::Boolean:
    case VarType::Byte:
        return true;
    default:
        return false;
    }
}

// Currency holds the amount times 10,000 in m_int: 12345 reads as 1.2345. Strings are tried as
// numbers before dates, so "1/1/1900" gives 2.0.
double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty:
        return 0.0;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Error:
        return double(m_int);
    case VarType::Currency:
        return double(m_int) / 10000.0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return m_double;
    case VarType::String: {
        double value = 0;
        if (parseNumber(m_text, value))
            return value;
        if (parseDate(m_text, value))
            return value;
        raise(err::TypeMismatch);
    }
    case VarType::Null:
        raise(err::InvalidNull);
    case VarType::Object:
        // A variable set to Nothing reports object-not-set; a real object is a type mismatch.
        raise(m_object ? err::TypeMismatch : err::ObjectNotSet);
    case VarType::Array:
        raise(err::TypeMismatch);
    }
    // Reached only for an m_type outside the enumerators handled above.
    raise(err::TypeMismatch);
}

// Integral values inside [low, high] pass through unchanged. All other values are rounded half to
// even, so 2.5 gives 2 and 3.5 gives 4.
qint64 Variant::toInteger(qint64 low, qint64 high) const
{
    if (isIntegral() && m_int >= low && m_int <= high)
        return m_int;
    const double value = toDouble();
    const double rounded = std::nearbyint(value); // the default rounding mode rounds halves to even
    // Written as a negated range test so that NaN also fails and raises overflow.
    if (!(rounded >= double(low) && rounded <= double(high)))
        raise(err::Overflow);
    return qint64(rounded);
}

bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Empty:
        return false;
    case VarType::String: {
        const QString trimmed = m_text.trimmed();
        if (trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        return toDouble() != 0.0;
    }
    default:
        // Currency is tested on its scaled integer, so any amount other than zero is true. A
        // Double NaN compares unequal to 0 and is true.
        if (isIntegral() || m_type == VarType::Currency)
            return m_int != 0;
        return toDouble() != 0.0;
    }
}

// Stricter than displayText: Null, objects and arrays raise instead of giving readable text, and
// every other type uses displayText.
QString Variant::toString() const
{
    switch (m_type) {
    case VarType::String:
        return m_text;
    case VarType::Null:
        raise(err::InvalidNull);
    case VarType::Object:
        if (!m_object)
            raise(err::ObjectNotSet);
        raise(err::TypeMismatch);
    case VarType::Array:
        raise(err::TypeMismatch);
    default:
        return displayText();
    }
}

QString Variant::displayText() const
{
    switch (m_type) {
    case VarType::Empty:
        return QString();
    case VarType::Null:
        return QStringLiteral("Null");
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Error:
        return QString::number(m_int);
    case VarType::Boolean:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Single:
        // Single keeps 7 significant digits, so a float widened to double does not show spurious
        // trailing digits.
        return formatDouble(m_double, 7);
    case VarType::Double:
        return formatDouble(m_double);
    case VarType::Currency:
        return formatDouble(double(m_int) / 10000.0);
    case VarType::Date:
        return formatDate(m_double);
    case VarType::String:
        return m_text;
    case VarType::Object:
        return m_object ? m_object->typeName() : QStringLiteral("Nothing");
    case VarType::Array:
        return QStringLiteral("Variant()");
    }
    return QString();
}

// The value is scaled by 10,000 and rounded half to even, so 1.23456 becomes 12346. Currency
// values are returned as stored.
qint64 Variant::toCurrency() const
{
    if (m_type == VarType::Currency)
        return m_int;
    const double scaled = std::nearbyint(toDouble() * 10000.0);
    // The bound lies just below the qint64 limit, and the negated test also sends NaN to overflow.
    if (!(std::fabs(scaled) < 9.2233720368547e18))
        raise(err::Overflow);
    return qint64(scaled);
}

double Variant::toDate() const
{
    if (m_type == VarType::String) {
        double value = 0;
        if (parseDate(m_text, value) || parseNumber(m_text, value))
            return value;
        raise(err::TypeMismatch);
    }
    return toDouble();
}

// Only arrays are deep-copied, element by element through clone, so nested arrays are copied too.
// Object variants still share one object.
Variant Variant::copied() const
{
    if (m_type != VarType::Array)
        return *this;
    return array(arrayPayload()->clone());
}

ScriptValue Variant::toScriptValue() const
{
    switch (m_type) {
    case VarType::Empty: return ScriptValue();
    case VarType::Null: return ScriptValue::null();
    case VarType::Integer: return ScriptValue::fromInt16(qint16(m_int));
    case VarType::Long: return ScriptValue(int(m_int));
    case VarType::Single: return ScriptValue::fromFloat(float(m_double));
    case VarType::Double: return ScriptValue(m_double);
    case VarType::Currency: return ScriptValue::fromCurrency(m_int);
    case VarType::Date: return ScriptValue::fromDate(m_double);
    case VarType::String: return ScriptValue(m_text);
    case VarType::Object: return ScriptValue(m_object);
    case VarType::Error: return ScriptValue::fromError(qint32(m_int));
    case VarType::Boolean: return ScriptValue(m_int != 0);
    case VarType::Byte: return ScriptValue::fromByte(quint8(m_int));
    // Arrays travel as their VbArray object; fromScriptValue recovers them by a dynamic cast, so
    // an array keeps its type across the round trip.
    case VarType::Array: return ScriptValue(m_object);
    }
    return ScriptValue();
}

Variant Variant::fromScriptValue(const ScriptValue &value)
{
    using Kind = ScriptValue::Kind;
    switch (value.kind()) {
    case Kind::Empty: return Variant();
    // A Missing argument becomes an Error variant carrying this code.
    case Kind::Missing: return error(0x80020004);
    case Kind::Null: return null();
    case Kind::Int16: return integer(value.integerPayload(), VarType::Integer);
    case Kind::Int32: return integer(value.integerPayload(), VarType::Long);
    case Kind::Float: return number(value.floatPayload(), VarType::Single);
    case Kind::Double: return number(value.floatPayload());
    case Kind::Currency: return currency(value.integerPayload());
    case Kind::Date: return date(value.floatPayload());
    case Kind::Error: return error(qint32(value.integerPayload()));
    case Kind::Boolean: return boolean(value.integerPayload() != 0);
    case Kind::Byte: return integer(value.integerPayload(), VarType::Byte);
    case Kind::String: return string(value.stringPayload());
    case Kind::Object:
        if (auto array = std::dynamic_pointer_cast<VbArray>(value.object()))
            return Variant::array(std::move(array));
        return object(value.object());
    }
    return Variant();
}

namespace {
// Multiplies (bound + 1) over all dimensions: bounds {2, 3} give 3 × 4 = 12. A bound of -1 makes
// an empty dimension, and no dimensions give 0.
std::size_t elementCount(const std::vector<qint32> &upperBounds)
{
    std::size_t count = upperBounds.empty() ? 0 : 1;
    for (qint32 bound : upperBounds) {
        if (bound < -1)
            raise(err::SubscriptOutOfRange);
        count *= std::size_t(bound + 1);
        // Checked after each factor, so a product past the limit raises out-of-memory before any
        // storage is allocated.
        if (count > maxArrayElements)
            raise(err::OutOfMemory);
    }
    return count;
}
} // namespace

VbArray::VbArray(std::vector<qint32> upperBounds) : m_upper(std::move(upperBounds))
{
    m_elements.resize(elementCount(m_upper));
}

std::shared_ptr<VbArray> VbArray::clone() const
{
    auto copy = std::make_shared<VbArray>(m_upper);
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        copy->m_elements[i] = m_elements[i].copied();
    return copy;
}

// Lower bounds are always 0. The offset puts the first index fastest: with bounds {2, 3}, indexes
// {1, 2} give 1 + 2 × 3 = 7. A wrong index count or an index out of range gives null.
Variant *VbArray::at(const std::vector<qint32> &indexes)
{
    if (indexes.size() != m_upper.size())
        return nullptr;
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (indexes[i] < 0 || indexes[i] > m_upper[i])
            return nullptr;
        offset += std::size_t(indexes[i]) * stride;
        stride *= std::size_t(m_upper[i] + 1);
    }
    return &m_elements[offset];
}

// With preserve, the dimension count must match and only the last bound may change. Because the
// last index varies slowest, resizing the flat vector keeps every surviving element at its
// position: {2, 3} to {2, 5} grows 12 elements to 18, and the first 12 are unchanged.
bool VbArray::redim(std::vector<qint32> upperBounds, bool preserve)
{
    if (preserve) {
        if (upperBounds.size() != m_upper.size())
            return false;
        for (std::size_t i = 0; i + 1 < upperBounds.size(); ++i) {
            if (upperBounds[i] != m_upper[i])
                return false;
        }
    }
    // elementCount raises before anything is changed, so a failed ReDim leaves the array as it
    // was.
    const std::size_t count = elementCount(upperBounds);
    if (!preserve)
        m_elements.clear();
    m_elements.resize(count);
    m_upper = std::move(upperBounds);
    return true;
}

// Zero, including -0.0, prints as "0". Otherwise Qt's shortest 'g' form is rewritten with an
// upper-case E and at least two exponent digits, so 1e+20 becomes "1E+20".
QString formatDouble(double value, int significantDigits)
{
    if (value == 0.0)
        return QStringLiteral("0");
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', significantDigits);
    // Qt writes "1e+20" and "1.5e-07": the language writes "1E+20", "1.5E-07".
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    const QChar sign = exponent.front();
    QString digits = exponent.mid(1);
    // Leading zeros beyond two digits are dropped, so "e-007" becomes "E-07", while "e+100" keeps
    // all three digits.
    while (digits.size() > 2 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() < 2)
        digits.prepend(u'0');
    return mantissa + u'E' + sign + digits;
}

bool parseNumber(const QString &input, double &value)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    if (text.size() > 2 && text[0] == u'&' && (text[1] == u'H' || text[1] == u'h' || text[1] == u'O' || text[1] == u'o')) {
        bool ok = false;
        const int base = (text[1] == u'H' || text[1] == u'h') ? 16 : 8;
        const qint64 number = text.mid(2).toLongLong(&ok, base);
        if (!ok)
            return false;
        // Hex and octal texts of up to 32 bits are signed 32-bit values, as the literals are.
        value = number <= 0xFFFFFFFFLL && number > 0x7FFFFFFFLL ? double(qint32(quint32(number))) : double(number);
        return true;
    }
    for (QChar c : text) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return false;
    }
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

namespace {
constexpr qint64 julianOfEpoch = 2415019; // 30 December 1899
}

// The day is added as an offset from the 1st, so day 0 is the last day of the previous month and
// day 32 spills into the next. Month 13 of 2020 becomes January 2021.
double dateFromParts(int year, int month, int day)
{
    // Months and days outside their ranges roll over, as DateSerial does.
    year += (month - 1) / 12;
    month = (month - 1) % 12;
    // C++ division truncates toward zero, so month 0 leaves the year unchanged with a remainder of
    // -1; this fix-up turns it into December of the year before.
    if (month < 0) {
        month += 12;
        --year;
    }
    const QDate first(year, month + 1, 1);
    // QDate has no year 0 and limited ranges, so such years raise invalid-call.
    if (!first.isValid())
        raise(err::InvalidCall);
    return double(first.toJulianDay() - julianOfEpoch + day - 1);
}

// 64-bit sums keep large inputs from overflowing int. For example, 6:00:00 gives 21600 / 86400 =
// 0.25.
double timeFromParts(int hour, int minute, int second)
{
    return double(qint64(hour) * 3600 + qint64(minute) * 60 + second) / 86400.0;
}

// Splits off whole days with floor and rounds the fraction to the nearest second. 2.75 gives 1
// January 1900 at 18:00:00. For negative dates the fraction is flipped so the time counts away
// from zero.
DateParts datePartsOf(double automationDate)
{
    double days = std::floor(automationDate);
    double fraction = automationDate - days;
    // Negative dates count the time of day away from zero.
    if (automationDate < 0 && fraction != 0) {
        fraction = 1.0 - fraction;
    }
    qint64 seconds = qint64(std::llround(fraction * 86400.0));
    // Rounding can reach a full day, for example a fraction just under 1; that carries into the
    // next day rather than showing 24:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    const QDate date = QDate::fromJulianDay(qint64(days) + julianOfEpoch);
    // QDate numbers Monday 1 to Sunday 7; % 7 + 1 turns this into Sunday 1 through Saturday 7.
    return DateParts{date.year(), date.month(), date.day(), int(seconds / 3600), int(seconds / 60 % 60),
                     int(seconds % 60), date.dayOfWeek() % 7 + 1};
}

// The date is shown when the whole-day part is not zero or when there is no time, so 0 gives
// "12/30/1899" and 0.25 gives only "6:00:00 AM". Hours use a 12-hour clock: hour 0 shows as 12 AM
// and hour 13 as 1 PM.
QString formatDate(double automationDate)
{
    const DateParts p = datePartsOf(automationDate);
    const bool hasTime = p.hour || p.minute || p.second;
    const bool hasDate = std::floor(automationDate) != 0.0;
    QString text;
    if (hasDate || !hasTime)
        text = QStringLiteral("%1/%2/%3").arg(p.month).arg(p.day).arg(p.year);
    if (hasTime) {
        if (!text.isEmpty())
            text += u' ';
        const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        text += QStringLiteral("%1:%2:%3 %4")
                    .arg(hour12)
                    .arg(p.minute, 2, 10, QLatin1Char('0'))
                    .arg(p.second, 2, 10, QLatin1Char('0'))
                    .arg(p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    return text;
}

bool parseDate(const QString &input, double &automationDate)
{
    // m/d/yyyy, yyyy-mm-dd, optionally followed by h:mm[:ss] [AM|PM]; or a time alone.
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    qsizetype pos = 0;
    // Reads at most 5 digits, so a long digit run cannot overflow toInt. The remaining digits then
    // fail the separator checks.
    auto number = [&](int &out) {
        qsizetype start = pos;
        while (pos < text.size() && text[pos].isDigit() && pos - start < 5)
            ++pos;
        if (pos == start)
            return false;
        out = text.mid(start, pos - start).toInt();
        return true;
    };
    double day = 0.0;
    bool haveDate = false;
    int a = 0, b = 0, c = 0;
    const qsizetype save = pos;
    // The same separator must appear twice. If the first number is not followed by '/' or '-', the
    // position is reset and the whole text is tried as a time.
    if (number(a) && pos < text.size() && (text[pos] == u'/' || text[pos] == u'-')) {
        const QChar separator = text[pos++];
        if (!number(b) || pos >= text.size() || text[pos] != separator)
            return false;
        ++pos;
        if (!number(c))
            return false;
        int year = 0, month = 0, dayOfMonth = 0;
        // A first number above 31 with '-' reads as year-month-day ("2020-03-04"); otherwise
        // month/day/year ("03-04-2020" is also 4 March).
        if (separator == u'-' && a > 31) {
            year = a, month = b, dayOfMonth = c;
        } else {
            month = a, dayOfMonth = b, year = c;
        }
        // Two-digit years below 30 land in the 2000s and the rest in the 1900s: "1/2/29" is 2029
        // and "1/2/30" is 1930.
        if (year < 100)
            year += year < 30 ? 2000 : 1900;
        // Validated before dateFromParts, so text never rolls over: "2/30/2020" is rejected rather
        // than becoming March.
        if (!QDate(year, month, dayOfMonth).isValid())
            return false;
        day = dateFromParts(year, month, dayOfMonth);
        haveDate = true;
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
    } else {
        pos = save;
    }
    double time = 0.0;
    bool haveTime = false;
    // Any text left after the date must be a time. A date followed by anything else is rejected.
    if (pos < text.size()) {
        int hour = 0, minute = 0, second = 0;
        if (!number(hour) || pos >= text.size() || text[pos] != u':')
            return false;
        ++pos;
        if (!number(minute))
            return false;
        if (pos < text.size() && text[pos] == u':') {
            ++pos;
            if (!number(second))
                return false;
        }
        const QString rest = text.mid(pos).trimmed();
        // "1:05 PM" becomes 13:05 and "12:30 AM" becomes 0:30. An hour of 12 or more with PM is
        // kept, so "13:00 PM" stays 13:00.
        if (rest.compare(u"PM", Qt::CaseInsensitive) == 0 && hour < 12)
            hour += 12;
        else if (rest.compare(u"AM", Qt::CaseInsensitive) == 0 && hour == 12)
            hour = 0;
        else if (!rest.isEmpty() && rest.compare(u"AM", Qt::CaseInsensitive) != 0 && rest.compare(u"PM", Qt::CaseInsensitive) != 0)
            return false;
        // The range is checked after the AM/PM adjustment, so "24:00" and "12:60" are rejected.
        if (hour > 23 || minute > 59 || second > 59)
            return false;
        time = timeFromParts(hour, minute, second);
        haveTime = true;
    }
    if (!haveDate && !haveTime)
        return false;
    // A time alone gives only the fraction, for example "6:00" gives 0.25.
    automationDate = day + time;
    return true;
}

} // namespace tovan::vbs
