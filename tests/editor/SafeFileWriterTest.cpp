#include "editor/SafeFileWriter.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovan;
using tovan::test::readBytes;
using tovan::test::ScratchDir;

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(SafeFileWriter, SafeSaveReplacesTheFileInOneRenameKeepingItsPermissions)
{
    ScratchDir dir;
    const QString target = dir.write("A.java", "old text that is longer than the new one\n");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(SafeFileWriter::write(link, "new\n", true).ok);

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(real), "new\n");
}

TEST(SafeFileWriter, DirectWriteNeverLeavesTheFileLongerThanWritten)
{
    ScratchDir dir;
    const QString target = dir.write("A.txt", QByteArray(1000, 'x'));
    const ino_t before = inodeOf(target);

    ASSERT_TRUE(SafeFileWriter::write(target, "short", false).ok);

    EXPECT_EQ(readBytes(target), "short");
    EXPECT_EQ(inodeOf(target), before);
}

TEST(SafeFileWriter, NewFileIsWrittenDirectlyInBothModes)
{
    ScratchDir dir;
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
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int);
};

TEST(SafeFileWriter, FailedSafeSaveLeavesTheOriginalWholeAndNamesBothFiles)
{
    ScratchDir dir;
    const QString target = dir.write("A.txt", "original");
    SafeFileWriter::Outcome outcome;
    {
        const FileSizeLimit limit(4096);
        outcome = SafeFileWriter::write(target, QByteArray(10000, 'n'), true);
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(target)) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(dir.path() + "/tvn")) << outcome.message.toStdString();
    EXPECT_EQ(readBytes(target), "original");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"A.txt"});
}

TEST(SafeFileWriter, FailedDirectWriteEndsTheFileWhereWritingStopped)
{
    ScratchDir dir;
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
    const SafeFileWriter::Outcome outcome = SafeFileWriter::write(dir.file("sub"), "x", true);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(QFileInfo(dir.file("sub")).isDir());
}
