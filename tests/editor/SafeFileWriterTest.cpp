/*
 * Exercises SafeFileWriter::write in two modes: a safe save that replaces the target in one
 * rename, and a direct write that rewrites the existing file in place. Helpers read inode numbers
 * and folder listings, so a test can tell a replaced file from one rewritten in place and can spot
 * leftover temporary files. pieces() feeds the writer through its ByteSource. FileSizeLimit lowers
 * the process's file-size limit so that writes fail at a chosen size, which shows what each mode
 * leaves behind after a failure. KeptCopies supplies the CopyKeeper that the writer calls before
 * an in-place write, and records every copy it made.
 */
#include "editor/SafeFileWriter.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovan;
using tovan::test::readBytes;
using tovan::test::ScratchDir;
using tovan::test::UnwritableFolder;

namespace {

// Returns the file's inode number, which stays the same when a file is rewritten in place and
// changes when a rename replaces it. The stat result is not checked, so on failure the
// zero-initialised field is returned.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

// Lists only files, including dot files, so a hidden temporary file beside the target shows up,
// while folders such as the "copies" folder of KeptCopies never do.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// A byte source handing out the given pieces in turn.
SafeFileWriter::ByteSource pieces(QList<QByteArray> parts)
{
    // The lambda owns the list and a cursor. Each call hands out the next piece, then empty views
    // once all are given. The views point into the captured list, so they stay valid for as long
    // as the source lives.
    return [parts = std::move(parts), next = qsizetype(0)]() mutable {
        return next < parts.size() ? QByteArrayView(parts[next++]) : QByteArrayView();
    };
}

} // namespace

TEST(SafeFileWriter, SafeSaveReplacesTheFileInOneRenameKeepingItsPermissions)
{
    ScratchDir dir;
    const QString target = dir.write("A.java", "old text that is longer than the new one\n");
    // Owner-only read, write and execute bits. Because the test process owns the file, Qt reports
    // the same bits under both the owner and the user flags, which is what the check after the
    // save expects.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Taken before the save, so the check below can prove that the target is a new file and not
    // the old one rewritten.
    const ino_t before = inodeOf(target);

    const SafeFileWriter::Outcome outcome = SafeFileWriter::write(target, "new\n", true);

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(readBytes(target), "new\n");
    EXPECT_NE(inodeOf(target), before);   // replaced, not rewritten in place
    EXPECT_EQ(QFile::permissions(target),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"A.java"});   // no temporary file left
}

TEST(SafeFileWriter, SafeSaveThroughASymbolicLinkReplacesTheFileItNames)
{
    ScratchDir dir;
    const QString real = dir.write("real.txt", "old\n");
    const QString link = dir.file("link.txt");
    // The target is a symbolic link. The save must follow it and replace the real file, and the
    // link itself must stay a link.
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(SafeFileWriter::write(link, "new\n", true).ok);

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(real), "new\n");
}

TEST(SafeFileWriter, DirectWriteNeverLeavesTheFileLongerThanWritten)
{
    ScratchDir dir;
    // The old contents are 1000 bytes, so a stale tail would show if the direct write did not cut
    // the file to the 5 bytes written.
    const QString target = dir.write("A.txt", QByteArray(1000, 'x'));
    const ino_t before = inodeOf(target);

    ASSERT_TRUE(SafeFileWriter::write(target, "short", false).ok);

    EXPECT_EQ(readBytes(target), "short");
    // Same inode: the direct mode rewrote the existing file rather than replacing it.
    EXPECT_EQ(inodeOf(target), before);
}

TEST(SafeFileWriter, NewFileIsWrittenDirectlyInBothModes)
{
    ScratchDir dir;
    // A target that does not exist yet is created in either mode, since there is no old file to
    // replace.
    for (bool safe : {true, false}) {
        const QString target = dir.file(safe ? "safe.txt" : "direct.txt");
        ASSERT_TRUE(SafeFileWriter::write(target, "text", safe).ok);
        EXPECT_EQ(readBytes(target), "text");
    }
}

// Writes beyond a file-size limit fail even for the superuser, which makes a full disk reproducible.
class FileSizeLimit
{
public:
    // Saves the current limit, ignores SIGXFSZ so that an oversized write fails with an error
    // instead of ending the process, then lowers only the soft limit. The hard limit is kept,
    // which lets the destructor raise the soft limit back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit and the previous handler. Tests create the object in an inner block
    // so the limit is lifted before results are read.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int);
};

