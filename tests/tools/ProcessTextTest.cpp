/*
 * Feeds byte chunks to ProcessText the way reads from a process arrive, and checks which text is
 * released as complete lines and which is held back until finish. After each read the loop takes
 * the complete lines so far. Once all reads are in, finish lets takeAll return whatever remained.
 */
#include "tools/ProcessText.h"

#include <gtest/gtest.h>

using namespace tovan;

namespace {

TEST(ProcessTextTest, LineEndsBecomeOneKindAndCharactersStayWholeAcrossReads)
{
    struct Case {
        const char *name;
        std::vector<QByteArray> reads;
        QByteArray lines;  // complete lines after the reads
        QByteArray rest;   // what the end of output adds
    };
    // Worked case: "a\n\r\r\n" gives three line ends, because "\r\n" counts as one line end but
    // the lone "\r" before it counts as its own. A "\r" that ends one read must wait for the next
    // read, so that a "\n" arriving there is not counted as a second line.
    const Case cases[] = {
        {"bare line feeds", {"a\nb\n"}, "a\nb\n", ""},
        {"carriage return and line feed, split between reads", {"a\r", "\nb\r\n"}, "a\nb\n", ""},
        {"carriage returns alone", {"a\rb\r"}, "a\nb\n", ""},
        {"two line ends in a row are two lines", {"a\n\r\r\n"}, "a\n\n\n", ""},
        {"zero bytes dropped", {QByteArray("a\0b\n", 4)}, "ab\n", ""},
        {"a last line without a line end", {"x\nDone"}, "x\n", "Done"},
        {"a character split between reads", {"\xC3", "\xA9t\xE2\x82", "\xAC\n"}, "\xC3\xA9t\xE2\x82\xAC\n", ""},
        {"a character cut off by the end of output", {"ok\n\xE2\x82"}, "ok\n", "\xE2\x82"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProcessText text;
        QByteArray lines;
        for (const QByteArray &read : c.reads) {
            text.append(read);
            // The lines are taken after every read rather than once at the end. This is what shows
            // that split line ends and split characters are held back until they are whole.
            lines += text.takeCompleteLines();
        }
        EXPECT_EQ(lines, c.lines);
        text.finish();
        EXPECT_EQ(text.takeAll(), c.rest);
    }
}

} // namespace
