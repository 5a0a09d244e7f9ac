/*
 * Checks FindParameters, which holds the find and replace texts, file masks, folder, search
 * options and per-kind history lists. Setters announce only real changes through Qt signals, and
 * the compiled matcher follows the current text and options without an explicit rebuild.
 * updateHistory pushes the current texts into capped most-recent-first lists. save and load move
 * all of this through a Profile ini file; load also takes the folder to use as the search path.
 */
#include "app/Profile.h"
#include "platform/OutputSink.h"
#include "search/FindParameters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

using History = FindParameters::History;

TEST(FindParametersTest, DefaultsAreTheDocumentedOnes)
{
    const FindParameters parameters;
    // The default mask is "*", not "*.*".
    EXPECT_EQ(parameters.fileTypes(), "*"); // every file, with an extension or without
    EXPECT_TRUE(parameters.searchDown());
    EXPECT_TRUE(parameters.searchSubFolders());
    EXPECT_EQ(parameters.options(), (FindOptions{.caseSensitive = true, .wholeWord = false, .regularExpression = false}));
    // Only the folder history's default maximum is checked.
    EXPECT_EQ(parameters.maxHistoryCount(History::SearchPath), 20);
}

// Find, file types and folder ignore an empty text and a repeat of the current one, while the
// replace text accepts empty, so "replace:" is announced. The two "a" calls give one signal, and
// the empty calls keep "a" and "/tmp".
TEST(FindParametersTest, SettersIgnoreEmptyOrUnchangedTextsAndAnnounceChanges)
{
    FindParameters parameters;
    QStringList announced;
    QObject::connect(&parameters, &FindParameters::findWhatChanged, [&](const QString &t) { announced << "find:" + t; });
    QObject::connect(&parameters, &FindParameters::replaceWithChanged, [&](const QString &t) { announced << "replace:" + t; });
    QObject::connect(&parameters, &FindParameters::fileTypesChanged, [&](const QString &t) { announced << "types:" + t; });
    QObject::connect(&parameters, &FindParameters::searchPathChanged, [&](const QString &t) { announced << "path:" + t; });
    parameters.setFindWhat("a");
    parameters.setFindWhat("a");
    parameters.setFindWhat("");
    parameters.setReplaceWith("r");
    parameters.setReplaceWith("");
    parameters.setFileTypes("");
    parameters.setFileTypes("*.java");
    parameters.setSearchPath("/tmp");
    parameters.setSearchPath("");
    EXPECT_EQ(announced, (QStringList{"find:a", "replace:r", "replace:", "types:*.java", "path:/tmp"}));
    EXPECT_EQ(parameters.findWhat(), "a");
    EXPECT_EQ(parameters.searchPath(), "/tmp");
}

// With regex off, "a(" is taken literally and compiles; switching regex on makes it invalid and
// leaves no matcher. Case and whole-word changes rebuild the matcher, so "AB" matches only once
// caseless, and "xAB" fails because AB sits inside a word.
TEST(FindParametersTest, CompiledPatternFollowsTheTextAndOptions)
{
    FindParameters parameters;
    parameters.setFindWhat("a(");
    EXPECT_TRUE(parameters.matcher().matcher);
    parameters.setRegularExpression(true);
    EXPECT_FALSE(parameters.matcher().matcher);
    parameters.setFindWhat("(a)b");
    ASSERT_TRUE(parameters.matcher().matcher);
    RegexMatch match;
    EXPECT_EQ(parameters.matcher().matcher->search("AB", 0, match), RegexStatus::NotFound);
    parameters.setCaseSensitive(false);
    EXPECT_EQ(parameters.matcher().matcher->search("AB", 0, match), RegexStatus::Found);
    parameters.setWholeWord(true);
    EXPECT_EQ(parameters.matcher().matcher->search("xAB", 0, match), RegexStatus::NotFound);
}

