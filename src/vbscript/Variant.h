#pragma once

#include "platform/ScriptValue.h"

#include <QString>

#include <memory>
#include <new>
#include <vector>

namespace tovan::vbs {

// The subtypes a variant can hold, numbered as `VarType` reports them.
enum class VarType : quint16 {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Byte = 17,
    Array = 8204, // an array of variants
};

class VbArray;

// A script value. Numbers live in the payload (integers and currency scaled by 10,000 as integers, the rest as
// doubles); strings, objects and arrays in their own members. An object variant without an object is Nothing.
// GCC cannot follow which union member the type selects and warns of reads that the type test rules out.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
class Variant
{
public:
    Variant() noexcept : m_int(0) {}
    Variant(const Variant &other) : m_type(other.m_type), m_counted(other.m_counted)
    {
        if (holdsReference())
            copyReference(other);
        else
            m_int = other.m_int;
    }
    [[gnu::always_inline]] Variant(Variant &&other) noexcept : m_type(other.m_type), m_counted(other.m_counted)
    {
        if (holdsReference())
            moveReference(other);
        else
            m_int = other.m_int;
    }
    // Inlined everywhere: a temporary number must cost no call to drop.
    [[gnu::always_inline]] ~Variant()
    {
        if (holdsReference())
            releaseReference();
    }
    Variant &operator=(const Variant &other)
    {
        if (!(m_counted | other.m_counted)) {
            m_type = other.m_type;
            m_int = other.m_int;
        } else if (this != &other) {
            assignReference(Variant(other));
        }
        return *this;
    }
    [[gnu::always_inline]] Variant &operator=(Variant &&other) noexcept
    {
        if (!(m_counted | other.m_counted)) {
            m_type = other.m_type;
            m_int = other.m_int;
        } else if (this != &other) {
            assignReference(std::move(other));
        }
        return *this;
    }

    static Variant null() { return Variant(VarType::Null); }
    static Variant integer(qint64 value, VarType type = VarType::Long) { Variant v(type); v.m_int = value; return v; }
    static Variant boolean(bool value) { Variant v(VarType::Boolean); v.m_int = value ? -1 : 0; return v; }
    static Variant number(double value, VarType type = VarType::Double) { Variant v(type); v.m_double = value; return v; }
    static Variant currency(qint64 scaled) { return integer(scaled, VarType::Currency); }
    static Variant date(double automationDate) { return number(automationDate, VarType::Date); }
    static Variant error(qint32 code) { return integer(code, VarType::Error); }
    static Variant string(QString text) { Variant v; v.m_type = VarType::String; v.m_counted = true; new (&v.m_text) QString(std::move(text)); return v; }
    static Variant object(ScriptObjectPtr object) { return Variant(VarType::Object, std::move(object)); }
    static Variant nothing() { return Variant(VarType::Object, nullptr); }
    static Variant array(std::shared_ptr<VbArray> array);

