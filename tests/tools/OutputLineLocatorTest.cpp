/*
 * Checks that OutputLineLocator turns one line of tool output into a file place, resolving
 * relative names against the folder it was given. The fixture writes three real files because the
 * compiler and name:line forms only match files that exist. The File "..." form needs no file at
 * all. Each Case holds the expected path together with an optional line, column, end line and end
 * column. Every one of these is compared as a std::optional, so a column that is expected absent
 * must really be absent.
 */
#include "tools/OutputLineLocator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::ScratchDir;

namespace {

// file is nullptr for lines that must give no place; line1 is the expected line number.
struct Case
{
    const char *line;
    const char *file;        // relative to the scratch folder; nullptr: the line leads nowhere
    std::optional<int> line1;
    std::optional<int> column = {};
    std::optional<int> endLine = {};
    std::optional<int> endColumn = {};
};

class OutputLineLocatorTest : public ::testing::Test
{
protected:
    // Runs before each test, so every test gets its own scratch folder holding the same three
    // files.
    void SetUp() override
    {
        dir.write("src/Foo.java", "class Foo {}\n");
        dir.write("notes.txt", "a\n");
        dir.write("lib/a.c", "int x;\n");
    }
    ScratchDir dir;
};

} // namespace

TEST_F(OutputLineLocatorTest, RecognisesEveryLineForm)
{
    // src/Missing.java and nothing.here are refused only because no such file exists; the
    // four-number form 3:5:3:9 fills line, column, end line and end column.
    const Case cases[] = {
        // javac 17 and the classic compiler form; zero is no place in this form only.
        {"src/Foo.java:12: error: ';' expected", "src/Foo.java", 12},
        {"src/Foo.java:0: x", nullptr, {}},
        {"src/Foo.java:3:5:3:9: message", "src/Foo.java", 3, 5, 3, 9},
        {"src/Foo.java:7:14: warning", "src/Foo.java", 7, 14},
        {"src/Foo.java: no number", nullptr, {}},
        {"src/Missing.java:12: error", nullptr, {}},
        {"src/Foo.java(12) : error", "src/Foo.java", 12},
        {"src/Foo.java(x) : error", nullptr, {}},
        // generic name:line forms, leading blanks skipped, zero allowed
        {"   notes.txt:4", "notes.txt", 4},
        {"notes.txt:0", "notes.txt", 0},
        {"lib/a.c:12:5: error: expected", "lib/a.c", 12, 5},
        {"nothing.here:3", nullptr, {}},
        {"plain text without a place", nullptr, {}},
        {"Process terminated", nullptr, {}},
    };
    const OutputLineLocator locator(dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto location = locator.locate(QString::fromUtf8(c.line));
        // When no place is expected, none of the position fields are looked at.
        if (!c.file) {
            EXPECT_FALSE(location.has_value());
            continue;
        }
        ASSERT_TRUE(location.has_value());
        // The expected path is built the same way a relative name is resolved, by joining it to
        // the scratch folder.
        EXPECT_EQ(location->path, QDir(dir.path()).filePath(c.file));
        EXPECT_EQ(location->line, c.line1);
        EXPECT_EQ(location->column, c.column);
        EXPECT_EQ(location->endLine, c.endLine);
        EXPECT_EQ(location->endColumn, c.endColumn);
    }
}

TEST_F(OutputLineLocatorTest, LocatedMessagesNeedNoExistingFile)
{
    const OutputLineLocator locator(dir.path());
    // An absolute path is kept as written, although no such file exists.
    const auto absolute = locator.locate(uR"(File "/s/a.script" Line 7: Syntax error)");
    ASSERT_TRUE(absolute.has_value());
    EXPECT_EQ(absolute->path, "/s/a.script");
    EXPECT_EQ(absolute->line, 7);

    // The backslash becomes a slash, and the relative name is joined to the tool folder.
    const auto relative = locator.locate(uR"(File "sub\b.script" Line 2: x)");
    ASSERT_TRUE(relative.has_value());
    EXPECT_EQ(relative->path, QDir(dir.path()).filePath("sub/b.script"));

    const auto withoutLine = locator.locate(uR"(File "/s/a.script")");
    ASSERT_TRUE(withoutLine.has_value());
    EXPECT_FALSE(withoutLine->line.has_value());

    // A path without its closing quote gives no place at all.
    EXPECT_FALSE(locator.locate(uR"(File "/s/unterminated)").has_value());
}

TEST_F(OutputLineLocatorTest, RelativeNamesResolveAgainstTheToolFolderNotTheCurrentOne)
{
    const QString previous = QDir::currentPath();
    ScratchDir elsewhere;
    // The current folder is moved elsewhere and restored before any assertion, so a failure cannot
    // leave later tests in the wrong folder.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const auto location = OutputLineLocator(dir.path()).locate(u"src/Foo.java:3: error: x");
    QDir::setCurrent(previous);
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->path, QDir(dir.path()).filePath("src/Foo.java"));
}

TEST_F(OutputLineLocatorTest, OverlongNamesAreNotRecognised)
{
    // A 300-character name and an eleven-digit line number, which is past the int range, must both
    // be rejected.
    const QString longName = QString(300, u'a') + QStringLiteral(".java:12: error");
    EXPECT_FALSE(OutputLineLocator(dir.path()).locate(longName).has_value());
    const QString hugeNumber = QStringLiteral("src/Foo.java:99999999999: error");
    EXPECT_FALSE(OutputLineLocator(dir.path()).locate(hugeNumber).has_value());
}
