#include "app/Profile.h"
#include "platform/OutputSink.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::ScratchDir;

namespace {

class RecordingOutput : public OutputSink
{
public:
    void output(const QString &text, OutputKind) override { lines << text; }
    QStringList lines;
};

} // namespace

TEST(Profile, ReadsIntegersStringsAndDefaults)
{
    ScratchDir dir;
    const QString path = dir.write("Tovan.ini", "[TabInfo]\r\nTabSize=4\r\nindentopenbrace = -3 spaces\r\n"
                                                "; comment\r\n[Preferences]\r\nWorkingDirectoryPath=/home/a b\r\n");
    Profile profile(path);
    RecordingOutput out;
    ASSERT_TRUE(profile.load(out));
    EXPECT_EQ(profile.readInt("TabInfo", "TabSize", 2), 4);
    EXPECT_EQ(profile.readInt("tabinfo", "IndentOpenBrace", 0), -3);
    EXPECT_EQ(profile.readInt("TabInfo", "Missing", 7), 7);
    EXPECT_EQ(profile.readInt("Preferences", "WorkingDirectoryPath", 9), 9);
    EXPECT_EQ(profile.readString("Preferences", "WorkingDirectoryPath"), "/home/a b");
    EXPECT_TRUE(out.lines.isEmpty());
}

TEST(Profile, SaveRoundTripsAndReplacesAtomically)
{
    ScratchDir dir;
    const QString path = dir.file("Tovan.ini");
    RecordingOutput out;
    Profile written(path);
    written.writeInt("TabInfo", "TabSize", 8);
    written.writeString("Preferences", "CurrentUserDirectoryPath", "/tmp/x");
    written.writeInt("TabInfo", "TabSize", 3);
    ASSERT_TRUE(written.save(out));

    Profile read(path);
    ASSERT_TRUE(read.load(out));
    EXPECT_EQ(read.readInt("TabInfo", "TabSize", 0), 3);
    EXPECT_EQ(read.readString("Preferences", "CurrentUserDirectoryPath"), "/tmp/x");
}

TEST(Profile, DamagedFileIsReportedAndNeverOverwritten)
{
    ScratchDir dir;
    const QByteArray garbage("\x01\x02\0binary\xff", 10);
    const QString path = dir.write("Tovan.ini", garbage);
    Profile profile(path);
    RecordingOutput out;
    EXPECT_FALSE(profile.load(out));
    ASSERT_EQ(out.lines.size(), 1);
    EXPECT_TRUE(out.lines[0].startsWith("Warning: "));
    EXPECT_TRUE(out.lines[0].contains(path));
    EXPECT_EQ(profile.readInt("TabInfo", "TabSize", 2), 2);

    profile.writeInt("TabInfo", "TabSize", 5);
    EXPECT_FALSE(profile.save(out));
    EXPECT_EQ(tovan::test::readBytes(path), garbage);
}

TEST(Profile, UnwritableFolderIsReported)
{
    Profile profile("/nonexistent-folder/Tovan.ini");
    RecordingOutput out;
    profile.writeInt("A", "B", 1);
    EXPECT_FALSE(profile.save(out));
    ASSERT_EQ(out.lines.size(), 1);
    EXPECT_TRUE(out.lines[0].startsWith("Warning: cannot write"));
}