    VarType type() const { return m_type; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isObject() const { return m_type == VarType::Object; }
    bool isArray() const { return m_type == VarType::Array; }
    bool isString() const { return m_type == VarType::String; }
    bool isNumeric() const;  // a number, Boolean, Date or Empty
    bool isIntegral() const { return m_type == VarType::Integer || m_type == VarType::Long || m_type == VarType::Byte || m_type == VarType::Boolean; }

    qint64 intPayload() const { return holdsReference() ? 0 : m_int; }
    double doublePayload() const { return holdsReference() ? 0.0 : m_double; }
    // Empty unless the value is a string.
    const QString &text() const { return m_type == VarType::String ? m_text : emptyText(); }
    // The object of an object or array value; null otherwise.
    const ScriptObjectPtr &objectPayload() const
    {
        return m_type == VarType::Object || m_type == VarType::Array ? m_object : noObject();
    }
    VbArray *arrayPayload() const;
    std::shared_ptr<VbArray> sharedArray() const;

    // Conversions that raise the language's runtime errors (type mismatch, overflow, invalid use of Null).
    double toDouble() const;
    qint64 toInteger(qint64 low, qint64 high) const; // rounded to even, overflow outside [low, high]
    qint32 toLong() const { return qint32(toInteger(INT32_MIN, INT32_MAX)); }
    bool toBool() const;
    QString toString() const;
    qint64 toCurrency() const;
    double toDate() const;

    // The text `CStr` gives for numbers and dates; Null gives "Null", an object its type name.
    QString displayText() const;

    // A copy that owns its own array, as assignment makes.
    Variant copied() const;

    ScriptValue toScriptValue() const;
    static Variant fromScriptValue(const ScriptValue &value);

private:
    // Subtypes whose payload is plain bits only; the counted ones have their own constructors.
    explicit Variant(VarType type) : m_type(type), m_int(0)
    {
        Q_ASSERT(type != VarType::String && type != VarType::Object && type != VarType::Array);
    }
    Variant(VarType type, ScriptObjectPtr object) : m_type(type), m_counted(true) { new (&m_object) ScriptObjectPtr(std::move(object)); }

    // Strings, objects and arrays hold a counted reference; every other subtype is its payload's bits alone, so
    // copying and dropping numbers costs nothing beyond the type test.
    bool holdsReference() const { return m_counted; }
    // Numbers are copied inline; these handle the counted references, out of the hot path.
    void copyReference(const Variant &other);
    void moveReference(Variant &other) noexcept;
    void releaseReference() noexcept;
    void assignReference(Variant &&other) noexcept;
    static const QString &emptyText();
    static const ScriptObjectPtr &noObject();

    VarType m_type = VarType::Empty;
    bool m_counted = false; // a string, object or array: the union holds a counted reference
    union {
        qint64 m_int;
        double m_double;
        QString m_text;
        ScriptObjectPtr m_object; // objects, and arrays (a VbArray)
    };
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The language's own arrays: up to 60 dimensions, every lower bound 0, elements stored with the first index
// varying fastest so that ReDim Preserve of the last dimension keeps every element in place.
class VbArray final : public ScriptObject
{
public:
    explicit VbArray(std::vector<qint32> upperBounds);
    QString typeName() const override { return QStringLiteral("Variant()"); }

    // A copy with its own elements (nested arrays copied too), neither fixed nor locked.
    std::shared_ptr<VbArray> clone() const;
    int dimensions() const { return int(m_upper.size()); }
    qint32 upperBound(int dimension) const { return m_upper[std::size_t(dimension)]; }
    // Null when an index is outside its bounds or the count of indexes is not the dimension count.
    Variant *at(const std::vector<qint32> &indexes);
    std::vector<Variant> &elements() { return m_elements; }
    const std::vector<Variant> &elements() const { return m_elements; }
    // Changes the bounds, keeping the elements when `preserve` (then only the last dimension may change).
    bool redim(std::vector<qint32> upperBounds, bool preserve);

    bool fixedSize = false; // declared with bounds by Dim: ReDim refuses it
    int locks = 0;          // For Each over it is running: Erase and ReDim refuse it

private:
    std::vector<qint32> m_upper;
    std::vector<Variant> m_elements;
};

// Turns a double into the text the language prints: at most 15 significant digits, exponent as "E+20".
QString formatDouble(double value, int significantDigits = 15);
// Parses the numeric text the conversions accept: decimal with optional exponent, &H hex, &O octal; blanks around.
bool parseNumber(const QString &text, double &value);

// Automation dates: days since 30 December 1899, the fraction the time of day.
double dateFromParts(int year, int month, int day);
double timeFromParts(int hour, int minute, int second);
struct DateParts { int year, month, day, hour, minute, second, weekday; };
DateParts datePartsOf(double automationDate);
QString formatDate(double automationDate);
bool parseDate(const QString &text, double &automationDate);

} // namespace tovan::vbs
