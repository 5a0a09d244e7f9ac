/*
 * Implements the language's binary and unary operators on plain Variant values. applyBinary first
 * tries the inline Integer/Long shortcut applyWholeNumbers, then dispatches by operator.
 * Arithmetic widens operands by integer rank and narrows results through integerResult. Integer
 * division, Mod and the logical operators round their operands to whole numbers, comparisons go
 * through compareValues, and & goes through concat. Null yields Null for most operators, and
 * errors are raised through raise() rather than returned as values.
 */
#include "vbscript/Operators.h"

#include "vbscript/Errors.h"

#include <cmath>

namespace tovan::vbs {

namespace {

// The integer types in widening order; anything else is not an integer type.
int integerRank(VarType type)
{
    // Empty and Boolean rank with Integer, so Empty + Byte or True + Byte is sized as an Integer,
    // not a Byte.
    switch (type) {
    case VarType::Byte: return 1;
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer: return 2;
    case VarType::Long: return 3;
    default: return 0;
    }
}

// Picks the narrowest type that is no narrower than `rank` and holds the value. For example, Byte
// 200 + Byte 100 gives 300 with rank 1: it skips Byte and becomes an Integer. 40000 with rank 2
// becomes a Long, and a value beyond 32 bits becomes a Double.
Variant integerResult(qint64 value, int rank)
{
    if (rank <= 1 && value >= 0 && value <= 255)
        return Variant::integer(value, VarType::Byte);
    if (rank <= 2 && value >= -32768 && value <= 32767)
        return Variant::integer(value, VarType::Integer);
    if (value >= INT32_MIN && value <= INT32_MAX)
        return Variant::integer(value, VarType::Long);
    return Variant::number(double(value));
}

// A string operand of arithmetic is read as a Double.
Variant numericOperand(const Variant &value)
{
    // Objects and arrays raise a type mismatch, and every other type passes through unchanged.
    // Callers deal with Null before they get here.
    if (value.isString())
        return Variant::number(value.toDouble());
    if (value.isObject() || value.isArray())
        raise(err::TypeMismatch);
    return value;
}

enum class Arith { Add, Sub, Mul };

// Results come from three tiers. If both sides are integer-ranked, the exact 64-bit result is
// narrowed. If Currency meets no Single or Double, the result stays in scaled Currency. In every
// other case the result is a Double, or a Single or Date where the types call for it.
Variant arithmetic(Arith kind, const Variant &leftIn, const Variant &rightIn)
{
    const Variant left = numericOperand(leftIn);
    const Variant right = numericOperand(rightIn);
    const int leftRank = integerRank(left.type());
    const int rightRank = integerRank(right.type());
    // For example, Integer 30000 + Integer 30000 = 60000 at rank 2, which comes back as a Long
    // instead of overflowing.
    if (leftRank && rightRank) {
        const qint64 a = left.intPayload(), b = right.intPayload();
        const qint64 result = kind == Arith::Add ? a + b : kind == Arith::Sub ? a - b : a * b;
        return integerResult(result, std::max(leftRank, rightRank));
    }
    const VarType lt = left.type(), rt = right.type();
    // toCurrency yields integers scaled by 10000, so sums and differences stay exact. A product of
    // two scaled values carries the scale twice, which is why it is divided by 10000 and rounded:
    // 1.5 * 2 is 15000 * 20000 / 10000 = 30000, that is 3.
    if (lt == VarType::Currency || rt == VarType::Currency) {
        if (lt != VarType::Single && lt != VarType::Double && rt != VarType::Single && rt != VarType::Double &&
            kind != Arith::Mul) {
            const qint64 a = left.toCurrency(), b = right.toCurrency();
            return Variant::currency(kind == Arith::Add ? a + b : a - b);
        }
        if (kind == Arith::Mul && lt != VarType::Single && lt != VarType::Double && rt != VarType::Single &&
            rt != VarType::Double)
            return Variant::currency(qint64(std::llround(double(left.toCurrency()) * double(right.toCurrency()) / 10000.0)));
    }
    const double a = left.toDouble(), b = right.toDouble();
    const double result = kind == Arith::Add ? a + b : kind == Arith::Sub ? a - b : a * b;
    // Infinite or NaN results, such as adding two huge Doubles, become an Overflow error instead
    // of a value.
    if (!std::isfinite(result))
        raise(err::Overflow);
    // Date plus or minus a number stays a Date. Date minus Date is a plain Double count, and any
    // product is a number.
    if ((lt == VarType::Date || rt == VarType::Date) && kind != Arith::Mul && !(lt == VarType::Date && rt == VarType::Date && kind == Arith::Sub))
        return Variant::date(result);
    // The result stays Single only when no operand is Double, Long or Date. Single + Integer is a
    // Single, while Single + Long becomes a Double.
    const bool single = (lt == VarType::Single || rt == VarType::Single) && lt != VarType::Double && rt != VarType::Double &&
                        lt != VarType::Long && rt != VarType::Long && lt != VarType::Date && rt != VarType::Date;
    return single ? Variant::number(float(result), VarType::Single) : Variant::number(result);
}

// The operands of \ and Mod and of the bitwise operators: rounded to whole numbers.
qint64 wholeOperand(const Variant &value)
{
    // toInteger is given the Long range, so the rounded operand always fits 32 bits.
    return numericOperand(value).toInteger(INT32_MIN, INT32_MAX);
}

int resultRank(const Variant &a, const Variant &b)
{
    const int ra = integerRank(a.type()), rb = integerRank(b.type());
    return (ra && rb) ? std::max(std::max(ra, rb), 2) : 3;
}

Variant logical(Op op, const Variant &left, const Variant &right)
{
    const bool leftNull = left.isNull(), rightNull = right.isNull();
    // With two Booleans the result is plain logic. The default case is Imp, true unless a is true
    // and b is false.
    if (left.type() == VarType::Boolean && right.type() == VarType::Boolean) {
        const bool a = left.intPayload() != 0, b = right.intPayload() != 0;
        switch (op) {
        case Op::And: return Variant::boolean(a && b);
        case Op::Or: return Variant::boolean(a || b);
        case Op::Xor: return Variant::boolean(a != b);
        case Op::Eqv: return Variant::boolean(a == b);
        default: return Variant::boolean(!a || b);
        }
    }
    if (leftNull || rightNull) {
        // Null is unknown: the result is known only where the other side decides it.
        const Variant &other = leftNull ? right : left;
        // The results are: And gives False or 0 when the other side is 0. Or gives True for a
        // nonzero Boolean and -1 for a number equal to -1. Imp is decided by a -1 on the left or a
        // 0 on the right. Xor and Eqv are always Null.
        const bool otherNull = other.isNull();
        const qint64 value = otherNull ? 0 : wholeOperand(other);
        switch (op) {
        case Op::And:
            if (!otherNull && value == 0)
                return other.type() == VarType::Boolean ? Variant::boolean(false) : integerResult(0, 2);
            return Variant::null();
        case Op::Or:
            if (!otherNull && value != 0 && other.type() == VarType::Boolean)
                return Variant::boolean(true);
            return !otherNull && value == -1 ? integerResult(-1, 2) : Variant::null();
        case Op::Imp:
            if (leftNull && !otherNull && value == -1)
                return other.type() == VarType::Boolean ? Variant::boolean(true) : integerResult(-1, 2);
            if (rightNull && !otherNull && value == 0)
                return left.type() == VarType::Boolean ? Variant::boolean(true) : integerResult(-1, 2);
            return Variant::null();
        default:
            return Variant::null();
        }
    }
    // The bitwise forms: Eqv is the complement of Xor, and Imp is ~a | b.
    const qint64 a = wholeOperand(left), b = wholeOperand(right);
    qint64 result = 0;
    switch (op) {
    case Op::And: result = a & b; break;
    case Op::Or: result = a | b; break;
    case Op::Xor: result = a ^ b; break;
    case Op::Eqv: result = ~(a ^ b); break;
    default: result = ~a | b; break;
    }
    // The result is cut to 16 or 32 bits by rank. Integer 5 And Double 3.0 has rank 3 and gives
    // Long 1.
    const int rank = resultRank(left, right);
    return rank <= 2 ? Variant::integer(qint16(result), VarType::Integer) : Variant::integer(qint32(result), VarType::Long);
}

Variant concat(const Variant &left, const Variant &right)
{
    // Null counts as an empty string unless both sides are Null. checkLength runs before the
    // joined string is built.
    if (left.isNull() && right.isNull())
        return Variant::null();
    auto text = [](const Variant &value) { return value.isNull() ? QString() : value.toString(); };
    const QString a = text(left), b = text(right);
    checkLength(a.size() + b.size());
    return Variant::string(a + b);
}

} // namespace

// Booleans read their payload directly and Null counts as False; every other value goes through
// toBool.
bool isTrue(const Variant &value)
{
    if (value.type() == VarType::Boolean)
        return value.intPayload() != 0;
    if (value.isNull())
        return false;
    return value.toBool();
}

std::optional<int> compareValues(const Variant &left, const Variant &right, bool leftLiteral, bool rightLiteral,
                                 bool textCompare)
{
    // Null on either side makes the comparison unknown, and applyBinary turns that into Null.
    if (left.isNull() || right.isNull())
        return std::nullopt;
    if (left.isObject() || right.isObject() || left.isArray() || right.isArray())
        raise(err::TypeMismatch);
    auto textOrder = [&](const QString &a, const QString &b) {
        const int c = a.compare(b, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    auto numberOrder = [](const Variant &a, const Variant &b) {
        if (a.isIntegral() && b.isIntegral())
            return a.intPayload() < b.intPayload() ? -1 : a.intPayload() > b.intPayload() ? 1 : 0;
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    };
    const bool leftText = left.isString(), rightText = right.isString();
    if (leftText && rightText)
        return textOrder(left.text(), right.text());
    if (leftText || rightText) {
        const Variant &other = leftText ? right : left;
        const bool textIsLiteral = leftText ? leftLiteral : rightLiteral;
        const bool otherIsLiteral = leftText ? rightLiteral : leftLiteral;
        // Empty against a string compares as the empty string, so "" = Empty is equal.
        if (other.isEmpty())
            return leftText ? textOrder(left.text(), QString()) : textOrder(QString(), right.text());
        if (otherIsLiteral) // a numeric literal reads the string as a number
            return leftText ? numberOrder(Variant::number(left.toDouble()), right)
                            : numberOrder(left, Variant::number(right.toDouble()));
        if (textIsLiteral) // a string literal reads the number as text
            return leftText ? textOrder(left.text(), right.toString()) : textOrder(left.toString(), right.text());
        // With neither side a literal, a variable holding 5 compares less than a variable holding
        // "5".
        return leftText ? 1 : -1; // a number is less than any string
    }
    return numberOrder(left, right);
}

Variant applyBinary(Op op, const Variant &left, const Variant &right, bool leftLiteral, bool rightLiteral)
{
    Variant whole;
    if (applyWholeNumbers(op, left, right, whole))
        return whole;
    switch (op) {
    case Op::Concat:
        return concat(left, right);
    case Op::Add:
        if (left.isNull() || right.isNull())
            return Variant::null();
        // String + String or String + Empty concatenates. A string meeting a number goes to
        // arithmetic, which reads it as a Double: "1" + 2 = 3.
        if (left.isString() && (right.isString() || right.isEmpty())) {
            checkLength(left.text().size() + right.text().size());
            return Variant::string(left.text() + right.text());
        }
        if (right.isString() && left.isEmpty())
            return right;
        return arithmetic(Arith::Add, left, right);
    case Op::Sub:
    case Op::Mul:
        if (left.isNull() || right.isNull())
            return Variant::null();
        return arithmetic(op == Op::Sub ? Arith::Sub : Arith::Mul, left, right);
    case Op::Div: {
        if (left.isNull() || right.isNull())
            return Variant::null();
        const double a = numericOperand(left).toDouble(), b = numericOperand(right).toDouble();
        // 0 / 0 raises Overflow, and any other zero divisor raises DivisionByZero. The quotient is
        // always a Double.
        if (b == 0.0)
            raise(a == 0.0 ? err::Overflow : err::DivisionByZero);
        return Variant::number(a / b);
    }
    case Op::IntDiv:
    case Op::Mod: {
        if (left.isNull() || right.isNull())
            return Variant::null();
        const qint64 a = wholeOperand(left), b = wholeOperand(right);
        if (b == 0)
            raise(err::DivisionByZero);
        return integerResult(op == Op::Mod ? a % b : a / b, resultRank(left, right));
    }
    case Op::Pow: {
        if (left.isNull() || right.isNull())
            return Variant::null();
        const double a = numericOperand(left).toDouble(), b = numericOperand(right).toDouble();
        // A negative base with a fractional exponent, such as (-8) ^ 0.5, has no real result and
        // is an invalid call.
        if (a < 0 && b != std::floor(b))
            raise(err::InvalidCall);
        const double result = std::pow(a, b);
        // 0 ^ -1 is infinite and reports division by zero. Any other infinite result reports
        // overflow.
        if (!std::isfinite(result))
            raise(a == 0 ? err::DivisionByZero : err::Overflow);
        return Variant::number(result);
    }
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
        // textCompare keeps its default, so the relational operators compare strings
        // case-sensitively.
        const std::optional<int> order = compareValues(left, right, leftLiteral, rightLiteral);
        if (!order)
            return Variant::null();
        switch (op) {
        case Op::Eq: return Variant::boolean(*order == 0);
        case Op::Ne: return Variant::boolean(*order != 0);
        case Op::Lt: return Variant::boolean(*order < 0);
        case Op::Gt: return Variant::boolean(*order > 0);
        case Op::Le: return Variant::boolean(*order <= 0);
        default: return Variant::boolean(*order >= 0);
        }
    }
    case Op::Is: {
        // Both sides must be objects, and Is compares their identity, not their values.
        if (!left.isObject() || !right.isObject())
            raise(err::ObjectRequired);
        return Variant::boolean(left.objectPayload() == right.objectPayload());
    }
    case Op::And:
    case Op::Or:
    case Op::Xor:
    case Op::Eqv:
    case Op::Imp:
        return logical(op, left, right);
    }
    // Reached only for an operator none of the cases above handles.
    raise(err::TypeMismatch);
}

Variant negate(const Variant &value)
{
    // Null passes through unchanged, and Empty negates to Integer 0.
    switch (value.type()) {
    case VarType::Null: return value;
    case VarType::Empty: return Variant::integer(0, VarType::Integer);
    // A Boolean negates to Integer 1 for True and 0 for False.
    case VarType::Boolean: return Variant::integer(value.intPayload() ? 1 : 0, VarType::Integer);
    case VarType::Byte:
    // Negating Integer -32768 gives 32768, which integerResult widens to a Long.
    case VarType::Integer: return integerResult(-value.intPayload(), 2);
    case VarType::Long: return integerResult(-value.intPayload(), 3);
    // The negation works on the scaled payload directly, so it stays exact.
    case VarType::Currency: return Variant::currency(-value.intPayload());
    case VarType::Single: return Variant::number(-value.doublePayload(), VarType::Single);
    case VarType::Date: return Variant::date(-value.doublePayload());
    default: return Variant::number(-numericOperand(value).toDouble());
    }
}

Variant logicalNot(const Variant &value)
{
    // Null passes through unchanged, and Empty gives Integer -1, which is Not 0.
    switch (value.type()) {
    case VarType::Null: return value;
    case VarType::Boolean: return Variant::boolean(value.intPayload() == 0);
    case VarType::Empty: return Variant::integer(-1, VarType::Integer);
    // A Byte keeps its 8 bits: Not 0 as a Byte is 255.
    case VarType::Byte: return Variant::integer(quint8(~value.intPayload()), VarType::Byte);
    case VarType::Integer: return Variant::integer(~value.intPayload(), VarType::Integer);
    // Every other type is rounded to a whole number and complemented as a Long.
    default: return Variant::integer(qint32(~wholeOperand(value)), VarType::Long);
    }
}

} // namespace tovan::vbs
