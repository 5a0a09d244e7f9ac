/*
 * Tests reading and writing the binary syntax colours file through write, read, parse and
 * serialise, and how SyntaxStyleTable creates and fills styles. Bytes builds files by hand from
 * little-endian fields, so older format versions, style record versions and damaged input can be
 * fed to parse. Each table is built from one of two SystemColours pairs, a light and a dark window
 * and text colour, so values taken from the desktop scheme can be told apart from values read from
 * a file. Round trips compare serialise output, so any field lost along the way shows up.
 */
#include "editor/SyntaxColorsFile.h"
#include "editor/SyntaxStyleTable.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

constexpr SystemColours kLight{0x00FFFFFF, 0x00000000};
constexpr SystemColours kDark{0x00202020, 0x00E0E0E0};

// Bytes of a colours file written by hand, field by field.
class Bytes
{
public:
    // Appends four bytes, least significant first.
    Bytes &integer(quint32 value)
    {
        char b[4];
        qToLittleEndian(value, b);
        m_bytes.append(b, 4);
        return *this;
    }
    Bytes &byte(quint8 value)
    {
        m_bytes.append(char(value));
        return *this;
    }
    // Writes a one-byte length followed by the characters, so this helper can only write names
    // shorter than 256 bytes.
    Bytes &string(const char *text)
    {
        m_bytes.append(char(qstrlen(text))).append(text);
        return *this;
    }
    // A font description: the height, four more integers with 400 in the last, eight zero bytes,
    // then the face name.
    Bytes &font(qint32 height, const char *face)
    {
        integer(quint32(height)).integer(0).integer(0).integer(0).integer(400);
        for (int i = 0; i < 8; ++i)
            byte(0);
        return string(face);
    }
    // A character format: a leading integer, an extra integer only when withEffects is set
    // (versions 3 and 4 here), the height in twips, more fields, then the face name.
    Bytes &format(bool withEffects, qint32 twips, const char *face)
    {
        integer(0xE000000F);
        if (withEffects)
            integer(0);
        return integer(quint32(twips)).integer(0).byte(0).byte(49).integer(0).string(face);
    }
    // A style record: name, record version, the name again, an empty string, the colour and a
    // zero. The category integer follows only for record versions above 1.
    Bytes &style(const char *name, quint32 recordVersion, quint32 colour, quint32 category)
    {
        string(name).integer(recordVersion).string(name).string("").integer(colour).integer(0);
        return recordVersion > 1 ? integer(category) : *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

TEST(SyntaxColorsFileTest, WrittenFileReadsBackWhole)
{
    SyntaxStyleTable written(kLight);
    written.fetchBuiltInStyles();
    written.fetch(QStringLiteral("java keywords"), QStringLiteral("java/keywords"), 1).colour = 0x00123456;
    written.find(QStringLiteral("java keywords"))->scriptable = true;
    // 300 characters do not fit a one-byte length, so the round trip also covers the longer length
    // form.
    written.editorFont.format.faceName = QString(300, u'F');   // a name long enough for the 16-bit length
    written.editorFont.format.height = 240;
    written.printerFont.font.faceName = QStringLiteral("Printer Face");
    written.selectionTextColour = 0x00010203;
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("SyntaxColors.bin"));
    ASSERT_TRUE(SyntaxColorsFile::write(path, written).ok);

    SyntaxStyleTable read(kLight);
    ASSERT_TRUE(SyntaxColorsFile::read(path, read).ok);
    const SyntaxStyle *keywords = read.find(QStringLiteral("java keywords"));
    ASSERT_TRUE(keywords);
    EXPECT_EQ(keywords->colour, 0x00123456u);
    EXPECT_TRUE(keywords->scriptable);
    EXPECT_EQ(keywords->category, 1u);
    EXPECT_EQ(keywords->keywordFile, QStringLiteral("java/keywords"));
    // inUse does not come back from the file: fetch marked the written style as in use, but the
    // style that was read reports false.
    EXPECT_FALSE(keywords->inUse);
    EXPECT_EQ(read.editorFont.format.faceName, written.editorFont.format.faceName);
    EXPECT_EQ(read.editorFont.format.height, 240);
    EXPECT_EQ(read.printerFont.font.faceName, QStringLiteral("Printer Face"));
    EXPECT_EQ(read.selectionTextColour, 0x00010203u);
    // Equal serialisations mean that no field was lost or changed on the way through the file.
    EXPECT_EQ(SyntaxColorsFile::serialise(read), SyntaxColorsFile::serialise(written));
}

TEST(SyntaxColorsFileTest, OlderVersionsFillWhatTheyLack)
{
    // Version 4: no output or printer slot; the printer takes the editor's font.
    Bytes v4;
    // Version 4 with a font of height -20 and a format of 300 twips. With no printer slot, the
    // printer takes both the editor's font and its format.
    v4.integer(4).font(-20, "Four").format(true, 300, "Four").integer(0).integer(5).integer(6).byte(0);
    SyntaxStyleTable four(kLight);
    ASSERT_TRUE(SyntaxColorsFile::parse(v4.bytes(), four).ok);
    EXPECT_EQ(four.editorFont.font.height, -20);
    EXPECT_EQ(four.printerFont.font.faceName, QStringLiteral("Four"));
    EXPECT_EQ(four.printerFont.format.height, 300);

    // Version 3: no font description; it is derived from the character format.
    Bytes v3;
    // 240 twips is 12 points, and 12 points at 96 dots per inch is 12 * 96 / 72 = 16 pixels,
    // stored as -16.
    v3.integer(3).format(true, 240, "Three").integer(0).integer(5).integer(6).byte(0);
    SyntaxStyleTable three(kLight);
    ASSERT_TRUE(SyntaxColorsFile::parse(v3.bytes(), three).ok);
    EXPECT_EQ(three.editorFont.font.faceName, QStringLiteral("Three"));
    EXPECT_EQ(three.editorFont.font.height, -16);   // 12 points at 96 dots per inch

    // Version 2: no effects field; equal selection colours become the inverse of the window's colours.
    Bytes v2;
    // Both selection colours are 7, so the rule for equal colours applies.
    v2.integer(2).format(false, 200, "Two").integer(0).integer(7).integer(7).byte(0);
    SyntaxStyleTable two(kLight);
    ASSERT_TRUE(SyntaxColorsFile::parse(v2.bytes(), two).ok);
    EXPECT_EQ(two.editorFont.format.height, 200);
    EXPECT_EQ(two.selectionTextColour, 0x00FFFFFFu);
    EXPECT_EQ(two.selectionBackgroundColour, 0u);
}

TEST(SyntaxColorsFileTest, StyleRecordVersionsAndRepeatedNames)
{
    Bytes file;
    // Format version 1, then style records of versions 1 to 3, and a zero byte that ends the list.
    file.integer(1)
        .style("v1", 1, 0x11, 0)
        .style("v2 zero", 2, 0x22, 0)
        .style("plain text", 2, 0x33, 0)
        .style("v2 comment", 2, 0x44, 0x90000)
        .style("v2 background", 2, 0x55, 0xFF000000)
        .style("twice", 3, 0x66, 4)
        .style("twice", 3, 0x77, 8)
        .byte(0);
    SyntaxStyleTable table(kLight);
    ASSERT_TRUE(SyntaxColorsFile::parse(file.bytes(), table).ok);
    const auto category = [&](const char *name) { return table.find(QString::fromLatin1(name))->category; };
    // A version 1 record has no category and gets 1, as does a zero category in version 2. "plain
    // text" is the exception and keeps 0. Non-zero categories are stored as shown, and when a name
    // appears twice the later record wins.
    EXPECT_EQ(category("v1"), 1u);
    EXPECT_EQ(category("v2 zero"), 1u);
    EXPECT_EQ(category("plain text"), 0u);
    EXPECT_EQ(category("v2 comment"), 0x120000u);
    EXPECT_EQ(category("v2 background"), 0x78000000u);
    EXPECT_EQ(category("twice"), 8u);
    EXPECT_EQ(table.find(QStringLiteral("twice"))->colour, 0x77u);
}

TEST(SyntaxColorsFileTest, DamagedFileChangesNothingAndSaysSo)
{
    SyntaxStyleTable source(kLight);
    source.fetchBuiltInStyles();
    source.find(SyntaxStyleTable::kComment)->colour = 0x00ABCDEF;
    const QByteArray whole = SyntaxColorsFile::serialise(source);

    const SyntaxStyleTable untouched(kLight);
    const QByteArray defaults = SyntaxColorsFile::serialise(untouched);
    // Every proper prefix of a valid file must fail with a warning and leave the table exactly at
    // its defaults, so no partly read field may stay behind.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        SyntaxStyleTable table(kLight);
        const SyntaxColorsFile::Outcome outcome = SyntaxColorsFile::parse(whole.first(length), table);
        ASSERT_FALSE(outcome.ok) << "cut at " << length;
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Warning: "))) << qPrintable(outcome.message);
        ASSERT_EQ(SyntaxColorsFile::serialise(table), defaults) << "cut at " << length;
    }

