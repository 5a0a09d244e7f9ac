#include "search/FileMask.h"

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

TEST(FileMaskTest, WildCardsAndCase)
{
    struct Case
    {
        const char *mask;
        const char *name;
        bool matches;
    };
    const Case cases[] = {
        {"*.java", "Widget.java", true},
        {"*.java", "Widget.JAVA", true},
        {"*.java", "Widget.javax", false},
        {"*.java", ".java", true},
        {"*.*", "Makefile", true},   // "all files" takes names without a dot
        {"*.*", "a.b.c", true},
        {"*", "", true},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"?.txt", ".txt", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcZ", false},
        {"a*b*c", "abcbc", true},
        {"*b", "bbb", true},
        {"Read*", "readme.md", true},
        {" *.java ", "A.java", true}, // spaces around a mask in a list are not part of it
        {"a.java", "b.java", false},
        // Many stars against a long name that almost matches: answered without trying every split.
        {"*a*a*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac",
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileMask(QString::fromLatin1(c.mask)).matches(c.name), c.matches) << c.mask << " on " << c.name;
}

} // namespace
} // namespace tovan::test
