// Hotkeys.bin and the virtual-key codes it stores.
#include "app/HotkeysFile.h"
#include "app/KeyText.h"
#include "app/VirtualKeys.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// Two records used by both HotkeysFile tests.
const QList<HotkeysFile::Record> twoKeys = {
    {"/tools/Java/Compile.script", "F7", 0, 0x76, false},
    {"/tools/Run.script", "Ctrl+Alt+K", 3, 0x4B, true},
};

TEST(HotkeysFile, RecordsRoundTripAndDamageKeepsTheRecordsBeforeIt)
{
    const QByteArray bytes = HotkeysFile::serialize(twoKeys);
    const HotkeysFile::Contents read = HotkeysFile::parse(bytes);
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.records, twoKeys);

    const struct {
        qsizetype keep;
        int records;
    } truncations[] = {{0, 0}, {3, 0}, {4, 0}, {20, 0}, {45, 0}, {46, 1}, {bytes.size() - 1, 2}};
    for (const auto &t : truncations) {
        const HotkeysFile::Contents cut = HotkeysFile::parse(bytes.left(t.keep));
        EXPECT_TRUE(cut.damaged) << t.keep;
        EXPECT_EQ(cut.records, twoKeys.mid(0, t.records)) << t.keep;
    }
    // A string length that claims more than the bytes left is damage, not a read past the end.
    QByteArray huge = bytes.left(4);
    huge.append("\xff\xff\xff\xff\xff\xff\x7f" "ab", 9);
    EXPECT_TRUE(HotkeysFile::parse(huge).damaged);
    QByteArray otherVersion = bytes;
    // Changing the first byte to 2 makes the parse return no records at all.
    otherVersion[0] = 2;
    EXPECT_TRUE(HotkeysFile::parse(otherVersion).records.isEmpty());
}

TEST(HotkeysFile, WritingReplacesTheFileWholeAndKeepsADamagedOneAside)
{
    ScratchDir folder;
    // The file holds only the first 30 bytes, a cut inside the first record.
    const QString path = folder.write("Hotkeys.bin", HotkeysFile::serialize(twoKeys).left(30));
    QString warning;
    const HotkeysFile::Contents read = HotkeysFile::read(path, &warning);
    EXPECT_TRUE(read.damaged);
    EXPECT_TRUE(warning.startsWith("Warning: ") && warning.contains(path)) << warning.toStdString();

    QString error;
    // With the third argument true, the damaged old file is kept beside the new one as path +
    // ".damaged", and the new file holds exactly the serialized records.
    ASSERT_TRUE(HotkeysFile::write(path, twoKeys, true, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), HotkeysFile::serialize(twoKeys));
    EXPECT_EQ(readBytes(path + ".damaged"), HotkeysFile::serialize(twoKeys).left(30));

    // A folder that takes no new file: the write fails and the old file stays whole.
    UnwritableFolder locked(folder.path());
    // holds() is false where the folder still accepts files, and the check is then skipped.
    if (locked.holds()) {
        EXPECT_FALSE(HotkeysFile::write(path, {}, false, &error));
        // The failed write leaves the previous contents whole.
        EXPECT_EQ(readBytes(path), HotkeysFile::serialize(twoKeys));
    }
}

TEST(VirtualKeys, CodesAndKeysMapBothWays)
{
    const struct {
        const char *keyText;
        int code;
    } cases[] = {
        {"A", 0x41}, {"Z", 0x5A}, {"0", 0x30}, {"9", 0x39}, {"F1", 0x70}, {"F7", 0x76}, {"F24", 0x87},
        {"Return", 0x0D}, {"Esc", 0x1B}, {"Space", 0x20}, {"PgDown", 0x22}, {"Home", 0x24}, {"Left", 0x25},
        {"Del", 0x2E}, {"Tab", 0x09}, {";", 0xBA}, {"-", 0xBD}, {"/", 0xBF}, {"[", 0xDB},
    };
    for (const auto &c : cases) {
        // Each key text is parsed to a Qt key, which must map to the listed code and back again.
        const int key = KeyText::parse(QString::fromLatin1(c.keyText)).keyCode;
        EXPECT_EQ(VirtualKeys::codeOf(key), c.code) << c.keyText;
        EXPECT_EQ(VirtualKeys::keyOf(c.code), key) << c.keyText;
    }
    // Codes with no key give no value, and Qt::Key_unknown maps to code 0.
    for (int outside : {0, -1, 255, 1000})
        EXPECT_FALSE(VirtualKeys::keyOf(outside).has_value()) << outside;
    EXPECT_EQ(VirtualKeys::codeOf(Qt::Key_unknown), 0);
}

} // namespace
} // namespace tovan::test