TEST(SafeFileWriter, FailedSafeSaveLeavesTheOriginalWholeAndNothingBesideIt)
{
    // Tries both ways of making the temporary file, set by the third field of the options:
    // unnamed, or hidden beside the target.
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "hidden temporary file");
        ScratchDir dir;
        const QString target = dir.write("A.txt", "original");
        const QByteArray bytes(10000, 'n');
        SafeFileWriter::Outcome outcome;
        {
            // 10000 bytes against a 4096-byte limit, so writing the temporary file fails part way
            // through.
            const FileSizeLimit limit(4096);
            outcome = SafeFileWriter::write(target, pieces({bytes}), bytes.size(), {true, {}, unnamed});
        }
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(target)) << outcome.message.toStdString();
        EXPECT_EQ(readBytes(target), "original");
        // The partly written temporary file must be gone and the original untouched.
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"A.txt"});
    }
}

// While the bytes are written the temporary file is either invisible or hidden under a name made from the target's,
// so a crash mid-save leaves nothing, or a file the next save of that target recognises.
TEST(SafeFileWriter, TemporaryFileIsUnnamedWhereSupportedElseHiddenBesideTheTarget)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "hidden temporary file");
        ScratchDir dir;
        const QString target = dir.write("A.java", "old\n");
        QStringList whileWriting;
        // Wraps a one-piece source so that the folder is listed at the moment the writer asks for
        // bytes, that is, while the temporary file exists.
        const SafeFileWriter::ByteSource source = [&, next = pieces({"new\n"})]() mutable {
            whileWriting = entriesOf(dir.path());
            return next();
        };
        ASSERT_TRUE(SafeFileWriter::write(target, source, 4, {true, {}, unnamed}).ok);
        EXPECT_EQ(readBytes(target), "new\n");
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"A.java"});
        if (unnamed) {
            // An unnamed temporary file has no folder entry, so only the target is listed.
            EXPECT_EQ(whileWriting, QStringList{"A.java"});
        } else {
            ASSERT_EQ(whileWriting.size(), 2) << whileWriting.join(u' ').toStdString();
            // The hidden name is a dot, the target's name, the save marker and six letters or
            // digits. It sorts before "A.java" because '.' comes before 'A'.
            EXPECT_TRUE(QRegularExpression(R"(^\.A\.java\.tovan-save-[A-Za-z0-9]{6}$)").match(whileWriting[0]).hasMatch())
                << whileWriting[0].toStdString();
        }
    }
}

TEST(SafeFileWriter, TemporaryFilesAnInterruptedSaveLeftAreRemovedAtTheNextSaveOfThatFile)
{
    ScratchDir dir;
    const QString target = dir.write("A.java", "old\n");
    // Only the first name has the target's name and a six-character suffix. The second belongs to
    // another file and the third has a longer suffix, so both must survive the save.
    for (const char *name : {".A.java.tovan-save-x1Y2z3", ".B.java.tovan-save-x1Y2z3", ".A.java.tovan-save-longer1"})
        dir.write(name, "left behind");

    ASSERT_TRUE(SafeFileWriter::write(target, "new\n", true).ok);

    EXPECT_EQ(entriesOf(dir.path()), (QStringList{".A.java.tovan-save-longer1", ".B.java.tovan-save-x1Y2z3", "A.java"}));
}

// The copy keeper of these tests: copies the file beside the scratch folder's "copies" and says where.
struct KeptCopies
{
    // Creates the copies folder up front, because QFile::copy does not create missing folders.
    explicit KeptCopies(const ScratchDir &dir) : folder(dir.file("copies")) { QDir().mkpath(folder); }
    SafeFileWriter::CopyKeeper keeper()
    {
        // Numbers each copy by how many were made so far, so copies never overwrite each other. An
        // empty string tells the writer that no copy could be kept. The lambda captures this, so
        // the KeptCopies object must outlive the keeper.
        return [this](const QString &target) {
            const QString copy = folder + QStringLiteral("/copy%1").arg(made.size());
            if (!QFile::copy(target, copy))
                return QString();
            made << copy;
            return copy;
        };
    }
    QString folder;
    QStringList made;
};

