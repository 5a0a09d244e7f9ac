#pragma once

#include <cstddef>

namespace tovan::vbs {

// How much of the running thread's stack a script may still use. Deep nesting in a script (a parse of 10,000
// nested parentheses, endless recursion) ends as error 28 once less than a safety margin is left, on any thread,
// whatever its stack size.
class StackLimit
{
public:
    // Measures the calling thread's stack.
    StackLimit();
    bool exhausted() const
    {
        char probe;
        return &probe < m_floor;
    }

private:
    const char *m_floor = nullptr;
};

} // namespace tovan::vbs
