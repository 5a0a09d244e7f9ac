/*
 * Checks how PrintLayout splits a document's line count into pages below a header and builds each
 * page's header text. A layout takes the document's name, optional file time and line count, the
 * lines that fit a page, an optional header source and a locale; the tests read back the header
 * size, lines per page, page count, page line ranges and header strings.
 */
#include "editor/PrintLayout.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace tovan;

namespace {

// Header source that records each page and page count it is asked for; page 0 gets a two-line
// text, other pages a one-line label.
class ScriptedHeader final : public PrintHeaderSource
{
public:
    std::optional<QString> header(int page, int pageCount) override
    {
        asked.push_back({page, pageCount});
        if (page == 0)
            return QStringLiteral("Project X\nsizing");
        return QStringLiteral("X %1/%2").arg(page).arg(pageCount);
    }
    std::vector<std::pair<int, int>> asked;
};

// Fixed file time, so expected headers can be formatted from the same value.
const QDateTime kFileTime(QDate(2001, 2, 3), QTime(4, 5, 6));

} // namespace

TEST(PrintLayout, PagesHoldWholeLinesBelowTheBuiltInHeader)
{
    const QLocale locale(QLocale::C);
    const PrintLayout layout({"notes.txt", kFileTime, 130}, 50.7, nullptr, locale);
    // 50.7 lines fit; the header takes one line plus one and a half.
    EXPECT_EQ(layout.headerLineCount(), 1);
    EXPECT_EQ(layout.linesPerPage(), 48);
    EXPECT_EQ(layout.pageCount(), 3);
    // Pages count from 1: page 3 starts at 2 × 48 = 96 and ends at the line count, 130.
    EXPECT_EQ(layout.firstLine(3), 96);
    EXPECT_EQ(layout.endLine(3), 130);
    EXPECT_EQ(layout.header(2), "notes.txt - page 2 of 3, " + locale.toString(kFileTime, QLocale::LongFormat));
}

TEST(PrintLayout, AModifiedOrUnsavedDocumentIsDatedNow)
{
    const QLocale locale(QLocale::C);
    const QString fileDate = locale.toString(kFileTime, QLocale::LongFormat);
    // A name ending in "*" or a missing file time gives a header that does not end with the file
    // time.
    EXPECT_FALSE(PrintLayout({"notes.txt*", kFileTime, 1}, 20, nullptr, locale).header(1).endsWith(fileDate));
    EXPECT_FALSE(PrintLayout({"Untitled1", std::nullopt, 1}, 20, nullptr, locale).header(1).endsWith(fileDate));
    // Zero lines still make one page.
    EXPECT_EQ(PrintLayout({"empty", std::nullopt, 0}, 20, nullptr, locale).pageCount(), 1);
}

TEST(PrintLayout, AScriptHeaderSizesTheHeaderAreaAndNamesEveryPage)
{
    ScriptedHeader script;
    const PrintLayout layout({"a.java", kFileTime, 100}, 40, &script, QLocale(QLocale::C));
    EXPECT_EQ(layout.headerLineCount(), 2);
    // 40 - 2 - 1.5 leaves 36.5, rounded down to 36, so 100 lines need three pages.
    EXPECT_EQ(layout.linesPerPage(), 36);
    EXPECT_EQ(layout.pageCount(), 3);
    EXPECT_EQ(layout.header(3), "X 3/3");
    ASSERT_FALSE(script.asked.empty());
    // The first request is for page 0 with a page count of 0.
    EXPECT_EQ(script.asked.front(), (std::pair<int, int>{0, 0}));
}
