#pragma once

#include "vbscript/Ast.h"

#include <optional>

namespace tovan::vbs {

// The language's operators on plain values (objects already turned into their default values).
// `leftLiteral`/`rightLiteral` tell comparisons that a side was written as a literal: a string compared with a
// numeric literal is read as a number, a number compared with a string literal is read as text.
Variant applyBinary(Op op, const Variant &left, const Variant &right, bool leftLiteral = false, bool rightLiteral = false);
Variant negate(const Variant &value);
Variant logicalNot(const Variant &value);
// -1, 0 or 1; none when either side is Null.
std::optional<int> compareValues(const Variant &left, const Variant &right, bool leftLiteral, bool rightLiteral,
                                 bool textCompare = false);
// The value of a condition (If, Do While, ...): Null counts as False.
bool isTrue(const Variant &value);

} // namespace tovan::vbs
