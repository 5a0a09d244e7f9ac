// The find objects through a real script engine: the process's find parameters, script searches through a real
// line store, and directory enumerations over real folders.
#include "CollectionFixture.h"

#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "objects/File.h"
#include "objects/FindObjects.h"
#include "search/FindParameters.h"

namespace tovan::test {
namespace {

// Registers the find classes and File, because FindFile.getFile answers a File object. The script
// global FindParameters wraps `parameters`, which the test can also read and change directly.
class FindObjectsTest : public CollectionFixture
{
protected:
    FindObjectsTest()
    {
        registerFindClasses(classes);
        classes.add<CXFile>(CXFile::scriptClass());
        engine.addNamedItem(QStringLiteral("FindParameters"), std::make_shared<CXFindParameters>(parameters), false);
    }

    // Exposes an object built in C++ under a script name, so scripts can read the same instance
    // the test checks.
    void publish(const QString &name, ScriptObjectPtr object) { engine.addNamedItem(name, std::move(object), false); }

    // A Range stand-in that shows where it lies: "line:column-line:column".
    static ScriptValue rangeText(const TextRange &range)
    {
        // Passed to CXFindData::create as the maker of range values, so every range reaches
        // scripts and assertions as comparable text.
        return ScriptValue(QStringLiteral("%1:%2-%3:%4")
                               .arg(range.start.line)
                               .arg(range.start.character)
                               .arg(range.end.line)
                               .arg(range.end.character));
    }

    static QString shown(const ScriptValue &value)
    {
        // An empty value prints as "-". This is how a group that took part in no match shows up in
        // the expectations.
        return value.isEmpty() ? QStringLiteral("-") : ScriptArguments::toText(value).value_or(QString());
    }

