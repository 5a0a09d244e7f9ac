// Renames, moves, copies and deletes on real temporary trees: nothing existing is replaced, links are never
// followed, and sizes add up past 32 bits.
#include "platform/DiskOperations.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan::test {
namespace {

// Returns the sentinel "<missing>" when the path cannot be opened for reading, which lets the
// cases compare a gone file as ordinary contents.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(DiskOperationsTest, MovesAndCopiesNeverReplaceWhatExists)
{
    using Status = DiskResult::Status;
    struct Case
    {
        const char *operation; // move, copy or replace (a copy that may replace a file)
        const char *from;
        const char *to;
        Status status;
        const char *fromAfter; // contents afterwards; "<missing>" when gone
        const char *toAfter;
    };
    // Each case runs on a fresh tree of a.txt ("A"), b.txt ("B"), B.TXT ("b-upper"), an empty sub
    // folder and the absolute link link-to-a. The case-differing names rely on a case-sensitive
    // file system. Copying a file onto itself, or onto a link back to it, must fail and leave "A"
    // intact.
    const Case cases[] = {
        {"move", "a.txt", "new.txt", Status::Done, "<missing>", "A"},
        {"move", "a.txt", "b.txt", Status::TargetExists, "A", "B"},
        // Names differing only in case are two files here.
        {"move", "a.txt", "A.txt", Status::Done, "<missing>", "A"},
        {"move", "a.txt", "B.TXT", Status::TargetExists, "A", "b-upper"},
        {"copy", "a.txt", "b.txt", Status::TargetExists, "A", "B"},
        {"copy", "a.txt", "sub/c.txt", Status::Done, "A", "A"},
        {"replace", "a.txt", "b.txt", Status::Done, "A", "A"},
        {"replace", "a.txt", "a.txt", Status::Failed, "A", "A"},
        {"replace", "a.txt", "link-to-a", Status::Failed, "A", "A"},
    };
    // A new ScratchDir per case keeps one case's moves from changing what the next one starts
    // with.
    for (const Case &c : cases) {
        ScratchDir tree;
        tree.write(QStringLiteral("a.txt"), "A");
        tree.write(QStringLiteral("b.txt"), "B");
        tree.write(QStringLiteral("B.TXT"), "b-upper");
        QDir(tree.path()).mkdir(QStringLiteral("sub"));
        QFile::link(tree.file(QStringLiteral("a.txt")), tree.file(QStringLiteral("link-to-a")));
        const QString from = tree.file(QLatin1StringView(c.from));
        const QString to = tree.file(QLatin1StringView(c.to));
        const std::string operation = c.operation;
        // "replace" is a `copy` with the replace flag set. "move" and "copy" both refuse an
        // existing target.
        const DiskResult result = operation == "move" ? disk::move(from, to) : disk::copy(from, to, operation == "replace");
        EXPECT_EQ(result.status, c.status) << c.operation << ' ' << c.to << ' ' << result.error.toStdString();
        EXPECT_EQ(contentOf(from), QByteArray(c.fromAfter)) << c.operation << ' ' << c.to;
        EXPECT_EQ(contentOf(to), QByteArray(c.toAfter)) << c.operation << ' ' << c.to;
        // No temporary copy is left beside the target.
        EXPECT_TRUE(QDir(tree.path()).entryList({QStringLiteral(".*tovan-copy*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

// A folder copy must recreate a relative link as a link and keep the file's permission bits.
// Copying a folder into itself must fail without creating anything.
TEST(DiskOperationsTest, FolderCopiesKeepLinksAndModesAndNeverEnterThemselves)
{
    ScratchDir tree;
    const QString script = tree.write(QStringLiteral("src/run.sh"), "#!/bin/sh\n");
    ::chmod(QFile::encodeName(script).constData(), 0750);
    // The link target is the relative name "run.sh", so a copy that keeps the link text as it is
    // resolves inside the new folder.
    QFile::link(QStringLiteral("run.sh"), tree.file(QStringLiteral("src/link")));
    ASSERT_TRUE(disk::copy(tree.file(QStringLiteral("src")), tree.file(QStringLiteral("dst")), false).ok());
    // A link copied with its relative text resolves to dst/run.sh. A copy that followed the link
    // would make a plain file, which has no link target.
    EXPECT_EQ(QFileInfo(tree.file(QStringLiteral("dst/link"))).symLinkTarget(), tree.file(QStringLiteral("dst/run.sh")));
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(tree.file(QStringLiteral("dst/run.sh"))).constData(), &info), 0);
    // Only the permission bits are compared, so the file-type bits in `st_mode` do not affect the
    // check.
    EXPECT_EQ(info.st_mode & 0777, 0750u);
    // src/inner lies inside src itself.
    EXPECT_EQ(disk::copy(tree.file(QStringLiteral("src")), tree.file(QStringLiteral("src/inner")), false).status,
              DiskResult::Status::Failed);
    EXPECT_FALSE(QFileInfo::exists(tree.file(QStringLiteral("src/inner"))));
    // A folder moves whole, and not onto an existing folder.
    EXPECT_EQ(disk::move(tree.file(QStringLiteral("src")), tree.file(QStringLiteral("dst"))).status,
              DiskResult::Status::TargetExists);
    EXPECT_TRUE(disk::move(tree.file(QStringLiteral("src")), tree.file(QStringLiteral("moved"))).ok());
    // Reading through the link after the move gives the script's text, so the relative link still
    // resolves in its new folder.
    EXPECT_EQ(contentOf(tree.file(QStringLiteral("moved/link"))), QByteArray("#!/bin/sh\n"));
}

TEST(DiskOperationsTest, DeletingForGoodRemovesLinksNotWhatTheyPointAt)
{
    ScratchDir tree;
    tree.write(QStringLiteral("kept/file.txt"), "keep");
    tree.write(QStringLiteral("gone/inner.txt"), "x");
    // The link inside the folder to be deleted points at another folder, kept, which must survive
    // the delete.
    QFile::link(tree.file(QStringLiteral("kept")), tree.file(QStringLiteral("gone/link")));
    // This is the call with `false` as the second argument.
    EXPECT_TRUE(disk::remove(tree.file(QStringLiteral("gone")), false).ok());
    EXPECT_FALSE(QFileInfo::exists(tree.file(QStringLiteral("gone"))));
    // kept/file.txt still holding "keep" shows that the delete removed the link without descending
    // into its target.
    EXPECT_EQ(contentOf(tree.file(QStringLiteral("kept/file.txt"))), QByteArray("keep"));
    // A second delete of a path that is already gone reports Failed rather than Done.
    EXPECT_EQ(disk::remove(tree.file(QStringLiteral("gone")), false).status, DiskResult::Status::Failed);
}

TEST(DiskOperationsTest, FolderSizeCountsPast32BitsAndSurvivesLinkCycles)
{
    ScratchDir tree;
    tree.write(QStringLiteral("a/small.txt"), "12345");
    QFile big(tree.file(QStringLiteral("a/b/big.bin")));
    QDir().mkpath(tree.file(QStringLiteral("a/b")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 3 << 30 is 3221225472 bytes, beyond the largest signed 32-bit value (2147483647). A 32-bit
    // total would overflow here.
    ASSERT_TRUE(big.resize(qint64(3) << 30)); // sparse: takes no space
    big.close();
    // a/b/loop points back at a, so a walk that followed links would never end.
    QFile::link(tree.file(QStringLiteral("a")), tree.file(QStringLiteral("a/b/loop")));
    // The expected total is 3221225472 + 5 = 3221225477, so the loop link adds nothing.
    EXPECT_EQ(disk::folderSize(tree.file(QStringLiteral("a"))), (qint64(3) << 30) + 5);
}

} // namespace
} // namespace tovan::test
