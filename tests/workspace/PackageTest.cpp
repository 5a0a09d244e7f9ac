/*
 * Checks how a package derives its class-path root, destination and source and destination types
 * from the creation arguments, which paths count as members, and how the include and exclude lists
 * depend on auto include. Further tests show that a refusing owner blocks every change, that Java
 * destinations follow each file's package statement, how file and build lists are gathered from
 * real folders, when missing files are dropped from the lists, and the path helpers these rules
 * rest on.
 */
#include "support/TestSupport.h"
#include "workspace/Package.h"
#include "workspace/ProjectPaths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tovan {
namespace {

using test::ScratchDir;

// One creation case: the first five fields are the arguments of CXPackage::create, the rest are
// what the package should report.
struct Creation
{
    const char *type, *source, *destination, *name, *fileTypes;
    const char *root, *expectedDestination;
    bool differs;
    const char *sourceType, *destinationType;
};

TEST(PackageTest, CreationRuleGivesRootDestinationAndTypes)
{
    // The file types string lists extensions between dots. The last one is the destination type
    // and the ones before it, with their dots, are the source type: ".c.h.o" gives ".c.h." and
    // ".o", while a lone ".txt" is both. An empty destination means the root itself.
    const Creation cases[] = {
        // A Java package's folders are cut from the source path to give the class-path root.
        {"Java", "/src/com/acme", "/src/com/acme", "com.acme", ".java.class", "/src", "/src", false, ".java.", ".class"},
        {"java", "/src/com/acme/", "", "com.acme", ".JAVA.CLASS", "/src", "/src", false, ".java.", ".class"},
        // Only whole trailing segments count: "xcom/acme" does not end with the folders of com.acme.
        {"Java", "/src/xcom/acme", "", "com.acme", ".java.class", "/src/xcom/acme", "/src/xcom/acme", false,
         ".java.", ".class"},
        // A name as long as the path leaves no root: the path stays whole.
        {"Java", "/a/b", "", "a.b", ".java.class", "/a/b", "/a/b", false, ".java.", ".class"},
        {"Java", "/src/com/acme", "/out", "com.acme", ".java.class", "/src", "/out", true, ".java.", ".class"},
        // The destination given as the root is no different place.
        {"Java", "/src/com/acme", "/src", "com.acme", ".java.class", "/src", "/src", false, ".java.", ".class"},
        {"HTML", "/web", "", "web", ".html.html", "/web", "/web", false, ".html.", ".html"},
        {"Custom", "/c", "/c", "c", ".c.h.o", "/c", "/c", false, ".c.h.", ".o"},
        {"Custom", "/c", "", "c", ".txt", "/c", "/c", false, ".txt.", ".txt"},
        // A custom type naming ".class" builds into its root as a Java package does.
        {"Custom", "/k/com/x", "", "com.x", ".jav.class", "/k/com/x", "/k/com/x", false, ".jav.", ".class"},
    };
    for (const Creation &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.source + " " + c.name);
        const auto package = CXPackage::create(QString::fromLatin1(c.type), QString::fromLatin1(c.source),
                                               QString::fromLatin1(c.destination), QString::fromLatin1(c.name),
                                               QString::fromLatin1(c.fileTypes));
        EXPECT_EQ(package->sourceRoot().toStdString(), c.root);
        EXPECT_EQ(package->destinationPath().toStdString(), c.expectedDestination);
        // The flag is set only when the destination is a place other than the root, as in the
        // "/out" case.
        EXPECT_EQ(package->destinationNotSource(), c.differs);
        EXPECT_EQ(package->sourceType().toStdString(), c.sourceType);
        EXPECT_EQ(package->destinationType().toStdString(), c.destinationType);
    }
}

TEST(PackageTest, MembershipIsByWholeSegmentsAndWholeExtensions)
{
    // Empty names leave each root at its source folder. flat is the only package with subfolders
    // turned off, which is set through a copy of its fields.
    const auto java = CXPackage::create("Java", "/src", "", "", ".java.class");
    const auto html = CXPackage::create("HTML", "/web", "", "", ".html.html");
    auto flat = CXPackage::create("Custom", "/c", "", "", ".c.h.o");
    CXPackage::Fields fields = flat->fields();
    fields.includeSubdirectories = false;
    flat->setFields(fields);
    const struct {
        const CXPackage &package;
        const char *path;
        bool member;
    } cases[] = {
        {*java, "/src/X.java", true},
        {*java, "/src/deep/er/X.java", true},
        {*java, "/src2/X.java", false},   // a string prefix only
        {*java, "/src", false},
        {*java, "/src/X.jav", false},
        {*java, "/src/X.JAVA", true},     // extensions compare in lower case
        {*java, "/src/java", false},      // no extension never matches
        {*html, "/web/a.html", true},
        {*html, "/web/a.htm", false},     // ".htm" is inside ".html." but is not its extension
        {*html, "/web/a.html.bak", false},
        {*html, "/web/.html", false},
        {*flat, "/c/a.c", true},
        {*flat, "/c/a.h", true},
        {*flat, "/c/a.o", false},         // the destination type is no source type
        {*flat, "/c/sub/a.c", false},     // subfolders left out
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.package.isMember(QString::fromLatin1(c.path)), c.member) << c.path;
}