    FindParameters parameters;
};

TEST_F(FindObjectsTest, FindParametersReadAndChangeTheProcessSet)
{
    QStringList announced;
    // Records the text of each findWhatChanged signal, to check which updates announce a change.
    QObject::connect(&parameters, &FindParameters::findWhatChanged, [&](const QString &text) { announced << text; });
    parameters.setSearchPath(scratch.path());

    // The defaults are: every file type, search down, case sensitive, and a history of at most 20
    // entries.
    EXPECT_EQ(run(QStringLiteral("return [FindParameters.type, FindParameters.fileTypes, FindParameters.searchDown,"
                                 " FindParameters.caseSensitive, FindParameters.maxFindHistoryCount].join();")),
              QStringLiteral("FindParameters,*,true,true,20"));
    // The find history lists the newest entry first ("second,first"). The empty find text leaves
    // both the text and the history alone. The replace history holds "with" ahead of the empty
    // replace text saved by the first updateHistory. The search path's backslashes come back as
    // forward slashes.
    EXPECT_EQ(run(QStringLiteral("FindParameters.findWhat = 'first'; FindParameters.updateHistory();"
                                 "FindParameters.updateFindWhat('second'); FindParameters.updateFindWhat('');"
                                 "FindParameters.updateReplaceWith('with'); FindParameters.updateHistory();"
                                 "FindParameters.regularExpression = true; FindParameters.wholeWord = true;"
                                 "FindParameters.searchPath = 'C:\\\\x\\\\y';"
                                 "return [valuesOf(FindParameters.findHistory), valuesOf(FindParameters.replaceHistory),"
                                 " FindParameters.findWhat].join('|');")),
              QStringLiteral("second,first|with,|second"));
    // Only 'first' and 'second' announced a change. The empty text set none off.
    EXPECT_EQ(announced, (QStringList{QStringLiteral("first"), QStringLiteral("second")}))
        << "an empty find text is ignored";
    EXPECT_EQ(parameters.searchPath(), QStringLiteral("C:/x/y"));
    EXPECT_TRUE(parameters.options().regularExpression);
    EXPECT_TRUE(parameters.options().wholeWord);

    // A negative maximum keeps nothing rather than failing.
    EXPECT_EQ(run(QStringLiteral("FindParameters.maxFindHistoryCount = -3;"
                                 "return FindParameters.findHistory.count + ',' + FindParameters.maxFindHistoryCount;")),
              QStringLiteral("0,0"));
}

TEST_F(FindObjectsTest, FindDataWalksMatchesWithSubMatchesAndReplacements)
{
    CSourceDoc document(48);
    // The trailing newline leaves an empty third line (index 2), which the empty-match case
    // reaches at 2:0.
    document.lines().assign("aabb ab\nxaab\n");
    struct Case
    {
        FindDataRequest request;
        TextPosition start;
        QStringList expected; // per search: range, next start, replace value, group 1
    };
    const Case cases[] = {
        {{QStringLiteral("(a+)(b+)"), true, true, true, QStringLiteral("\\2-\\1")},
         {0, 0},
         {QStringLiteral("0:0-0:4 0:4 bb-aa 0:0-0:2"), QStringLiteral("0:5-0:7 0:7 b-a 0:5-0:6"),
          QStringLiteral("1:1-1:4 1:4 b-aa 1:1-1:3"), QStringLiteral("none")}},
        // Upward: each match starts before the one found last.
        {{QStringLiteral("AB"), false, false, false, QStringLiteral("\\1")},
         {1, 4},
         {QStringLiteral("1:2-1:4 1:2 \\1 -"), QStringLiteral("0:5-0:7 0:5 \\1 -"),
          QStringLiteral("0:1-0:3 0:1 \\1 -"), QStringLiteral("none")}},
        // An empty match moves the next start on, so a script loop ends.
        {{QStringLiteral("x*"), true, true, true, {}},
         {1, 3},
         {QStringLiteral("1:3-1:3 1:4 \"\" -"), QStringLiteral("1:4-1:4 1:5 \"\" -"),
          QStringLiteral("2:0-2:0 2:1 \"\" -"), QStringLiteral("none")}},
    };
    for (const Case &c : cases) {
        CXFindData::Creation created = CXFindData::create(c.request, c.start, rangeText);
        ASSERT_TRUE(created.findData) << created.error.toStdString();
        CXFindData &data = *created.findData;
        QStringList seen;
        // Each case allows at most four searches, and each one ends in "none" on the fourth.
        for (int i = 0; i < 4; ++i) {
            // A failed search also clears the found state and empties the range, so scripts don't
            // see the last match.
            if (!data.search(document.lines())) {
                seen << QStringLiteral("none");
                EXPECT_FALSE(data.found());
                EXPECT_TRUE(data.range().isEmpty());
                break;
            }
            // An empty replacement is written as "" so it stays visible in the joined text.
            const QString replaceValue = data.getReplaceValue().isEmpty() ? QStringLiteral("\"\"") : data.getReplaceValue();
            seen << QStringLiteral("%1 %2:%3 %4 %5")
                        .arg(shown(data.range()))
                        .arg(data.nextStart().line)
                        .arg(data.nextStart().character)
                        .arg(replaceValue, shown(data.getSubRange(1)));
        }
        EXPECT_EQ(seen, c.expected) << c.request.key.toStdString();
    }

    // An invalid pattern gives no object, only the regular expression's error text.
    EXPECT_EQ(CXFindData::create({QStringLiteral("a(b"), true, true, true, {}}, {0, 0}, rangeText).error, QStringLiteral("unmatched ()"));
}

TEST_F(FindObjectsTest, FindDataMembersForScripts)
{
    CSourceDoc document(48);
    document.lines().assign("one two\n");
    // "t(w)o" matches "two" at 0:4-0:7, and group 1 is the "w" at 0:5-0:6. Groups 2 and 10 don't
    // exist, so they answer empty values. The start members read the next start, 0,7. Writing
    // startCharIndex moves the next start to 0:2, as the C++ check after the script confirms.
    auto data = CXFindData::create({QStringLiteral("t(w)o"), true, true, true, {}}, {0, 0}, rangeText).findData;
    ASSERT_TRUE(data->search(document.lines()));
    publish(QStringLiteral("Found"), data);
    EXPECT_EQ(run(QStringLiteral("var r = [Found.type, Found.key, Found.found, Found.regularExpression, Found.wholeWord,"
                                 " Found.range, Found.getSubRange(1), Found.getSubRange(2), Found.getSubRange(10),"
                                 " Found.startLineIndex, Found.startCharIndex];"
                                 "Found.startCharIndex = 2; return r.join() + '|' + Found.startCharIndex;")),
              QStringLiteral("FindData,t(w)o,true,true,false,0:4-0:7,0:5-0:6,,,0,7|2"));
    EXPECT_EQ(data->nextStart(), (TextPosition{0, 2}));
}

TEST_F(FindObjectsTest, FindFileEnumeratesMatchingFilesOrFolders)
{
    scratch.write(QStringLiteral("B.java"), "");
    scratch.write(QStringLiteral("a.JAVA"), "");
    scratch.write(QStringLiteral("notes.txt"), "");
    scratch.write(QStringLiteral("sub/inner.java"), "");

    // A file enumeration of "*.java" in the folder itself: a.JAVA matches regardless of case,
    // B.java comes before it, notes.txt is left out, and sub/inner.java is not reached.
    auto files = CXFindFile::findFirst(scratch.path(), QStringLiteral("*.java"), false);
    ASSERT_TRUE(files);
    QStringList names{files->name()};
    while (files->findNext())
        names << files->name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("B.java"), QStringLiteral("a.JAVA")}));
    // After findNext answers false, the object keeps showing the last entry instead of clearing
    // it.
    EXPECT_EQ(files->name(), QStringLiteral("a.JAVA")) << "the last entry stays";

    // With the folder flag set, "*" lists only folders, so sub is the one entry.
    auto folders = CXFindFile::findFirst(scratch.path(), QStringLiteral("*"), true);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->name(), QStringLiteral("sub"));
    EXPECT_FALSE(folders->findNext());
    // When nothing matches, or the folder is missing, no object is made at all.
    EXPECT_FALSE(CXFindFile::findFirst(scratch.path(), QStringLiteral("*.cpp"), false));
    EXPECT_FALSE(CXFindFile::findFirst(scratch.file(QStringLiteral("missing")), QStringLiteral("*"), false));

    publish(QStringLiteral("Entry"), folders);
    // getFile turns the entry into a File object whose path is the full path of the folder found.
    EXPECT_EQ(run(QStringLiteral("var f = Entry.getFile(); return [Entry.type, f.type, f.path].join();")),
              QStringLiteral("FindFile,File,") + scratch.path() + QStringLiteral("/sub"));
}

} // namespace
} // namespace tovan::test
