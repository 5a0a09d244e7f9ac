/*
 * Tests Profile, an INI-style file of sections and keys: reading integers and strings, saving and
 * rereading, keeping comments on save, and refusing to overwrite a file it could not load, which
 * it reports with a single warning.
 */
#include "AppTestSupport.h"
#include "app/Profile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

TEST(Profile, ReadsIntegersStringsAndDefaults)
{
    ScratchDir dir;
    // CRLF line ends, spaces around the equals sign and a ';' comment line must all be accepted.
    const QString path = dir.write("Tovan.ini", "[TabInfo]\r\nTabSize=4\r\nindentopenbrace = -3 spaces\r\n"
                                                "; comment\r\n[Preferences]\r\nWorkingDirectoryPath=/home/a b\r\n");
    Profile profile(path);
    RecordingOutput out;
    ASSERT_TRUE(profile.load(out));
    EXPECT_EQ(profile.readInt("TabInfo", "TabSize", 2), 4);
    // Section and key match in any letter case, and "-3 spaces" reads as -3.
    EXPECT_EQ(profile.readInt("tabinfo", "IndentOpenBrace", 0), -3);
    EXPECT_EQ(profile.readInt("TabInfo", "Missing", 7), 7);
    // Text that is not a number yields the given default, 9.
    EXPECT_EQ(profile.readInt("Preferences", "WorkingDirectoryPath", 9), 9);
    EXPECT_EQ(profile.readString("Preferences", "WorkingDirectoryPath"), "/home/a b");
    EXPECT_TRUE(out.lines().isEmpty());
}

TEST(Profile, SaveRoundTripsAndReplacesAtomically)
{
    ScratchDir dir;
    const QString path = dir.file("Tovan.ini");
    RecordingOutput out;
    Profile written(path);
    written.writeInt("TabInfo", "TabSize", 8);
    written.writeString("Preferences", "CurrentUserDirectoryPath", "/tmp/x");
    // Writing the same key again replaces the earlier 8, so 3 is read back.
    written.writeInt("TabInfo", "TabSize", 3);
    ASSERT_TRUE(written.save(out));

    Profile read(path);
    ASSERT_TRUE(read.load(out));
    EXPECT_EQ(read.readInt("TabInfo", "TabSize", 0), 3);
    EXPECT_EQ(read.readString("Preferences", "CurrentUserDirectoryPath"), "/tmp/x");
}

TEST(Profile, SaveKeepsTheUsersComments)
{
    ScratchDir dir;
    const QString path = dir.write("Tovan.ini", "; my settings\n[TabInfo]\n# wide tabs\nTabSize=8\n");
    Profile profile(path);
    RecordingOutput out;
    ASSERT_TRUE(profile.load(out));
    profile.writeInt("TabInfo", "TabSize", 4);
    profile.writeInt("TabInfo", "IndentComment", 1);
    ASSERT_TRUE(profile.save(out));
    // Comments stay in place, the changed key keeps its position, and the new key joins the end of
    // its section. Save also puts a blank line before the section header.
    EXPECT_EQ(tovan::test::readBytes(path), "; my settings\n\n[TabInfo]\n# wide tabs\nTabSize=4\nIndentComment=1\n");
}

TEST(Profile, DamagedFileIsReportedAndNeverOverwritten)
{
    const QByteArray damaged[] = {
        QByteArray("\x01\x02\0binary\xff", 10),         // not text
        QByteArray("[TabInfo]\nTabSize=4\n[Prefer"),        // cut off inside a section name
        QByteArray("[TabInfo]\nTabSize=4\nIndentCo"),       // cut off inside a key
        QByteArray("[Preferences]\nWorkingDirectoryPath=/home/j\xf6rg\n"), // not UTF-8: rewriting would change it
    };
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        ScratchDir dir;
        const QString path = dir.write("Tovan.ini", bytes);
        Profile profile(path);
        RecordingOutput out;
        EXPECT_FALSE(profile.load(out));
        EXPECT_TRUE(profile.isDamaged());
        ASSERT_EQ(out.lines().size(), 1);
        EXPECT_TRUE(out.lines()[0].startsWith("Warning: "));
        EXPECT_TRUE(out.lines()[0].contains(path));
        // A damaged profile reads as empty, so the default 2 is returned.
        EXPECT_EQ(profile.readInt("TabInfo", "TabSize", 2), 2);

        profile.writeInt("TabInfo", "TabSize", 5);
        EXPECT_FALSE(profile.save(out));
        // Save refuses without adding a second warning, and the file keeps its original bytes.
        EXPECT_EQ(out.lines().size(), 1);
        EXPECT_EQ(tovan::test::readBytes(path), bytes);
    }
}

TEST(Profile, ReadsUtf8WithByteOrderMarkAndTabs)
{
    ScratchDir dir;
    // A UTF-8 byte order mark at the start and a tab after the equals sign must not become part of
    // the section name or the value.
    const QString path = dir.write("Tovan.ini", "\xEF\xBB\xBF[Preferences]\r\nWorkingDirectoryPath=\t/home/j\xC3\xB6rg\r\n");
    Profile profile(path);
    RecordingOutput out;
    ASSERT_TRUE(profile.load(out));
    EXPECT_EQ(profile.readString("Preferences", "WorkingDirectoryPath"), QString::fromUtf8("/home/j\xC3\xB6rg"));
}

TEST(Profile, UnwritableFolderIsReported)
{
    Profile profile("/nonexistent-folder/Tovan.ini");
    RecordingOutput out;
    profile.writeInt("A", "B", 1);
    EXPECT_FALSE(profile.save(out));
    ASSERT_EQ(out.lines().size(), 1);
    EXPECT_TRUE(out.lines()[0].startsWith("Warning: cannot write"));
}