TEST(FindParametersTest, HistoryPutsTheNewestFirstOnceAndKeepsTheMaximum)
{
    FindParameters parameters;
    parameters.setMaxHistoryCount(History::Find, 3);
    // With a maximum of 3: [a], [b,a], [c,b,a], then "a" moves to the front as [a,c,b], and "d"
    // pushes "b" out, giving [d,a,c].
    for (const char *text : {"a", "b", "c", "a", "d"}) {
        parameters.setFindWhat(text);
        parameters.updateHistory();
    }
    EXPECT_EQ(parameters.history(History::Find), (QStringList{"d", "a", "c"}));
    // The replace text joins its history even when empty; the folder only when set.
    EXPECT_EQ(parameters.history(History::Replace), QStringList{""});
    EXPECT_TRUE(parameters.history(History::SearchPath).isEmpty());
    // A negative maximum is clamped to 0, which also empties the existing list, and later updates
    // add nothing.
    parameters.setMaxHistoryCount(History::Find, -4);
    EXPECT_EQ(parameters.maxHistoryCount(History::Find), 0);
    EXPECT_TRUE(parameters.history(History::Find).isEmpty());
    parameters.updateHistory();
    EXPECT_TRUE(parameters.history(History::Find).isEmpty());
}

// Two folders go into the history (removed newest), one is deleted on disk, and after loading only
// the surviving one is kept.
TEST(FindParametersTest, ProfileRoundTripDropsFoldersThatNoLongerExist)
{
    ScratchDir scratch;
    const QString kept = scratch.path() + "/kept";
    const QString removed = scratch.path() + "/removed";
    ASSERT_TRUE(QDir().mkpath(kept) && QDir().mkpath(removed));
    const QString profilePath = scratch.file("Tovan.ini");
    StderrOutput output;
    {
        FindParameters parameters;
        parameters.setFindWhat("needle");
        // An empty replace text becomes a history entry in memory, but it is not written out, so
        // the loaded replace history is empty.
        parameters.setReplaceWith("");
        parameters.setFileTypes("*.java;*.txt");
        parameters.setWholeWord(true);
        parameters.setCaseSensitive(false);
        parameters.setRegularExpression(true);
        parameters.setSearchDown(false);
        parameters.setSearchSubFolders(false);
        parameters.setMaxHistoryCount(History::FileTypes, 7);
        for (const QString &folder : {kept, removed}) {
            parameters.setSearchPath(folder);
            parameters.updateHistory();
        }
        Profile profile(profilePath);
        parameters.save(profile);
        ASSERT_TRUE(profile.save(output));
        EXPECT_EQ(profile.readInt("ReplaceHistory", "Count", -1), 0); // the empty entry is not written
    }
    ASSERT_TRUE(QDir(removed).removeRecursively());

    Profile profile(profilePath);
    ASSERT_TRUE(profile.load(output));
    FindParameters loaded;
    // The second argument becomes the search path as given, even though it was never saved and
    // does not exist.
    loaded.load(profile, "/install/root");
    EXPECT_EQ(loaded.findWhat(), "needle");
    EXPECT_EQ(loaded.fileTypes(), "*.java;*.txt");
    EXPECT_EQ(loaded.options(), (FindOptions{.caseSensitive = false, .wholeWord = true, .regularExpression = true}));
    EXPECT_FALSE(loaded.searchDown());
    EXPECT_FALSE(loaded.searchSubFolders());
    EXPECT_EQ(loaded.maxHistoryCount(History::FileTypes), 7);
    EXPECT_EQ(loaded.searchPath(), "/install/root");
    EXPECT_EQ(loaded.history(History::SearchPath), QStringList{kept});
    EXPECT_EQ(loaded.history(History::Find), QStringList{"needle"});
    EXPECT_TRUE(loaded.history(History::Replace).isEmpty());
}

// A negative maximum read from the file clamps to 0, so the two stored entries are dropped; the
// folder passed to load still becomes the search path.
TEST(FindParametersTest, NegativeMaximumInTheProfileKeepsNoHistory)
{
    ScratchDir scratch;
    const QString path = scratch.write("Tovan.ini", "[FindParameters]\nmaxFindHistoryCount=-3\n"
                                                    "[FindHistory]\nCount=2\n0=a\n1=b\n");
    Profile profile(path);
    StderrOutput output;
    ASSERT_TRUE(profile.load(output));
    FindParameters parameters;
    parameters.load(profile, scratch.path());
    EXPECT_EQ(parameters.maxHistoryCount(History::Find), 0);
    EXPECT_TRUE(parameters.history(History::Find).isEmpty());
    EXPECT_EQ(parameters.searchPath(), scratch.path());
}

} // namespace
} // namespace tovan::test