TEST(SafeFileWriter, HardLinkedFileIsWrittenInPlaceSoEveryNameSeesTheNewText)
{
    ScratchDir dir;
    const QString target = dir.write("A.java", "old text\n");
    const QString other = dir.file("B.java");
    // A second hard link to the same inode. Replacing A.java by a rename would leave B.java with
    // the old text, so the writer has to write in place.
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t before = inodeOf(target);
    KeptCopies copies(dir);

    const SafeFileWriter::Outcome outcome = SafeFileWriter::write(target, pieces({"new\n"}), 4, {true, copies.keeper()});

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.notice.isEmpty());
    EXPECT_EQ(readBytes(other), "new\n");
    EXPECT_EQ(inodeOf(target), before);
    ASSERT_EQ(copies.made.size(), 1);   // kept before writing, dropped once the write succeeded
    // The copy kept before the write was deleted once the write succeeded.
    EXPECT_FALSE(QFileInfo::exists(copies.made[0]));

    // A failed in-place write names the copy that holds the old text.
    SafeFileWriter::Outcome failed;
    {
        const FileSizeLimit limit(4096);
        // The 4096-byte limit makes the in-place write fail. The copy taken first holds the
        // previous save's text "new\n".
        failed = SafeFileWriter::write(target, pieces({QByteArray(10000, 'n')}), 10000, {true, copies.keeper()});
    }
    EXPECT_FALSE(failed.ok);
    ASSERT_EQ(copies.made.size(), 2);
    EXPECT_TRUE(failed.message.contains(copies.made[1])) << failed.message.toStdString();
    EXPECT_EQ(readBytes(copies.made[1]), "new\n");
}

TEST(SafeFileWriter, FileInAFolderWithoutRoomForATemporaryFileIsWrittenInPlaceOnlyAfterACopy)
{
    ScratchDir dir;
    const QString target = dir.write("locked/A.txt", "old\n");
    KeptCopies copies(dir);
    // A keeper that reports failure by returning an empty path.
    const SafeFileWriter::CopyKeeper noCopy = [](const QString &) { return QString(); };
    // In order: with no keeper the save fails because no temporary file can be made; with a
    // failing keeper it refuses to write in place; with a working keeper it writes in place and
    // returns a notice.
    const struct { const char *name; SafeFileWriter::CopyKeeper keeper; bool ok; const char *message; } cases[] = {
        {"no copy keeper", {}, false, "Cannot create a temporary file in"},
        {"no copy could be kept", noCopy, false, "no copy of its contents could be kept"},
        {"copy kept", copies.keeper(), true, ""},
    };
    // Locked after the target was written, so the only thing that fails is creating a file beside
    // it. holds() confirms the lock took effect.
    const UnwritableFolder locked(dir.file("locked"));
    ASSERT_TRUE(locked.holds());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SafeFileWriter::Outcome outcome = SafeFileWriter::write(target, pieces({"new\n"}), 4, {true, c.keeper});
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_TRUE(outcome.message.contains(QLatin1StringView(c.message))) << outcome.message.toStdString();
        EXPECT_EQ(readBytes(target), c.ok ? "new\n" : "old\n");
        if (c.ok) {
            EXPECT_TRUE(outcome.notice.startsWith("Notice: \"" + target + "\" was written in place"))
                << outcome.notice.toStdString();
        }
    }
    // Only the third case kept a copy.
    EXPECT_EQ(copies.made.size(), 1);
}

TEST(SafeFileWriter, FailedDirectWriteEndsTheFileWhereWritingStopped)
{
    ScratchDir dir;
    // 20000 old bytes against a 4096-byte limit. The write stops after 4096 of its 10000 bytes,
    // and the old bytes beyond that point must be gone.
    const QString target = dir.write("A.txt", QByteArray(20000, 'o'));
    SafeFileWriter::Outcome outcome;
    {
        const FileSizeLimit limit(4096);
        outcome = SafeFileWriter::write(target, QByteArray(10000, 'n'), false);
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(target));
    // Neither the old tail nor padding stays behind what was written.
    EXPECT_EQ(readBytes(target), QByteArray(4096, 'n'));
}

TEST(SafeFileWriter, AFolderIsNotReplaced)
{
    ScratchDir dir;
    QDir().mkpath(dir.file("sub"));
    // A folder at the target's path must make the save fail, and the folder must still be there.
    const SafeFileWriter::Outcome outcome = SafeFileWriter::write(dir.file("sub"), "x", true);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(QFileInfo(dir.file("sub")).isDir());
}
