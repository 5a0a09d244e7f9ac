// The registry stand-in over a real registry.ini: roots, names in any case, values of every kind, escapes and a
// damaged file.
#include "app/RegistryStandIn.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// scriptRoot accepts only the classes-root and local-machine names, in any letter case, and
// returns them in upper case. Anything else gives no value, shown here as the empty string; this
// includes the current-user root and a name with an extra letter.
TEST(RegistryStandIn, ScriptRootsAreTheTwoNamedInAnyCase)
{
    const struct {
        const char *root;
        const char *expected;
    } cases[] = {
        {"HKEY_CLASSES_ROOT", "HKEY_CLASSES_ROOT"},
        {"hkey_local_machine", "HKEY_LOCAL_MACHINE"},
        {"HKEY_CURRENT_USER", ""},
        {"", ""},
        {"HKEY_CLASSES_ROOTS", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RegistryStandIn::scriptRoot(c.root).value_or(QString()), c.expected) << c.root;
}

TEST(RegistryStandIn, ValuesSurviveASaveWhateverTheirPathsNamesAndTextHold)
{
    ScratchDir folder;
    RecordingOutput output;
    const QString path = folder.file("registry.ini");
    const QString root = QStringLiteral("HKEY_LOCAL_MACHINE");
    {
        RegistryStandIn registry(path);
        registry.load(output);
        registry.writeString(root, "SOFTWARE\\Tovan", "", "default value");
        // Uses a forward slash where the line above uses a backslash, and the value holds line
        // breaks, brackets, an equals sign and a percent sign. The reads below swap the separator
        // and letter case and still find both values.
        registry.writeString(root, "SOFTWARE/Tovan", "Name", "line one\nline two \r [x]=y % ");
        // Key and value names holding brackets, an equals sign or "@" must also survive the file
        // format.
        registry.writeString(root, "a]b[c", "k=v", "odd");
        registry.writeString(root, "a", "[section]", "bracketed");
        registry.writeString(root, "a", "@", "at");
        registry.writeBinary(RegistryStandIn::currentUserRoot(), "SOFTWARE/Tovan/ToolBar.Main", "ToolBarState",
                             QByteArray("\x2c\0\0\0\x01", 5));
        ASSERT_TRUE(registry.save(output)) << output.joined().toStdString();
    }
    RegistryStandIn registry(path);
    ASSERT_TRUE(registry.load(output)) << output.joined().toStdString();
    EXPECT_EQ(registry.readString(root, "software/tovan", "").value_or("-"), "default value");
    EXPECT_EQ(registry.readString(root, "SOFTWARE\\TOVAN", "name").value_or("-"), "line one\nline two \r [x]=y % ");
    EXPECT_EQ(registry.readString(root, "a]b[c", "K=V").value_or("-"), "odd");
    EXPECT_EQ(registry.readString(root, "a", "[section]").value_or("-"), "bracketed");
    EXPECT_EQ(registry.readString(root, "a", "@").value_or("-"), "at");
    EXPECT_FALSE(registry.readString(root, "a", "").has_value()); // "@" is a name, not the default value
    EXPECT_FALSE(registry.readString(root, "missing", "x").has_value());
    // A value that is not a string reads as none.
    const QString toolBar = QStringLiteral("SOFTWARE/Tovan/ToolBar.Main");
    EXPECT_FALSE(registry.readString(RegistryStandIn::currentUserRoot(), toolBar, "ToolBarState").has_value());
    EXPECT_EQ(registry.readBinary(RegistryStandIn::currentUserRoot(), toolBar, "ToolBarState"),
              QByteArray("\x2c\0\0\0\x01", 5));
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();
}

TEST(RegistryStandIn, ADamagedFileIsReportedOnceAndNeverWrittenOver)
{
    ScratchDir folder;
    RecordingOutput output;
    const QByteArray damage("\0\x01garbage without sections\xff", 27);
    const QString path = folder.write("registry.ini", damage);
    RegistryStandIn registry(path);
    EXPECT_FALSE(registry.load(output));
    ASSERT_EQ(output.lines().size(), 1);
    EXPECT_TRUE(output.lines().front().startsWith("Warning: ")) << output.joined().toStdString();
    registry.writeString("HKEY_CLASSES_ROOT", "x", "y", "z");
    // The save result is not checked here; the check is that the file's bytes are unchanged
    // afterwards.
    registry.save(output);
    EXPECT_EQ(readBytes(path), damage);
}

} // namespace
} // namespace tovan::test
