/*
 * Checks the syntax colours dialog against a style table loaded the way a session loads it:
 * serialised by an earlier table, parsed back, then topped up with the built-in styles and the one
 * language opened now. The dialog works on working values. Accept writes them into the table and
 * emits the setup's changed signal once; reject leaves both the table and the signal untouched. A
 * last test checks that the setup derives the output font and the editor font from separate stored
 * formats.
 */
#include "editor/SyntaxColorsFile.h"
#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxStyleTable.h"
#include "editor/ui/SyntaxColorsDialog.h"
#include "editor/ui/SyntaxSetup.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// A session that read its colours from a file written by an earlier one: "old language keywords" belongs to a
// language whose files have not been opened since.
class SyntaxColorsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SyntaxStyleTable earlier;
        earlier.fetchBuiltInStyles();
        earlier.fetch(QStringLiteral("old language keywords"), QStringLiteral("old/keywords"), 1).colour = 0x00112233;
        // Round-tripping through serialise and parse makes "old language keywords" an entry the
        // table knows only from the file, with no language of this session fetching it.
        ASSERT_TRUE(SyntaxColorsFile::parse(SyntaxColorsFile::serialise(earlier), styles).ok);
        styles.fetchBuiltInStyles();
        styles.fetch(QStringLiteral("java keywords"), QStringLiteral("java/keywords"), 1);
    }

    // Declaration order matters: keywords and setup take the table by reference in their
    // initialisers, so styles must be declared above them.
    SyntaxStyleTable styles;
    SyntaxKeywords keywords{QString(), styles};
    SyntaxSetup setup{styles, keywords};
    std::unique_ptr<SyntaxColorsDialog> open()
    {
        return std::make_unique<SyntaxColorsDialog>(setup, customColors, [](const QString &) {});
    }

    std::array<int, 16> customColors{};
};

TEST_F(SyntaxColorsDialogTest, ListsStylesInUseAndKeepsTheOthers)
{
    const auto dialog = open();
    // Only styles in use are listed, in alphabetical order: the built-in ones plus java keywords.
    // Old language keywords is left out of the list though it stays in the table.
    EXPECT_EQ(dialog->listedStyles(), (QStringList{"comment", "java keywords", "line comment", "line numbers",
                                                   "plain text", "quoted string"}));
    dialog->accept();
    // Colours of a language not opened this session survive the dialog and the next save.
    SyntaxStyleTable next;
    ASSERT_TRUE(SyntaxColorsFile::parse(SyntaxColorsFile::serialise(styles), next).ok);
    ASSERT_TRUE(next.find(QStringLiteral("old language keywords")));
    EXPECT_EQ(next.find(QStringLiteral("old language keywords"))->colour, 0x00112233u);
}

TEST_F(SyntaxColorsDialogTest, OkTakesTheWorkingColoursAndCancelDropsThem)
{
    int changes = 0;
    QObject::connect(&setup, &SyntaxSetup::changed, [&] { ++changes; });
    // A reference into the table, so the checks below see the dialog's writes only if accept
    // updates this same object.
    const SyntaxStyle &keywordStyle = *styles.find(QStringLiteral("java keywords"));

    const auto cancelled = open();
    cancelled->selectStyle(QStringLiteral("java keywords"));
    cancelled->setWorkingColour(QColor(1, 2, 3));
    cancelled->setWorkingScriptable(true);
    cancelled->reject();
    EXPECT_EQ(keywordStyle.colour, 0x00FF0000u);
    EXPECT_FALSE(keywordStyle.scriptable);
    EXPECT_EQ(changes, 0);

    const auto accepted = open();
    accepted->selectStyle(QStringLiteral("java keywords"));
    accepted->setWorkingColour(QColor(10, 20, 30));
    accepted->setWorkingScriptable(true);
    accepted->accept();
    // The stored colour has blue in the high byte: QColor(10, 20, 30) becomes 0x001E140A, with red
    // 10 = 0x0A in the lowest byte.
    EXPECT_EQ(keywordStyle.colour, 0x001E140Au);
    EXPECT_TRUE(keywordStyle.scriptable);
    EXPECT_EQ(changes, 1);
}

// The output panel and the editors each take their own stored font.
TEST_F(SyntaxColorsDialogTest, TheOutputFontIsItsOwnSlot)
{
    styles.editorFont.format.faceName = QStringLiteral("DejaVu Sans Mono");
    styles.editorFont.format.height = 200;
    styles.outputFont.format.faceName = QStringLiteral("DejaVu Sans Mono");
    styles.outputFont.format.height = 280;
    styles.outputFont.format.effects = 1;
    const QFont fallback(QStringLiteral("DejaVu Sans Mono"), 9);
    const QFont output = setup.outputFont(fallback);
    // Heights are expected in twentieths of a point: 280 gives 14.0 and 200 gives 10.0. Effects 1
    // on the output format makes it bold, while the editor font stays regular.
    EXPECT_DOUBLE_EQ(output.pointSizeF(), 14.0);
    EXPECT_TRUE(output.bold());
    EXPECT_DOUBLE_EQ(setup.editorFont(fallback).pointSizeF(), 10.0);
    EXPECT_FALSE(setup.editorFont(fallback).bold());
}

} // namespace
} // namespace tovan::test
