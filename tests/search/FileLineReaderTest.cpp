#include "search/FileLineReader.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

QByteArrayList linesOf(const QString &path)
{
    QByteArrayList lines;
    const bool read = FileLineReader::read(QFile::encodeName(path), [&](int number, QByteArrayView line) {
        EXPECT_EQ(number, lines.size() + 1);
        lines << line.toByteArray();
        return true;
    });
    EXPECT_TRUE(read);
    return lines;
}

TEST(FileLineReaderTest, EveryLineEndFormEndsOneLine)
{
    ScratchDir scratch;
    struct Case
    {
        QByteArray bytes;
        QByteArrayList lines;
    };
    const QByteArray block(FileLineReader::kBlockSize - 1, 'x');
    const QByteArray longLine(3 * FileLineReader::kBlockSize + 5, 'y');
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}},
        {"a\r\r\nb\r", {"a", "", "b"}},
        {block + "\r\nz", {block, "z"}},       // CR LF split by the block boundary
        {block + "\rz\r", {block, "z"}},       // a lone CR as the last byte of a block
        {block + "ab\ncd", {block + "ab", "cd"}},
        {longLine + "\n" + longLine, {longLine, longLine}},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(linesOf(scratch.write(QString::number(index++), c.bytes)), c.lines);
    }
}

TEST(FileLineReaderTest, HandlerStopsTheReadingAndMissingFilesFail)
{
    ScratchDir scratch;
    const QString path = scratch.write("f", "1\n2\n3\n");
    int calls = 0;
    EXPECT_TRUE(FileLineReader::read(QFile::encodeName(path), [&](int, QByteArrayView) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(FileLineReader::read(QFile::encodeName(scratch.file("missing")), [](int, QByteArrayView) { return true; }));

    // A stop between blocks ends a line that spans several of them before it is ever handed over.
    const QString oneLongLine = scratch.write("long", QByteArray(3 * FileLineReader::kBlockSize, 'x') + "\nend\n");
    int blocks = 0;
    calls = 0;
    EXPECT_TRUE(FileLineReader::read(
        QFile::encodeName(oneLongLine), [&](int, QByteArrayView) { return ++calls > 0; }, [&] { return ++blocks == 2; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(blocks, 2);
}

} // namespace
} // namespace tovan::test
