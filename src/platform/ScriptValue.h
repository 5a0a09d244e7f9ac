#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace tovan {

// The common base of every object that scripts can hold. Objects are shared by reference count; the member tables
// and dispatch that make them callable from scripts are layered on top by the scripting layer.
class ScriptObject
{
public:
    virtual ~ScriptObject() = default;
    ScriptObject(const ScriptObject &) = delete;
    ScriptObject &operator=(const ScriptObject &) = delete;

    // The object's kind as scripts see it in its `type` property, e.g. "MapFile".
    virtual QString typeName() const = 0;

protected:
    ScriptObject() = default;
};

using ScriptObjectPtr = std::shared_ptr<ScriptObject>;

// A value as it crosses threads and engines: never an engine value, always one of these kinds.
// Copying is cheap (strings are implicitly shared, objects reference-counted).
class ScriptValue
{
public:
    enum class Kind : unsigned char {
        Empty,
        Missing,  // an optional argument the caller left out
        Null,
        Int16,
        Int32,
        Float,    // 32-bit
        Double,
        Currency, // 64-bit integer scaled by 10,000
        Date,     // days since 30 December 1899 as a double, the automation date
        Error,    // a 32-bit status code
        Boolean,
        Byte,
        String,
        Object,   // a reference to a ScriptObject, possibly none
    };

    ScriptValue() = default;
    ScriptValue(bool value);
    ScriptValue(int value);          // Int32
    ScriptValue(double value);
    ScriptValue(QString value);
    ScriptValue(ScriptObjectPtr object);
    // A literal would otherwise silently become a boolean.
    ScriptValue(const char *) = delete;

    static ScriptValue missing();
    static ScriptValue null();
    static ScriptValue fromInt16(qint16 value);
    static ScriptValue fromFloat(float value);
    static ScriptValue fromCurrency(qint64 scaledByTenThousand);
    static ScriptValue fromDate(double automationDate);
    static ScriptValue fromError(qint32 code);
    static ScriptValue fromByte(quint8 value);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isMissing() const { return m_kind == Kind::Missing; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isObject() const { return m_kind == Kind::Object; }

    // The raw payload of the integer kinds (Int16, Int32, Currency, Error, Byte, Boolean as 0/1); 0 otherwise.
    qint64 integerPayload() const;
    // The payload of Float, Double and Date; 0 otherwise.
    double floatPayload() const;
    // The text of a String; empty otherwise.
    QString stringPayload() const;
    // The object of an Object value; null otherwise.
    ScriptObjectPtr object() const;

    // The automation conversion to a boolean: numbers are true when nonzero, empty is false, strings "true" and
    // "false" (any case) or a number convert; null, missing, errors, objects and other text do not.
    std::optional<bool> toBool() const;

    friend bool operator==(const ScriptValue &a, const ScriptValue &b);

private:
    ScriptValue(Kind kind, std::variant<std::monostate, qint64, double, QString, ScriptObjectPtr> payload)
        : m_kind(kind), m_payload(std::move(payload))
    {
    }

    Kind m_kind = Kind::Empty;
    std::variant<std::monostate, qint64, double, QString, ScriptObjectPtr> m_payload;
};

// An error a script member raises: a dispatch exception with this code and description.
struct ScriptError
{
    static constexpr int ObjectErrorCode = 1000;
    int code = ObjectErrorCode;
    QString description;
};

// A member's result, or the error the script layer raises in its place.
template <typename T>
class ScriptResult
{
public:
    ScriptResult(T value) : m_result(std::move(value)) {}
    ScriptResult(ScriptError error) : m_result(std::move(error)) {}

    bool isError() const { return std::holds_alternative<ScriptError>(m_result); }
    const T &value() const { return std::get<T>(m_result); }
    const ScriptError &error() const { return std::get<ScriptError>(m_result); }

private:
    std::variant<T, ScriptError> m_result;
};

} // namespace tovan
