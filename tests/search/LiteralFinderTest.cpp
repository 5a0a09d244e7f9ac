#include "search/LiteralFinder.h"

#include <gtest/gtest.h>

#include <random>

using namespace tovan;

namespace {

qsizetype naiveFind(const QByteArray &text, const QByteArray &needle, qsizetype from, bool foldCase)
{
    const QByteArray haystack = foldCase ? text.toLower() : text;
    return haystack.indexOf(needle, from);
}

} // namespace

// The block-wise scan has edges at every sixteenth column and at the end of the line; compare it with the
// obvious search on lines of every length up to a few blocks, with the needle near each edge.
TEST(LiteralFinder, AgreesWithTheObviousSearch)
{
    std::mt19937 random(7);
    const QByteArray needles[] = {"a", "ab", "aXa", "needle", "Q", "0123456789abcdefgh"};
    for (const bool foldCase : {false, true})
        for (const QByteArray &needle : needles) {
            const QByteArray folded = foldCase ? needle.toLower() : needle;
            const LiteralFinder finder(folded, foldCase);
            for (int length = 0; length < 70; ++length)
                for (int trial = 0; trial < 6; ++trial) {
                    QByteArray text;
                    for (int i = 0; i < length; ++i)
                        text += "aAbB xX@`"[random() % 9];
                    if (trial > 0 && length >= needle.size()) {
                        const qsizetype at = qsizetype(random() % (length - needle.size() + 1));
                        text.replace(at, needle.size(), trial % 2 ? needle.toUpper() : needle);
                    }
                    for (qsizetype from : {qsizetype(0), qsizetype(length / 3), qsizetype(length)})
                        ASSERT_EQ(finder.find(text, from), naiveFind(text, folded, from, foldCase))
                            << needle.constData() << " in '" << text.constData() << "' from " << from
                            << (foldCase ? " caseless" : "");
                }
        }
}

TEST(LiteralFinder, FoldsOnlyLetters)
{
    // "@" and "`" differ from "A" and "a" only in the case bit, yet they are not letters.
    const LiteralFinder caseless("a@", true);
    EXPECT_EQ(caseless.find("`@ A` a@"), 6);
    EXPECT_EQ(caseless.find("xxxxxxxxxxxxxxxxxxxxxxA@"), 22);
    EXPECT_EQ(LiteralFinder("\xc3\xa9", true).find("\xc3\x89\xc3\xa9"), 2);
}
