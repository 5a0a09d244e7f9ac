#pragma once

namespace tovan {

// A visitor made of several lambdas, one per alternative of a variant.
template <typename... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

// Aggregate deduction from the lambdas is C++20, but not every supported compiler does it (clang 14 does not).
template <typename... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

} // namespace tovan
