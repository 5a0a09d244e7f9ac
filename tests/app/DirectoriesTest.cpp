/*
 * Tests Directories, which derives the Tools, Documents, Library, Layout, Data and MyProjects
 * folders from an installation root and a user folder. Construction fixes the defaults and creates
 * some of them. configure then reads overrides from the root's Ide/master.ini and from the user's
 * profile, and normalises them. It creates what it can, reports unusable folders through a prompt
 * and notices or warnings through an output, and returns whether start-up may go on. Every test
 * builds a fresh scratch installation, so cases never see each other's files. The Shared tree
 * variant keeps each user's writable folders out of the root.
 */
#include "AppTestSupport.h"
#include "app/Directories.h"
#include "app/Profile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using namespace tovan;
using tovan::test::CapturedPrompt;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

// An installation root and a user folder side by side in one scratch folder.
struct Installation
{
    ScratchDir scratch;
    // The default member initialisers run in declaration order, so scratch must stay declared
    // before root and user, which ask it for paths.
    QString root = scratch.file("root");
    QString user = scratch.file("user");

    // Creating root/Ide up front lets writeMasterIni put its file there, and lets Data be made
    // under Ide.
    Installation() { QDir().mkpath(root + "/Ide"); }

    void writeMasterIni(const QByteArray &text) const { scratch.write("root/Ide/master.ini", text); }
    // The default argument is a null array, which builds a Profile with an empty path and writes
    // no file. An empty but non-null text, such as the "" in the table below, still writes an
    // empty Tovan.ini. Load messages are discarded.
    Profile profile(const QByteArray &text = {}) const
    {
        Profile result(text.isNull() ? QString() : scratch.write("user/Tovan.ini", text));
        RecordingOutput ignored;
        result.load(ignored);
        return result;
    }
};

} // namespace

// Tools, Documents, Library and Data exist after construction. Layout and MyProjects are only
// named, not created.
TEST(Directories, ConstructionFixesAndCreatesTheDefaults)
{
    Installation install;
    const Directories dirs(install.root, install.user);
    EXPECT_EQ(dirs.root(), install.root);
    EXPECT_EQ(dirs.tools(), install.root + "/Tools");
    EXPECT_EQ(dirs.documents(), install.root + "/Documents");
    EXPECT_EQ(dirs.library(), install.root + "/Library");
    EXPECT_EQ(dirs.layout(), install.root + "/Layout");
    EXPECT_EQ(dirs.data(), install.root + "/Ide/Data");
    EXPECT_EQ(dirs.myProjects(), install.root + "/MyProjects");
    for (const QString &created : {dirs.tools(), dirs.documents(), dirs.library(), dirs.data()})
        EXPECT_TRUE(isDir(created)) << created.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dirs.layout()));
    EXPECT_FALSE(QFileInfo::exists(dirs.myProjects()));
}

// With no Ide folder under the root, Data is not created, because Ide itself is never made, yet
// its path still points below root/Ide.
TEST(Directories, DefaultsAreCreatedOneLevelDeepOnly)
{
    ScratchDir scratch;
    QDir().mkpath(scratch.file("root"));
    const Directories dirs(scratch.file("root"), scratch.file("user"));
    EXPECT_TRUE(isDir(dirs.tools()));
    EXPECT_EQ(dirs.data(), scratch.file("root/Ide/Data"));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("root/Ide")));
}

// This differs from the test above: here Ide exists as a file, so Data falls back to user/Data and
// is created there. MyProjects stays under the root.
TEST(Directories, DataAndProjectsMoveToTheUserFolderWhenTheTreeCannotHoldThem)
{
    // A file where the Ide folder should be: nothing can be created below it, whoever runs the test.
    Installation install;
    QDir(install.root).rmdir("Ide");
    install.scratch.write("root/Ide", "not a folder");
    const Directories dirs(install.root, install.user);
    EXPECT_EQ(dirs.data(), install.user + "/Data");
    EXPECT_TRUE(isDir(dirs.data()));
    EXPECT_EQ(dirs.myProjects(), install.root + "/MyProjects"); // the root itself is writable
}

