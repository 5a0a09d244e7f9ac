#include "platform/OutputSink.h"
#include "search/FindInFilesJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <mutex>

namespace tovan::test {
namespace {

// Collects the lines the worker writes, from its thread.
class CollectingOutput : public OutputSink
{
public:
    void output(const QString &text, OutputKind) override
    {
        std::lock_guard lock(m_mutex);
        m_lines << text;
        if (onLine)
            onLine(text);
    }
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::function<void(const QString &)> onLine;

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

class FindInFilesJobTest : public ::testing::Test
{
protected:
    FindInFilesResult run(FindInFilesRequest request)
    {
        if (request.folder.isEmpty())
            request.folder = scratch.path();
        FindInFilesJob job(request, output);
        int finishedCalls = 0;
        FindInFilesResult result;
        job.setFinishedCallback([&](const FindInFilesResult &r) {
            ++finishedCalls;
            result = r;
        });
        job.start();
        job.wait();
        EXPECT_FALSE(job.isRunning());
        EXPECT_EQ(finishedCalls, 1);
        return result;
    }
    QString located(const QString &relative, int line, const QString &text) const
    {
        return QStringLiteral("File \"%1/%2\" Line %3: %4").arg(scratch.path(), relative).arg(line).arg(text);
    }

    ScratchDir scratch;
    CollectingOutput output;
};

TEST_F(FindInFilesJobTest, ReportsEachMatchingLineOnceAndCountsThem)
{
    scratch.write("A.java", "class A {\r\n  int needle; // needle twice\r\n}\r\n");
    scratch.write("notes.TXT", "old\rneedle in a CR file\rend");
    scratch.write("skip.c", "needle");
    scratch.write("Makefile", "needle:\n");
    scratch.write("sub/B.java", "needle\n");
    const FindInFilesResult result = run({.findWhat = "needle", .fileTypes = "*.java; *.txt;*.*"});
    EXPECT_EQ(output.lines(), (QStringList{
                                  "Searching for 'needle'...",
                                  located("A.java", 2, "  int needle; // needle twice"),
                                  located("Makefile", 1, "needle:"),
                                  located("notes.TXT", 2, "needle in a CR file"),
                                  located("skip.c", 1, "needle"),
                                  located("sub/B.java", 1, "needle"),
                                  "Found 5 occurrence(s)",
                              }));
    EXPECT_EQ(result.matchingLines, 5);
    EXPECT_FALSE(result.stopped);
}

TEST_F(FindInFilesJobTest, OptionsMasksAndSubFolders)
{
    scratch.write("a.java", "Needle\nneedles\n");
    scratch.write("sub/b.java", "needle\n");
    scratch.write("c.Java", "x needle2 y\n");
    const FindInFilesResult result = run({.findWhat = "ne+dle$",
                                          .fileTypes = "?.JAVA",
                                          .options = {.caseSensitive = false, .wholeWord = true, .regularExpression = true},
                                          .searchSubFolders = false});
    EXPECT_EQ(output.lines(), (QStringList{"Searching for 'ne+dle$'...", located("a.java", 1, "Needle"),
                                           "Found 1 occurrence(s)"}));
    EXPECT_EQ(result.matchingLines, 1);
}

TEST_F(FindInFilesJobTest, MatchAtTheEndOfAVeryLongLineIsFoundOnce)
{
    const QByteArray longLine = QByteArray(3'000'000, 'x') + "needle";
    scratch.write("long.txt", "first\n" + longLine + "\nneedle\n");
    const FindInFilesResult result = run({.findWhat = "needle", .fileTypes = "*"});
    const QStringList lines = output.lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], located("long.txt", 2, QString::fromLatin1(longLine)));
    EXPECT_EQ(lines[2], located("long.txt", 3, "needle"));
    EXPECT_EQ(result.matchingLines, 2);
}

TEST_F(FindInFilesJobTest, LinkedFoldersAreFollowedAndEachRealFolderWalkedOnce)
{
    scratch.write("tree/a.txt", "needle\n");
    scratch.write("outside/b.txt", "needle\n");
    ASSERT_TRUE(QFile::link(scratch.path() + "/tree", scratch.path() + "/tree/loop"));
    ASSERT_TRUE(QFile::link(scratch.path() + "/outside", scratch.path() + "/tree/out"));
    const FindInFilesResult result = run({.findWhat = "needle", .folder = scratch.path() + "/tree", .fileTypes = "*.txt"});
    EXPECT_EQ(output.lines(), (QStringList{"Searching for 'needle'...", located("tree/a.txt", 1, "needle"),
                                           located("tree/out/b.txt", 1, "needle"), "Found 2 occurrence(s)"}));
    EXPECT_EQ(result.matchingLines, 2);
}

TEST_F(FindInFilesJobTest, InvalidPatternReportsTheCompilerMessage)
{
    scratch.write("a.txt", "a(\n");
    const FindInFilesResult result = run({.findWhat = "a(", .fileTypes = "*", .options = {.regularExpression = true}});
    ASSERT_FALSE(result.error.isEmpty());
    EXPECT_EQ(output.lines(), (QStringList{"Searching for 'a('...", "Error: " + result.error}));
}

TEST_F(FindInFilesJobTest, StopEndsTheSearchInsideALargeFile)
{
    QByteArray big;
    for (int i = 0; i < 200'000; ++i)
        big += "needle line\n";
    scratch.write("big.txt", big);
    scratch.write("later.txt", "needle\n");
    FindInFilesJob job({.findWhat = "needle", .folder = scratch.path(), .fileTypes = "*"}, output);
    output.onLine = [&](const QString &line) {
        if (line.startsWith("File "))
            job.stop();
    };
    FindInFilesResult result;
    job.setFinishedCallback([&](const FindInFilesResult &r) { result = r; });
    job.start();
    job.wait();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.matchingLines, 1);
    EXPECT_EQ(output.lines().last(), "Found 1 occurrence(s)");
}

TEST_F(FindInFilesJobTest, DestroyingARunningJobStopsIt)
{
    QByteArray big;
    for (int i = 0; i < 200'000; ++i)
        big += "line\n";
    for (int i = 0; i < 20; ++i)
        scratch.write(QString("f%1.txt").arg(i), big);
    {
        FindInFilesJob job({.findWhat = "needle", .folder = scratch.path(), .fileTypes = "*"}, output);
        job.start();
    }
    EXPECT_EQ(output.lines().last().left(6), "Found ");
}

} // namespace
} // namespace tovan::test