TEST(PackageTest, IncludeAndExcludeFollowTheAutoIncludeRule)
{
    auto package = CXPackage::create("Java", "/src", "", "", ".java.class");
    // With auto include: the first list holds what is left out, the second what is taken in from outside.
    EXPECT_TRUE(package->excludeFile("/src/A.java"));
    EXPECT_FALSE(package->isMember("/src/A.java"));
    // A file outside the root joins only by being named on the second list, and only that exact
    // path becomes a member.
    EXPECT_TRUE(package->includeFile("/other/B.java"));
    EXPECT_TRUE(package->isMember("/other/B.java"));
    EXPECT_FALSE(package->isMember("/other/B.txt"));
    EXPECT_EQ(package->fields().firstList.paths(), QStringList{"/src/A.java"});
    EXPECT_EQ(package->fields().secondList.paths(), QStringList{"/other/B.java"});
    // Each call undoes the other: including an excluded file takes it off the first list, and
    // excluding an included outside file takes it off the second, which leaves both lists empty.
    EXPECT_TRUE(package->includeFile("/src/A.java"));
    EXPECT_TRUE(package->excludeFile("/other/B.java"));
    EXPECT_TRUE(package->fields().firstList.isEmpty());
    EXPECT_TRUE(package->fields().secondList.isEmpty());

    // Without: the first list is the package.
    ASSERT_TRUE(package->setAutoInclude(false));
    EXPECT_FALSE(package->isMember("/src/A.java"));
    package->includeFile("/src/A.java");
    package->includeFile("/elsewhere/C.java");
    EXPECT_TRUE(package->isMember("/src/A.java"));
    EXPECT_TRUE(package->isMember("/elsewhere/C.java"));
    package->excludeFile("/src/A.java");
    EXPECT_FALSE(package->isMember("/src/A.java"));
}

// An owner that refuses every change and counts both how often it was asked and how often it was
// told of a change.
class RefusingOwner final : public PackageOwner
{
public:
    bool allowChange() override
    {
        ++refused;
        return false;
    }
    void markModified() override { ++modified; }
    int refused = 0;
    int modified = 0;
};

TEST(PackageTest, AReadOnlyOwnerRefusesEveryChange)
{
    auto package = CXPackage::create("Java", "/src", "", "", ".java.class");
    RefusingOwner owner;
    package->setOwner(&owner);
    EXPECT_FALSE(package->includeFile("/x/A.java"));
    EXPECT_FALSE(package->excludeFile("/src/A.java"));
    EXPECT_FALSE(package->setProperty("p", ScriptValue(1)));
    EXPECT_FALSE(package->setAutoInclude(false));
    EXPECT_TRUE(package->removeProperty("p").isEmpty());
    // Each of the five calls asks the owner once, and none marks the package modified.
    // removeProperty answers an empty value when refused, and the lists and auto include stay as
    // they were created.
    EXPECT_EQ(owner.refused, 5);
    EXPECT_EQ(owner.modified, 0);
    EXPECT_TRUE(package->fields().firstList.isEmpty());
    EXPECT_TRUE(package->fields().secondList.isEmpty());
    EXPECT_TRUE(package->autoInclude());
}

TEST(PackageTest, DestinationsFollowThePackageStatement)
{
    ScratchDir dir;
    const QString src = dir.path() + "/src";
    // The package statements inside the block comment and after the line comment are skipped, and
    // only the real one counts.
    const QString util = dir.write("src/com/acme/Util.java", "/* package not.this; */\n// package nor.this;\n"
                                                             "package com.acme;\nclass Util {}\n");
    const QString plain = dir.write("src/com/acme/Plain.java", "class Plain {}\n");
    const QString misplaced = dir.write("src/Other.java", "package com.acme.deep;\nclass Other {}\n");
    const auto same = CXPackage::create("Java", src + "/com/acme", src + "/com/acme", "com.acme", ".java.class");
    EXPECT_EQ(same->sourceRoot(), src);
    EXPECT_EQ(same->destinationFile(util), src + "/com/acme/Util.class");
    // A file without a package statement lands beside its source when the destination is the root.
    EXPECT_EQ(same->destinationFile(plain), src + "/com/acme/Plain.class");
    EXPECT_EQ(same->destinationPathFor(util), QString()); // the destination is no other place

    const auto out = CXPackage::create("Java", src, dir.path() + "/out", "", ".java.class");
    // destinationFile follows the package statement, so Other.java, which sits at the root but
    // declares com.acme.deep, goes three folders down. destinationPathFor follows the source
    // folder instead: the root maps to /out and com/acme maps to /out/com/acme.
    EXPECT_EQ(out->destinationFile(misplaced), dir.path() + "/out/com/acme/deep/Other.class");
    EXPECT_EQ(out->destinationPathFor(misplaced), dir.path() + "/out");
    EXPECT_EQ(out->destinationPathFor(plain), dir.path() + "/out/com/acme");

    const auto web = CXPackage::create("Custom", "/site", "/pub", "", ".md.html");
    // A custom type swaps the source extension for the destination one under the same relative
    // folder, while "*" keeps the source file's own extension.
    EXPECT_EQ(web->destinationFile("/site/a/b.md"), "/pub/a/b.html");
    const auto wild = CXPackage::create("Custom", "/site", "/pub", "", ".md.*");
    EXPECT_EQ(wild->destinationFile("/site/a/b.md"), "/pub/a/b.md");
}

