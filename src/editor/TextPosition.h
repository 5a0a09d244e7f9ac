#pragma once

#include <compare>

namespace tovan {

// A place in a document: absolute line index (unaffected by folding) and a byte index within that line.
// Operations that work in display rows say so; the row form uses the same type with the row in `line`.
struct TextPosition
{
    int line = 0;
    int character = 0;

    friend auto operator<=>(const TextPosition &, const TextPosition &) = default;
};

// The text between two positions, start first.
struct TextRange
{
    TextPosition start;
    TextPosition end;
};

} // namespace tovan
