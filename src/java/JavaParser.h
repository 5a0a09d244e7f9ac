#pragma once

#include "java/JavaToken.h"

namespace tovan {

class JavaLineSource;
class JavaStructureBuilder;

struct JavaParseResult
{
    // The parse gave up (the builder's parseFailed() was called): the text ended inside a type, nesting went past
    // the limit, or the builder asked to stop. A declaration call that returned false ends the parse unfailed.
    bool failed = false;
    // Syntax errors recovered from (or the one given up at); each costs at most its statement or member.
    int errors = 0;
    JavaPosition firstError;
};

// Nesting of braces, brackets and statements beyond this fails the parse cleanly, whatever the thread's stack.
inline constexpr int kJavaMaxNesting = 1000;

// Parses Java source (up to the current language level) and reports its declarations to the builder, in source
// order: types before their members, each opening matched by its end event. Keeps no state between calls.
JavaParseResult parseJava(JavaLineSource &source, JavaStructureBuilder &builder);

} // namespace tovan
