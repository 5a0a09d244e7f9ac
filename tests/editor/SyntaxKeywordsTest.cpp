/*
 * Checks how keyword files are loaded. KeywordTable::loadFolder reads the .data files of one
 * language folder, creates a style for each file in the SyntaxStyleTable and maps every keyword to
 * that style. SyntaxKeywords gives the table for each language.
 */
#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxStyleTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

TEST(SyntaxKeywordsTest, FilesInNameOrderCycleThroughTheKeywordClasses)
{
    ScratchDir dir;
    // Written out of order: the names decide, not the order the folder lists them in.
    for (const char *name : {"h", "b", "g", "a", "c", "f", "e", "d"})
        dir.write(QStringLiteral("lang/%1.data").arg(QLatin1String(name)), QByteArray(name) + "word\n");
    // Not a .data file, so it is neither loaded nor counted.
    dir.write(QStringLiteral("lang/ignored.txt"), "ignoredword\n");
    SyntaxStyleTable styles;
    KeywordTable table;
    EXPECT_EQ(table.loadFolder(dir.path(), QStringLiteral("lang"), styles), 8);

    // Taken in name order, the files get categories 1, 2, 4, 8, 16 and 32, then start again at 1,
    // so g and h share the categories of a and b.
    const quint32 expected[] = {1, 2, 4, 8, 16, 32, 1, 2};
    const char *names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (int i = 0; i < 8; ++i) {
        const SyntaxStyle *style = table.find(std::string(names[i]) + "word");
        ASSERT_TRUE(style) << names[i];
        EXPECT_EQ(style->name, QStringLiteral("lang %1").arg(QLatin1String(names[i])));
        EXPECT_EQ(style->keywordFile, QStringLiteral("lang/%1").arg(QLatin1String(names[i])));
        EXPECT_EQ(style->category, expected[i]) << names[i];
    }
    EXPECT_FALSE(table.find("ignoredword"));
}

TEST(SyntaxKeywordsTest, KeywordIsTheWholeLineUpToAControlCharacter)
{
    ScratchDir dir;
    const QByteArray longWord(1000, 'k');
    dir.write(QStringLiteral("lang/words.data"),
              "two words\tcomment\r\n\tskipped\n\nlast\n" + longWord + "\nend-without-break");
    SyntaxStyleTable styles;
    KeywordTable table;
    table.loadFolder(dir.path(), QStringLiteral("lang"), styles);
    EXPECT_TRUE(table.find("two words"));
    EXPECT_TRUE(table.find("last"));
    EXPECT_TRUE(table.find(longWord.toStdString()));
    EXPECT_TRUE(table.find("end-without-break"));
    // The 1000-character word is kept whole, so a prefix of it is not a keyword.
    EXPECT_FALSE(table.find(longWord.first(259).toStdString()));
    EXPECT_FALSE(table.find("skipped"));
    EXPECT_FALSE(table.find("two"));
    EXPECT_EQ(table.size(), 4);
}

TEST(SyntaxKeywordsTest, MissingFolderGivesEmptyTable)
{
    ScratchDir dir;
    SyntaxStyleTable styles;
    // The folder has no language subfolders, so the Java table is empty.
    SyntaxKeywords keywords(dir.path(), styles);
    EXPECT_TRUE(keywords.table(SyntaxKeywords::Java).isEmpty());
}

} // namespace
} // namespace tovan::test
