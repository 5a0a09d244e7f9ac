#include "TovanProcess.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::readBytes;
using tovan::test::TovanProcess;

// The real program opens the file named on its command line in an editor window and takes a backup copy of it
// in the Data folder; an unchanged document is not offered for saving at exit, its file is left exactly as it was,
// the backup copy goes with it, and the auxiliary index is written.
TEST(CommandLineFile, OpensTheNamedFileAndLeavesItUntouchedAtExit)
{
    TovanProcess tovan;
    const QByteArray bytes = "caf\xE9\r\nline two\nno final break";
    const QString path = tovan.writeBelowRoot("Documents/named.txt", bytes);
    const QDir backups(tovan.rootPath("Ide/Data/Temp"));
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    const QStringList copies = backups.entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readBytes(backups.filePath(copies.first())), bytes);

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
    EXPECT_TRUE(tovan.prompts().isEmpty()) << tovan.prompts().join(u'\n').toStdString();
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_TRUE(backups.entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(tovan.rootPath("Ide/Data/AuxInfo.bin")));
}

TEST(CommandLineFile, AFileThatCannotBeOpenedIsReportedAndStartUpGoesOn)
{
    TovanProcess tovan;
    const QString missing = tovan.scratchPath("missing/nothing.txt");
    tovan.start({missing});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    ASSERT_EQ(tovan.prompts().size(), 1);
    EXPECT_TRUE(tovan.prompts().first().startsWith(QStringLiteral("Cannot open the file \"") + missing));
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}
