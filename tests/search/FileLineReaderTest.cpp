#include "search/FileLineReader.h"
#include "search/LiteralFinder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utility>
#include <vector>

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

TEST(FileLineReaderTest, LinesWithoutTheLiteralAreSkippedButStillCounted)
{
    // Whatever the line ends and block boundaries, the lines handed over are the ones a full read gives that hold
    // the literal, with the same numbers.
    ScratchDir scratch;
    const QByteArray block(FileLineReader::kBlockSize - 3, 'x');
    const QByteArray mixed = "a\r\nkey\rb\n\rkey c\n\nd\r\r\nKEY\r";
    const QByteArray bytes[] = {
        "key",
        "no match here\n",
        mixed,
        mixed.repeated(5000),                       // many blocks, breaks of every kind across their boundaries
        block + "\r\nkey\n",                        // CR LF split by the block boundary just before a match
        block + "ke" + "y\nkey",                      // a match split by the boundary
        QByteArray("x\r").repeated(600'000) + "key", // lines ended by a lone CR only
    };
    const LiteralFinder caseless("key", true);
    const LiteralFinder exact("key", false);
    int index = 0;
    for (const QByteArray &text : bytes) {
        const QByteArray path = QFile::encodeName(scratch.write(QString::number(index), text));
        for (const LiteralFinder *literal : {&exact, &caseless}) {
            SCOPED_TRACE(testing::Message() << "case " << index << (literal == &caseless ? " caseless" : ""));
            std::vector<std::pair<int, QByteArray>> wanted;
            FileLineReader::read(path, [&](int number, QByteArrayView line) {
                const QByteArray bytes = line.toByteArray();
                if ((literal == &caseless ? bytes.toLower() : bytes).contains("key"))
                    wanted.emplace_back(number, bytes);
                return true;
            });
            std::vector<std::pair<int, QByteArray>> handed;
            EXPECT_TRUE(FileLineReader::read(path, [&](int number, QByteArrayView line) {
                if (literal->find(line) >= 0)
                    handed.emplace_back(number, line.toByteArray());
                return true;
            }, {}, literal));
            EXPECT_EQ(handed, wanted);
            EXPECT_FALSE(wanted.empty() && index != 1);
        }
        ++index;
    }
}

TEST(FileLineReaderTest, OnlyRegularFilesAreRead)
{
    ScratchDir scratch;
    const QByteArray pipe = QFile::encodeName(scratch.file("pipe"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const auto any = [](int, QByteArrayView) { return true; };
    EXPECT_FALSE(FileLineReader::read(pipe, any)) << "a named pipe is not waited on";
    EXPECT_FALSE(FileLineReader::read(QFile::encodeName(scratch.path()), any));
}

} // namespace
} // namespace tovan::test