TEST(PackageTest, FileListsAndBuildListsComeFromTheFolders)
{
    ScratchDir dir;
    const QString src = dir.path() + "/src";
    const QString a = dir.write("src/A.java", "class A {}\n");
    const QString b = dir.write("src/sub/B.java", "class B {}\n");
    dir.write("src/notes.txt", "x");
    dir.write("src2/Wrong.java", "class Wrong {}\n");
    const QString outside = dir.write("lib/C.java", "class C {}\n");
    // Besides A.java, the folder holds B.java in a subfolder, notes.txt with no source type, and
    // Wrong.java in a sibling folder whose name only starts like src.
    auto package = CXPackage::create("Java", src, dir.path() + "/classes", "", ".java.class");
    package->excludeFile(b);
    package->includeFile(outside);
    // fileList(false) gives the members, the outside file included, and fileList(true) gives the
    // excluded files.
    EXPECT_EQ(package->fileList(false), (QStringList{outside, a}));
    EXPECT_EQ(package->fileList(true), QStringList{b});

    // With no class files yet, both members need building.
    EXPECT_EQ(package->buildFileList(true).size(), 2);
    const QString built = package->destinationFile(a);
    EXPECT_EQ(built, dir.path() + "/classes/A.class");
    dir.write("classes/A.class", "built");
    QFile builtFile(built);
    ASSERT_TRUE(builtFile.open(QIODevice::ReadWrite));
    // Setting the class file's time a minute ahead makes it newer than A.java, so only C.java is
    // left to build, while buildFileList(false) still lists both members.
    builtFile.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    builtFile.close();
    EXPECT_EQ(package->buildFileList(true), QStringList{outside});
    EXPECT_EQ(package->buildFileList(false).size(), 2);
}

TEST(PackageTest, MissingFilesLeaveTheListsOnlyWhileTheSourceFolderIsThere)
{
    ScratchDir dir;
    const QString src = dir.path() + "/src";
    // The source folder exists but neither listed file does, so the excluded path and the included
    // path are both dropped and reported.
    QDir().mkpath(src);
    auto package = CXPackage::create("Java", src, "", "", ".java.class");
    package->excludeFile(src + "/Gone.java");
    package->includeFile(dir.path() + "/lib/Gone.java");
    QStringList dropped;
    package->dropMissingFiles([&](const QString &path) { dropped << path; });
    EXPECT_EQ(dropped.size(), 2);

    // No folder is made for this package.
    auto away = CXPackage::create("Java", dir.path() + "/away", "", "", ".java.class");
    away->excludeFile(dir.path() + "/away/Gone.java");
    away->dropMissingFiles([&](const QString &path) { dropped << path; });
    EXPECT_EQ(away->fields().firstList.size(), 1); // its folder may come back
}

TEST(ProjectPathsTest, ExtensionsAndSegments)
{
    using namespace projectpaths;
    // Extensions come back lower case and without the dot. A dot in a folder name, a leading dot
    // or a trailing dot gives no extension.
    EXPECT_EQ(extensionOf("/a/b.TXT"), "txt");
    EXPECT_EQ(extensionOf("/a.b/c"), "");
    EXPECT_EQ(extensionOf("/a/.profile"), "");
    EXPECT_EQ(extensionOf("/a/b."), "");
    // isWithin compares whole segments, so "/ab" is not inside "/a", while "/a" is inside "/".
    EXPECT_TRUE(isWithin("/a/b", "/a"));
    EXPECT_FALSE(isWithin("/ab", "/a"));
    EXPECT_TRUE(isWithin("/a", "/"));
    // normalised turns backslashes into slashes and drops a trailing separator, except when the
    // path is the root alone.
    EXPECT_EQ(normalised("C:\\x\\y\\"), "C:/x/y");
    EXPECT_EQ(normalised("/"), "/");
}

} // namespace
} // namespace tovan
