/*
 * Tests for FolderWatcher, which reports changed folders through its `foldersChanged` signal. Each
 * test creates a watcher with a RecordingOutput and options, attaches a Reports collector, watches
 * canonical folder paths, then changes files and runs the Qt event loop through `Reports::waitFor`
 * until the expected report arrives or time runs out. The checks cover in-place rewrites, bursts
 * merged into one report, duplicate paths watched once, re-watching a recreated folder, polling
 * past the budget with a single notice, and the bounds of `defaultBudget`.
 */
#include "platform/FolderWatcher.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace tovan {
namespace {

using test::RecordingOutput;
using test::ScratchDir;

// Collects the folders reported until `done` holds or a few seconds passed.
class Reports
{
public:
    // The watcher itself is the connection context, and each emission adds one entry to `batches`.
    // The batch count therefore equals the number of reports.
    explicit Reports(FolderWatcher &watcher)
    {
        QObject::connect(&watcher, &FolderWatcher::foldersChanged, &watcher,
                         [this](const QStringList &folders) { batches.append(folders); });
    }
    // Events are processed in slices of up to 20 ms. The final call to `done()` means a condition
    // met just as the deadline expires still counts as success.
    bool waitFor(const std::function<bool()> &done, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return done();
    }
    bool reported(const QString &folder) const
    {
        return std::any_of(batches.cbegin(), batches.cend(), [&](const QStringList &b) { return b.contains(folder); });
    }
    QList<QStringList> batches;
};

void rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // the same file, no rename: the case plain folder watches miss
    file.write(bytes);
}

TEST(FolderWatcherTest, InPlaceRewritesAreSeenAndBurstsReportedOnce)
{
    ScratchDir dir;
    const QString file = dir.write("src/A.java", "class A {}");
    // Reports are compared as strings, so the expected folder is given in canonical form.
    const QString folder = QFileInfo(dir.path() + "/src").canonicalFilePath();
    RecordingOutput output;
    FolderWatcher watcher(output, {});
    Reports reports(watcher);
    watcher.watch(folder);
    // The path `src/../src` resolves to the same folder, and `watchCount` stays at 1.
    watcher.watch(dir.path() + "/src/../src"); // the same real folder, watched once
    EXPECT_EQ(watcher.watchCount(), 1);

    rewriteInPlace(file, "class B {}");
    // Twenty more rewrites follow at once, forming the burst that should produce only one report.
    for (int i = 0; i < 20; ++i)
        rewriteInPlace(file, QByteArray::number(i));
    ASSERT_TRUE(reports.waitFor([&] { return reports.reported(folder); }));
    QCoreApplication::processEvents();
    // The condition is never true, so this simply keeps the event loop running for 400 ms to catch
    // any late second report.
    reports.waitFor([] { return false; }, 400);
    EXPECT_EQ(reports.batches.size(), 1) << "a burst settles into one report";
    // Watching within the budget writes nothing to the output.
    EXPECT_TRUE(output.lines().isEmpty());
}

TEST(FolderWatcherTest, AFolderDeletedAndMadeAgainIsWatchedAgain)
{
    ScratchDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = base + "/gone";
    QDir().mkpath(folder);
    RecordingOutput output;
    FolderWatcher watcher(output, {});
    Reports reports(watcher);
    watcher.watch(folder);
    // Removing the watched folder must itself be reported for that folder.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(reports.waitFor([&] { return reports.reported(folder); }));
    reports.batches.clear();
    QDir().mkpath(folder);
    // The test waits until the recreated folder is back in `watchedFolders` before creating a
    // file, so the next report comes from the renewed watch.
    ASSERT_TRUE(reports.waitFor([&] { return watcher.watchedFolders().contains(folder); }));
    reports.batches.clear();
    QFile made(folder + "/new.txt");
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    EXPECT_TRUE(reports.waitFor([&] { return reports.reported(folder); }));
}

TEST(FolderWatcherTest, FoldersBeyondTheBudgetArePolledWithOneNotice)
{
    ScratchDir dir;
    RecordingOutput output;
    // With a budget of 2 and four folders, the last two are polled every 100 ms instead of being
    // watched.
    FolderWatcher watcher(output, {.budget = 2, .pollIntervalMs = 100});
    Reports reports(watcher);
    QStringList folders;
    for (int i = 0; i < 4; ++i) {
        // `write` returns the file's path, and `canonicalPath` of that is the folder holding it.
        folders << QFileInfo(dir.write(QStringLiteral("f%1/x.txt").arg(i), "x")).canonicalPath();
        watcher.watch(folders.last());
    }
    EXPECT_EQ(watcher.watchCount(), 2);
    EXPECT_EQ(watcher.pollCount(), 2);
    EXPECT_TRUE(watcher.isPolled(folders[3]));
    // A polled folder sees a new file at the next poll.
    dir.write("f3/y.txt", "y");
    EXPECT_TRUE(reports.waitFor([&] { return reports.reported(folders[3]); }));
    QCoreApplication::processEvents();
    const QStringList lines = output.lines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    // The notice is emitted once and names the 2 polled folders, not one line per folder.
    EXPECT_TRUE(lines[0].startsWith("Notice: 2 folders")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("max_user_watches"));
}

TEST(FolderWatcherTest, BudgetFollowsTheSystemLimit)
{
    // Whatever the system limit, the budget must lie between 1 and 8192.
    const int budget = FolderWatcher::defaultBudget();
    EXPECT_GE(budget, 1);
    EXPECT_LE(budget, 8192);
}

} // namespace
} // namespace tovan
