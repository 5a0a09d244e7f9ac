// The user's Tools folder over the shipped one: which file a name stands for, what a listing shows, where a
// personal copy goes and where a new folder is made.
#include "app/ToolsFolders.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::ScratchDir;

namespace {

struct Layers
{
    ScratchDir scratch;
    QString shipped = scratch.file("shipped");
    QString personal = scratch.file("personal");
    ToolsFolders tools{shipped, personal};

    Layers()
    {
        scratch.write("shipped/Java/Compile.script", "shipped");
        scratch.write("shipped/Java/Run.script", "shipped");
        scratch.write("shipped/Top.script", "shipped");
        scratch.write("personal/Java/Compile.script", "mine");
        scratch.write("personal/Java/Mine.script", "mine");
        scratch.write("personal/Extra/Tool.script", "mine");
    }
};

} // namespace

TEST(ToolsFolders, LocateLooksInThePersonalFolderFirst)
{
    Layers layers;
    const struct {
        const char *relative;
        const char *expected; // below the scratch folder
    } cases[] = {
        {"Java/Compile.script", "personal/Java/Compile.script"}, // the copy wins
        {"Java/Run.script", "shipped/Java/Run.script"},          // only shipped
        {"Java/Mine.script", "personal/Java/Mine.script"},       // only personal
        {"/Java\\Compile.script", "personal/Java/Compile.script"}, // separators as scripts write them
        {"Java/None.script", "shipped/Java/None.script"},        // missing: the shipped place, for messages
        {"Java", "personal/Java"},                               // folders too
        {"", "personal"},                                        // the folder itself
    };
    for (const auto &c : cases)
        EXPECT_EQ(layers.tools.locate(QString::fromUtf8(c.relative)), layers.scratch.file(c.expected)) << c.relative;
}

TEST(ToolsFolders, OneFolderOrTheSameFolderTwiceIsOneLayer)
{
    Layers layers;
    EXPECT_EQ(layers.tools.layers(), (QStringList{layers.personal, layers.shipped}));
    for (const ToolsFolders &single : {ToolsFolders(layers.shipped), ToolsFolders(layers.shipped, layers.shipped + "/")}) {
        EXPECT_EQ(single.layers(), QStringList{layers.shipped});
        EXPECT_EQ(single.locate("Java/Compile.script"), layers.scratch.file("shipped/Java/Compile.script"));
        EXPECT_TRUE(single.personalCopyPath(layers.scratch.file("shipped/Top.script")).isEmpty());
    }
}

TEST(ToolsFolders, ListingsShowTheUnionOnce)
{
    Layers layers;
    EXPECT_EQ(layers.tools.entryList("Java", {"*.script"}, QDir::Files),
              (QStringList{"Compile.script", "Mine.script", "Run.script"}));
    EXPECT_EQ(layers.tools.entryList("", {}, QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Extra", "Java"}));
    EXPECT_TRUE(layers.tools.entryList("Missing", {}, QDir::Files).isEmpty());
}

TEST(ToolsFolders, PersonalCopiesMirrorTheShippedTreeOnly)
{
    Layers layers;
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {layers.scratch.file("shipped/Java/Run.script"), layers.scratch.file("personal/Java/Run.script")},
        {layers.scratch.file("shipped/Java/../Top.script"), layers.scratch.file("personal/Top.script")},
        {layers.scratch.file("shipped2/Top.script"), ""}, // a sibling whose name starts the same
        {layers.scratch.file("personal/Java/Mine.script"), ""},
        {layers.shipped, ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(layers.tools.personalCopyPath(c.path), c.expected) << c.path.toStdString();
}

TEST(ToolsFolders, NewFoldersGoToTheShippedTreeOnlyWhileItCanBeWritten)
{
    Layers layers;
    EXPECT_EQ(layers.tools.placeForFolder("EventHandlers/New file"), layers.scratch.file("shipped/EventHandlers/New file"));
    EXPECT_EQ(layers.tools.placeForFolder("Extra"), layers.scratch.file("personal/Extra")); // already the user's

    // Read-only by its mode, which holds for whoever runs the test.
    QFile::setPermissions(layers.shipped, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    EXPECT_FALSE(ToolsFolders::isWritableFolder(layers.shipped));
    EXPECT_EQ(layers.tools.placeForFolder("EventHandlers/New file"),
              layers.scratch.file("personal/EventHandlers/New file"));
    EXPECT_EQ(layers.tools.placeForFolder("Java"), layers.scratch.file("personal/Java"));
    EXPECT_EQ(ToolsFolders(layers.shipped).placeForFolder("EventHandlers/New file"),
              layers.scratch.file("shipped/EventHandlers/New file")); // nowhere else to go
    QFile::setPermissions(layers.shipped, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