    // A string length far beyond the file is refused without being trusted.
    Bytes huge;
    huge.integer(1).byte(255).byte(0xFF).byte(0xFF).integer(0x7FFFFFFF);
    SyntaxStyleTable table(kLight);
    EXPECT_FALSE(SyntaxColorsFile::parse(huge.bytes(), table).ok);
    Bytes future;
    // A version number above those known is refused.
    future.integer(7).byte(0);
    EXPECT_FALSE(SyntaxColorsFile::parse(future.bytes(), table).ok);
}

// A fuzzing reproducer: a version 2 file whose editor font height is the largest 32-bit number. Its pixel height
// is worked out from a bounded height, as a size a font can have.
TEST(SyntaxColorsFileTest, HugeFontHeightIsBoundedWhenRead)
{
    // Found through the TOVAN_SOURCE_DIR environment variable, which the test run has to set.
    QFile reproducer(qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/syntax_colors/huge-font-height"));
    ASSERT_TRUE(reproducer.open(QIODevice::ReadOnly));
    SyntaxStyleTable table(kLight);
    ASSERT_TRUE(SyntaxColorsFile::parse(reproducer.readAll(), table).ok);
    // The stored height is clamped to kLargestHeight instead of keeping the file's value.
    EXPECT_EQ(table.editorFont.format.height, CharacterFormat::kLargestHeight);
    EXPECT_LT(table.editorFont.font.height, -1000);   // a character height in pixels, negative by convention
}

TEST(SyntaxColorsFileTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    ScratchDir dir;
    SyntaxStyleTable table(kLight);
    // The parent folder does not exist, so the write fails and reports an error.
    const SyntaxColorsFile::Outcome missingFolder =
        SyntaxColorsFile::write(dir.file(QStringLiteral("no such folder/SyntaxColors.bin")), table);
    EXPECT_FALSE(missingFolder.ok);
    EXPECT_TRUE(missingFolder.message.startsWith(QStringLiteral("Error: "))) << qPrintable(missingFolder.message);

    // A folder in the file's place cannot be replaced; what is there stays.
    const QString blocked = dir.write(QStringLiteral("SyntaxColors.bin/inside"), "kept");
    EXPECT_FALSE(SyntaxColorsFile::write(dir.file(QStringLiteral("SyntaxColors.bin")), table).ok);
    EXPECT_EQ(readBytes(blocked), "kept");
}

TEST(SyntaxStyleTableTest, DefaultTextFollowsTheDesktopScheme)
{
    SyntaxStyleTable light(kLight);
    light.fetchBuiltInStyles();
    light.fetch(QStringLiteral("mine"), {}, 0).colour = 0x00000000;
    const QByteArray saved = SyntaxColorsFile::serialise(light);

    // Read on the dark scheme, the plain text and background styles, saved with their light
    // defaults, take the dark colours instead.
    SyntaxStyleTable dark(kDark);
    ASSERT_TRUE(SyntaxColorsFile::parse(saved, dark).ok);
    dark.fetchBuiltInStyles();
    EXPECT_EQ(dark.plainText().colour, kDark.windowText);
    EXPECT_EQ(dark.defaultTextColour, kDark.windowText);
    EXPECT_EQ(dark.defaultBackground().colour, kDark.window);
    EXPECT_EQ(dark.marginBackground().colour, kDark.window);

    // A plain-text colour the user chose is kept.
    SyntaxStyleTable chosen(kLight);
    chosen.fetchBuiltInStyles();
    // A plain-text colour set by hand keeps its value on the other scheme.
    chosen.find(SyntaxStyleTable::kPlainText)->colour = 0x00336699;
    SyntaxStyleTable reread(kDark);
    ASSERT_TRUE(SyntaxColorsFile::parse(SyntaxColorsFile::serialise(chosen), reread).ok);
    reread.fetchBuiltInStyles();
    EXPECT_EQ(reread.plainText().colour, 0x00336699u);
}

TEST(SyntaxStyleTableTest, NewStylesTakeTheirCategorysColour)
{
    struct Case
    {
        quint32 requested;
        quint32 stored;
        ColorRef colour;
    } cases[] = {
        {0, 0, kLight.windowText}, {1, 1, 0x00FF0000}, {2, 2, 0x00000080}, {32, 32, 0x00800080},
        {512, 0x3F80, 0x00FF0000}, {0x4000, 0xC000, 0x000000FF}, {0x100000, 0x120000, 0x00008000},
        {0x400000, 0x400000, 0x00008000}, {0x78000000, 0x78000000, kLight.window}, {12345, 0, 0x00FF0000},
    };
    // fetch may store a different category than the one requested, such as 512 becoming 0x3F80 and
    // 12345 becoming 0. A new style takes its stored category's colour: the window text colour for
    // 0 and the window colour for 0x78000000.
    SyntaxStyleTable table(kLight);
    for (const Case &c : cases) {
        const SyntaxStyle &style = table.fetch(QString::number(c.requested), {}, c.requested);
        EXPECT_EQ(style.category, c.stored) << c.requested;
        EXPECT_EQ(style.colour, c.colour) << c.requested;
        EXPECT_TRUE(style.inUse);
    }
}

} // namespace
} // namespace tovan::test
