/*
 * Default hooks: no keystroke is taken, the notifications do nothing, and a word boundary falls
 * only where typing switches between white space and anything else.
 */
#include "TypingHooks.h"

#include <cctype>

namespace tovan {

bool TypingHooks::takeKey(EditController &, QByteArrayView)
{
    return false;
}

bool TypingHooks::isWordBoundary(char before, char typed) const
{
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    return isSpace(before) != isSpace(typed);
}

void TypingHooks::characterTyped(EditController &, QByteArrayView) {}

void TypingHooks::lineOpened(EditController &) {}

} // namespace tovan
