#pragma once

#include "vbscript/Ast.h"

#include <optional>

namespace tovan::vbs {

// The language's operators on plain values (objects already turned into their default values).
// `leftLiteral`/`rightLiteral` tell comparisons that a side was written as a literal: a string compared with a
// numeric literal is read as a number, a number compared with a string literal is read as text.
Variant applyBinary(Op op, const Variant &left, const Variant &right, bool leftLiteral = false, bool rightLiteral = false);

// Integer and Long operands, the common case of loops and counters, decided inline. False when the general rules
// of applyBinary apply.
[[gnu::always_inline]] inline bool applyWholeNumbers(Op op, const Variant &left, const Variant &right, Variant &result)
{
    const VarType lt = left.type(), rt = right.type();
    if ((lt != VarType::Long && lt != VarType::Integer) || (rt != VarType::Long && rt != VarType::Integer))
        return false;
    const qint64 a = left.intPayload(), b = right.intPayload();
    qint64 value = 0;
    switch (op) {
    case Op::Add: value = a + b; break;
    case Op::Sub: value = a - b; break;
    case Op::Mul: value = a * b; break;
    case Op::Mod:
    case Op::IntDiv:
        if (b == 0)
            return false; // the general rules raise the error
        value = op == Op::Mod ? a % b : a / b;
        break;
    case Op::Eq: result = Variant::boolean(a == b); return true;
    case Op::Ne: result = Variant::boolean(a != b); return true;
    case Op::Lt: result = Variant::boolean(a < b); return true;
    case Op::Gt: result = Variant::boolean(a > b); return true;
    case Op::Le: result = Variant::boolean(a <= b); return true;
    case Op::Ge: result = Variant::boolean(a >= b); return true;
    default: return false;
    }
    // Integer op Integer stays an Integer while it fits; anything wider becomes a Long, then a Double.
    const bool integerSized = lt == VarType::Integer && rt == VarType::Integer;
    if (integerSized && value >= -32768 && value <= 32767)
        result = Variant::integer(value, VarType::Integer);
    else if (value >= INT32_MIN && value <= INT32_MAX)
        result = Variant::integer(value, VarType::Long);
    else
        return false;
    return true;
}
Variant negate(const Variant &value);
Variant logicalNot(const Variant &value);
// -1, 0 or 1; none when either side is Null.
std::optional<int> compareValues(const Variant &left, const Variant &right, bool leftLiteral, bool rightLiteral,
                                 bool textCompare = false);
// The value of a condition (If, Do While, ...): Null counts as False.
bool isTrue(const Variant &value);

} // namespace tovan::vbs
