/*
 * Drives FindInFilesJob over files written into a scratch folder and checks both the exact lines
 * it writes to an OutputSink and the result handed to its finished callback. CollectingOutput
 * records those lines under a mutex because the job writes from its own thread, and its optional
 * hook lets a test react to a line as it arrives. The fixture's run helper fills in the folder,
 * starts the job, waits, and checks that the callback fired exactly once. Each expected transcript
 * is a "Searching for" header, one "File ... Line n: text" per matching line, then a count or an
 * error line.
 */
#include "platform/OutputSink.h"
#include "search/FindInFilesJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan::test {
namespace {

// Collects the lines the worker writes, from its thread.
class CollectingOutput : public OutputSink
{
public:
    // The hook runs while m_mutex is still held, so it must not call lines() on this object:
    // std::mutex is not recursive and that would deadlock.
    void output(const QString &text, OutputKind) override
    {
        std::lock_guard lock(m_mutex);
        m_lines << text;
        if (onLine)
            onLine(text);
    }
    // Returns a copy taken under the lock, so the test can read it while the worker may still be
    // appending.
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Called on the worker's thread for each line. The stop test uses it to stop the job from
    // inside its own output.
    std::function<void(const QString &)> onLine;

private:
    // Mutable so that the const lines() can lock it.
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

class FindInFilesJobTest : public ::testing::Test
{
protected:
    // The callback captures locals by reference; this holds only because wait() returns after the
    // callback has run, which the finishedCalls check confirms.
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

// A line holding the needle twice is reported and counted once, so the total is 5 lines, not 6
// occurrences. skip.c and Makefile are taken only through "*.*", and the mask list mixes "; " and
// ";" separators.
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

// With the options caseless, whole-word and regex: "needles" fails both $ and the word test,
// sub/b.java is skipped because subfolders are off, and c.Java passes "?.JAVA" caselessly but has
// text after the needle, so $ fails.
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
    // 3,000,000 bytes before the needle: the line must come out whole and once, and the line after
    // it must still be numbered 3.
    const QByteArray longLine = QByteArray(3'000'000, 'x') + "needle";
    scratch.write("long.txt", "first\n" + longLine + "\nneedle\n");
    const FindInFilesResult result = run({.findWhat = "needle", .fileTypes = "*"});
    const QStringList lines = output.lines();
    // Header, two matches and the count line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], located("long.txt", 2, QString::fromLatin1(longLine)));
    EXPECT_EQ(lines[2], located("long.txt", 3, "needle"));
    EXPECT_EQ(result.matchingLines, 2);
}

// tree/loop points back at tree itself and tree/out leads outside it. b.txt is reported under the
// link's path, and the loop adds nothing because tree is walked only once.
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

// A bad pattern yields no File lines and no count line; the error text from the result is echoed
// after "Error: ".
TEST_F(FindInFilesJobTest, InvalidPatternReportsTheCompilerMessage)
{
    scratch.write("a.txt", "a(\n");
    const FindInFilesResult result = run({.findWhat = "a(", .fileTypes = "*", .options = {.regularExpression = true}});
    ASSERT_FALSE(result.error.isEmpty());
    EXPECT_EQ(output.lines(), (QStringList{"Searching for 'a('...", "Error: " + result.error}));
}

// 200,000 matching lines, so the stop requested on the first reported line lands inside big.txt.
// later.txt is never reached, and the count line still closes the transcript.
TEST_F(FindInFilesJobTest, StopEndsTheSearchInsideALargeFile)
{
    QByteArray big;
    for (int i = 0; i < 200'000; ++i)
        big += "needle line\n";
    scratch.write("big.txt", big);
    scratch.write("later.txt", "needle\n");
    // Built directly instead of through run(), because the hook has to reach the job.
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

TEST_F(FindInFilesJobTest, ManyFilesSearchedAtOnceComeOutInWalkOrder)
{
    // Files of very different sizes, so that the workers finish them out of order: file k holds k matching lines
    // spread over k * 3000 lines, and a large first file makes every later one wait for it.
    QStringList expected{"Searching for 'needle'..."};
    int matches = 0;
    for (int k = 0; k < 24; ++k) {
        // Zero-padded names so that the expected walk order is the name order (f09 before f10).
        const QString name = QString("f%1.txt").arg(k, 2, 10, QChar('0'));
        const int lineCount = (k == 0 ? 200'000 : k * 3000);
        const int every = lineCount / std::max(k, 1);
        QByteArray text;
        for (int line = 1; line <= lineCount; ++line) {
            const bool match = k > 0 && line % every == 0;
            text += match ? QByteArray("a needle ") + QByteArray::number(line) + "\n" : QByteArray("hay\n");
            if (match) {
                expected << located(name, line, QString("a needle %1").arg(line));
                ++matches;
            }
        }
        scratch.write(name, text);
    }
    expected << QString("Found %1 occurrence(s)").arg(matches);
    const FindInFilesResult result = run({.findWhat = "needle", .fileTypes = "*"});
    EXPECT_EQ(output.lines(), expected);
    EXPECT_EQ(result.matchingLines, matches);
}

// b.txt is a FIFO that passes the "*" mask; opening it to read would block until some writer
// appears, so it must be passed over without stalling the search.
TEST_F(FindInFilesJobTest, NamedPipesAreNotWaitedOn)
{
    scratch.write("a.txt", "needle\n");
    const QByteArray pipe = QFile::encodeName(scratch.path() + "/b.txt");
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    scratch.write("c.txt", "needle\n");
    FindInFilesJob job({.findWhat = "needle", .folder = scratch.path(), .fileTypes = "*"}, output);
    job.start();
    bool ended = false;
    // Polls for up to 400 * 50 ms = 20 s.
    for (int i = 0; i < 400 && !ended; ++i) {
        ended = !job.isRunning();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) // let a worker blocked on the pipe go, so that the failure does not hang the suite
        ::close(::open(pipe.constData(), O_RDWR | O_NONBLOCK));
    job.wait();
    EXPECT_TRUE(ended) << "the search waited for a writer on the named pipe";
    EXPECT_EQ(output.lines(), (QStringList{"Searching for 'needle'...", located("a.txt", 1, "needle"),
                                           located("c.txt", 1, "needle"), "Found 2 occurrence(s)"}));
}

// Twenty 1,000,000-byte files without a needle keep the job busy; leaving the scope while it runs
// must stop it and still let it write its count line. Only the "Found " prefix is compared.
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