TEST(Directories, MasterIniWinsOverTheProfile)
{
    struct Case
    {
        const char *name;
        QByteArray masterIni; // null: no master.ini
        QByteArray profile;
        QString expectedDocs; // below the root
    };
    // The fourth row shows that a master.ini without the key still overrides the profile.
    // Documents falls back to its default rather than to FromProfile. A null masterIni writes no
    // file.
    const Case cases[] = {
        {"no configuration", {}, "", "Documents"},
        {"profile only", {}, "[Workspace]\nDocsPath=FromProfile\n", "FromProfile"},
        {"master.ini and profile", "[Workspace]\nDocsPath=FromMaster\n", "[Workspace]\nDocsPath=FromProfile\n", "FromMaster"},
        {"master.ini without the key", "[Workspace]\n", "[Workspace]\nDocsPath=FromProfile\n", "Documents"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Installation install;
        if (!c.masterIni.isNull())
            install.writeMasterIni(c.masterIni);
        Directories dirs(install.root, install.user);
        CapturedPrompt prompt;
        RecordingOutput out;
        // configure returning true means start-up goes on. No prompt may be raised for any of
        // these rows.
        ASSERT_TRUE(dirs.configure(install.profile(c.profile), prompt.prompt(), out));
        EXPECT_EQ(dirs.documents(), install.root + "/" + c.expectedDocs);
        EXPECT_TRUE(isDir(dirs.documents()));
        EXPECT_TRUE(prompt.asked().isEmpty());
    }
}

TEST(Directories, ConfiguredPathsAreNormalised)
{
    struct Case
    {
        QByteArray value;
        QString expectedBelowRoot;
    };
    // Relative values are taken below the root, and the created folder must exist afterwards.
    const Case cases[] = {
        {"Tools2", "Tools2"},
        {"Tools2/", "Tools2"},          // one trailing separator goes
        {"Tools2\\", "Tools2"},
        {"Tools2//", "Tools2/"},        // of two, one stays
        {"Ide\\Tools2", "Ide/Tools2"},  // backslashes read as slashes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        Installation install;
        install.writeMasterIni("[Workspace]\nToolsPath=" + c.value + "\n");
        Directories dirs(install.root, install.user);
        CapturedPrompt prompt;
        RecordingOutput out;
        ASSERT_TRUE(dirs.configure(install.profile(), prompt.prompt(), out));
        EXPECT_EQ(dirs.tools(), install.root + "/" + c.expectedBelowRoot);
        EXPECT_TRUE(isDir(dirs.tools()));
    }

    // An absolute value is used as it stands, only losing its single trailing separator.
    Installation install;
    const QString absolute = install.scratch.file("elsewhere/");
    QDir().mkpath(absolute);
    install.writeMasterIni("[Workspace]\nDataPath=" + absolute.toUtf8() + "\n");
    Directories dirs(install.root, install.user);
    CapturedPrompt prompt;
    RecordingOutput out;
    ASSERT_TRUE(dirs.configure(install.profile(), prompt.prompt(), out));
    EXPECT_EQ(dirs.data(), install.scratch.file("elsewhere"));
}

TEST(Directories, StripTrailingSeparator)
{
    // Exactly one trailing slash or backslash is removed. A lone "/" is kept whole, and an empty
    // path stays empty. For example, "a//" becomes "a/" and "C:\x\\" becomes "C:\x\".
    const std::pair<QString, QString> cases[] = {
        {"", ""}, {"/", "/"}, {"a", "a"}, {"/a/", "/a"}, {"a\\", "a"}, {"a//", "a/"}, {"C:\\x\\\\", "C:\\x\\"},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(Directories::stripTrailingSeparator(path), expected) << path.toStdString();
}

TEST(Directories, UnusableDirectoriesAreReported)
{
    struct Case
    {
        const char *key;
        bool startupGoesOn;
        QString message; // %1: the path
        std::function<QString(const Directories &)> folder;
    };
    // Tools and Data problems stop start-up, while Documents and Library problems only warn. Each
    // row's folder accessor picks the directory whose configured value is checked.
    const Case cases[] = {
        {"ToolsPath", false, "The Tools Path, \"%1\", is not a valid path - Program terminating", &Directories::tools},
        {"DocsPath", true, "The Documents Path, \"%1\", is not a valid path", &Directories::documents},
        {"LibraryPath", true, "The Library Path, \"%1\", is not a valid path", &Directories::library},
        {"DataPath", false, "The Data Path, \"%1\", is not a valid path - Program terminating", &Directories::data},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        Installation install;
        // Below a regular file, no directory can ever be created.
        const QString blocked = install.scratch.write("blocker", "file") + "/sub";
        // The value ends in "/", which is stripped, so both the prompt text and the folder name
        // blocked without it.
        install.writeMasterIni(QByteArray("[Workspace]\n") + c.key + "=" + blocked.toUtf8() + "/\n");
        Directories dirs(install.root, install.user);
        CapturedPrompt prompt;
        RecordingOutput out;
        EXPECT_EQ(dirs.configure(install.profile(), prompt.prompt(), out), c.startupGoesOn);
        EXPECT_EQ(prompt.asked(), QStringList{QString(c.message).arg(blocked)});
        // The unusable path is still stored as the folder, not replaced by the default.
        EXPECT_EQ(c.folder(dirs), blocked);
    }
}

// Tools is checked first, and its fatal result returns before DocsPath is looked at, so exactly
// one prompt is raised.
TEST(Directories, FatalToolsProblemStopsBeforeTheOtherChecks)
{
    Installation install;
    const QString blocked = install.scratch.write("blocker", "file") + "/sub";
    install.writeMasterIni("[Workspace]\nToolsPath=" + blocked.toUtf8() + "\nDocsPath=" + blocked.toUtf8() + "\n");
    Directories dirs(install.root, install.user);
    CapturedPrompt prompt;
    RecordingOutput out;
    EXPECT_FALSE(dirs.configure(install.profile(), prompt.prompt(), out));
    EXPECT_EQ(prompt.asked().size(), 1);
}

// An empty DocsPath leaves documents() empty without a prompt. Layout is neither checked nor
// created even when missing, and its backslash becomes a slash.
TEST(Directories, EmptyDocsPathAndMissingLayoutAreNotChecked)
{
    Installation install;
    install.writeMasterIni("[Workspace]\nDocsPath=\nLayoutPath=Missing\\Layout\n");
    Directories dirs(install.root, install.user);
    CapturedPrompt prompt;
    RecordingOutput out;
    ASSERT_TRUE(dirs.configure(install.profile(), prompt.prompt(), out));
    EXPECT_TRUE(prompt.asked().isEmpty());
    EXPECT_EQ(dirs.documents(), QString());
    EXPECT_EQ(dirs.layout(), install.root + "/Missing/Layout");
    EXPECT_FALSE(QFileInfo::exists(dirs.layout()));
}

TEST(Directories, DamagedMasterIniIsReportedAndLeavesTheDefaults)
{
    Installation install;
    // The explicit length keeps the embedded zero byte and the byte after it, which a C-string
    // constructor would cut off.
    const QByteArray damaged("[Workspace]\nToolsPath=/x\0\x01", 26);
    install.writeMasterIni(damaged);
    Directories dirs(install.root, install.user);
    CapturedPrompt prompt;
    RecordingOutput out;
    // The profile's ToolsPath is ignored as well, so a damaged master.ini yields the defaults, not
    // the profile's values.
    ASSERT_TRUE(dirs.configure(install.profile("[Workspace]\nToolsPath=FromProfile\n"), prompt.prompt(), out));
    EXPECT_EQ(dirs.tools(), install.root + "/Tools");
    const QStringList warnings = out.lines().filter(QRegularExpression("^Warning: "));
    ASSERT_EQ(warnings.size(), 1) << out.joined().toStdString();
    EXPECT_TRUE(warnings[0].contains(dirs.masterIniPath()));
    // The damaged file is reported once, with its path, and is left byte-for-byte untouched.
    EXPECT_EQ(tovan::test::readBytes(dirs.masterIniPath()), damaged);
}

// An installed tree is shared by every user of the machine: nothing is made in it, each user's Tools, Data and
// projects are their own, and the first start names the folders it made, once.
TEST(Directories, SharedTreeKeepsEveryUsersFilesApart)
{
    Installation install;
    for (const char *shipped : {"Tools", "Documents", "Library"})
        QDir(install.root).mkdir(shipped);
    // The root's entries are snapshotted here and compared at the end to prove configure added
    // nothing to the tree.
    const QStringList shippedTree = QDir(install.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString otherUser = install.scratch.file("other");
    for (const QString &user : {install.user, otherUser}) {
        SCOPED_TRACE(user.toStdString());
        Directories dirs(install.root, user, Directories::Tree::Shared);
        EXPECT_EQ(dirs.data(), user + "/Data");
        EXPECT_EQ(dirs.myProjects(), user + "/MyProjects");
        // The user's Tools folder is listed before the shipped one, so it is searched first.
        EXPECT_EQ(dirs.toolsFolders().layers(), (QStringList{user + "/Tools", install.root + "/Tools"}));
        CapturedPrompt prompt;
        RecordingOutput out;
        ASSERT_TRUE(dirs.configure(install.profile(), prompt.prompt(), out));
        EXPECT_TRUE(prompt.asked().isEmpty());
        // Each user's first configure prints exactly one notice, in this shape, naming the folders
        // it made.
        EXPECT_EQ(out.lines(), QStringList{QString("Notice: made your own folders in \"%1\": %1/Data, %1/Tools\r\n")
                                               .arg(user)});
        EXPECT_TRUE(isDir(user + "/Tools"));
        EXPECT_TRUE(isDir(user + "/Data"));
    }
    EXPECT_EQ(QDir(install.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), shippedTree);
    EXPECT_TRUE(QDir(install.root + "/Ide").isEmpty());

    // A second configure for a user whose folders already exist prints nothing.
    Directories again(install.root, install.user, Directories::Tree::Shared);
    CapturedPrompt prompt;
    RecordingOutput out;
    ASSERT_TRUE(again.configure(install.profile(), prompt.prompt(), out));
    EXPECT_TRUE(out.lines().isEmpty()) << out.joined().toStdString();
}

// A damaged installation (its Tools folder deleted) starts with the user's own scripts and says which folder it
// expected; the user's folder is neither emptied nor rewritten. Without the user's folder there is nothing to run.
TEST(Directories, MissingShippedToolsFolderIsReportedAndStartupGoesOn)
{
    Installation install;
    for (const char *shipped : {"Documents", "Library"})
        QDir(install.root).mkdir(shipped);
    const QString mine = install.scratch.write("user/Tools/Mine.script", "mine");
    Directories dirs(install.root, install.user, Directories::Tree::Shared);
    CapturedPrompt prompt;
    RecordingOutput out;
    ASSERT_TRUE(dirs.configure(install.profile(), prompt.prompt(), out));
    // In a shared tree, a missing shipped Tools folder is not fatal when the user's own Tools
    // folder is usable. The prompt names the expected folder and the user's folder, and the user's
    // script is still found through toolsFolders.
    EXPECT_EQ(prompt.asked(), QStringList{"The Tools Path, \"" + install.root + "/Tools\", is not a valid path - only your "
                                          "own scripts in \"" + install.user + "/Tools\" are available"});
    EXPECT_FALSE(QFileInfo::exists(install.root + "/Tools"));
    EXPECT_EQ(tovan::test::readBytes(mine), "mine");
    EXPECT_EQ(dirs.toolsFolders().locate("Mine.script"), mine);

    // A file where the user's folder should be: it cannot be made, and the program cannot start.
    Installation bare;
    for (const char *shipped : {"Documents", "Library"})
        QDir(bare.root).mkdir(shipped);
    // Here the user's Tools path is a file, so neither Tools folder is usable. configure returns
    // false, the prompt names only the shipped path, and the file is not overwritten. The first
    // case's output is reused; only the prompt is fresh.
    bare.scratch.write("user/Tools", "not a folder");
    Directories without(bare.root, bare.user, Directories::Tree::Shared);
    CapturedPrompt fatal;
    EXPECT_FALSE(without.configure(bare.profile(), fatal.prompt(), out));
    EXPECT_EQ(fatal.asked(),
              QStringList{"The Tools Path, \"" + bare.root + "/Tools\", is not a valid path - Program terminating"});
    EXPECT_EQ(tovan::test::readBytes(bare.user + "/Tools"), "not a folder");
}

// A user's folder that is a symbolic link to elsewhere is used through the link and stays a link.
TEST(Directories, SymbolicallyLinkedUserFolderIsFollowed)
{
    Installation install;
    const QString elsewhere = install.scratch.file("elsewhere");
    install.scratch.write("elsewhere/Tools/Mine.script", "mine");
    // install.user is made a symbolic link before configure, so every user folder is reached
    // through it.
    ASSERT_TRUE(QFile::link(elsewhere, install.user));
    Directories dirs(install.root, install.user, Directories::Tree::Shared);
    CapturedPrompt prompt;
    RecordingOutput out;
    ASSERT_TRUE(dirs.configure(install.profile(), prompt.prompt(), out));
    EXPECT_TRUE(QFileInfo(install.user).isSymLink());
    EXPECT_EQ(QFileInfo(dirs.toolsFolders().locate("Mine.script")).canonicalFilePath(),
              QFileInfo(elsewhere + "/Tools/Mine.script").canonicalFilePath());
    EXPECT_TRUE(isDir(elsewhere + "/Data")); // made through the link
}

TEST(Directories, InstalledProgramFindsTheTreeBesideItsFolder)
{
    ScratchDir scratch;
    QDir().mkpath(scratch.file("build/bin/Ide"));
    QDir().mkpath(scratch.file("usr/bin"));
    Directories::Tree tree = Directories::Tree::Shared;
    // A folder that holds an Ide folder is its own private root. For a bin folder without one, the
    // root is derived as share/tovan beside it, and the tree becomes Shared. That folder is never
    // created here, so the answer rests on the path alone. tree is overwritten on each call.
    EXPECT_EQ(Directories::installedRoot(scratch.file("build/bin"), tree), scratch.file("build/bin"));
    EXPECT_EQ(tree, Directories::Tree::Private);
    EXPECT_EQ(Directories::installedRoot(scratch.file("usr/bin"), tree), scratch.file("usr/share/tovan"));
    EXPECT_EQ(tree, Directories::Tree::Shared);
}
