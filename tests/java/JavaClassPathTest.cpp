/*
 * Checks the Java class-path helpers with tables and small scratch trees. It covers the package a
 * Java text declares, the class-path root implied by a source folder or a class file, and where a
 * dotted class name's source lives under a flat or module-split tree. It also covers which names
 * count as Java identifiers and the package list drawn from project folders. Each row streams its
 * name or input into the failure message, so a failing row identifies itself. The file-system
 * tests build their trees in a ScratchDir and compare against its absolute paths.
 */
#include "java/JavaClassPath.h"
#include "java/JavaPackageItems.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// The rows put text the scan must see past before the clause: a comment that mentions class and
// package, a string holding the word package, a byte-order mark and an annotation. An empty
// expected result means no package clause comes before the first type or the text is empty.
TEST(JavaClassPathTest, PackageScanReadsTheHeadWithTheLexer)
{
    const struct
    {
        const char *name;
        QByteArray text;
        const char *package;
    } cases[] = {
        {"after a comment block", "/*\n * Licence: class x\n */\n// package no;\npackage com.acme;\nclass A {}",
         "com.acme"},
        {"no package", "import a.b;\nclass A {}", ""},
        {"class before a package", "class A {}\npackage com.acme;", ""},
        {"interface, then a string naming a package", "interface I { String s = \" package x\"; }", ""},
        {"after a byte-order mark", "\xEF\xBB\xBFpackage com.acme;", "com.acme"},
        {"annotated package", "@Deprecated(since = \"1\")\npackage com.acme.old;", "com.acme.old"},
        {"blanks inside the name", "package  com . acme ;", "com.acme"},
        {"glued to the brace", "package com.acme;class A{}", "com.acme"},
        {"empty text", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(javaPackageOfText(c.text), QString::fromLatin1(c.package)) << c.name;
}

// Rows expect the package's folders to be removed from the end of the directory only when they
// match whole, case-sensitive folder names. For example, /src/com/acme with com.acme gives /src,
// while xcom or Com leave the directory as it is. A root that would otherwise be empty comes back
// as "/".
TEST(JavaClassPathTest, ClassPathRootOfSources)
{
    const struct
    {
        const char *directory;
        const char *package;
        const char *root;
    } cases[] = {
        {"/src/com/acme", "com.acme", "/src"},
        {"/src/com/acme/", "com.acme", "/src"},
        {"/src/com/acme", "com.acme.tools", "/src"},
        {"/work/src", "com.acme", "/work/src"},
        {"/src/xcom/acme", "com.acme", "/src/xcom/acme"},
        {"/com/acme", "com.acme", "/"},
        {"/src/Com/Acme", "com.acme", "/src/Com/Acme"},
        {"/src", "", "/src"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classPathRootOfSource(c.directory, c.package), QString::fromLatin1(c.root)) << c.directory;
}

// The internal name uses slashes and ends with the class name. For example,
// /out/com/acme/Parser.class with com/acme/Parser gives /out. When the folders don't match, as in
// /tmp/Parser.class, the answer is the file's own folder.
TEST(JavaClassPathTest, ClassPathRootOfClassFiles)
{
    const struct
    {
        const char *file;
        const char *internalName;
        const char *root;
    } cases[] = {
        {"/out/com/acme/Parser.class", "com/acme/Parser", "/out"},
        {"/tmp/Parser.class", "com/acme/Parser", "/tmp"},
        {"/out/Plain.class", "Plain", "/out"},
        {"/out/xcom/acme/P.class", "com/acme/P", "/out/xcom/acme"},
        {"/com/acme/P.class", "com/acme/P", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classPathRootOfClassFile(c.file, c.internalName), QString::fromLatin1(c.root)) << c.file;
}

// When the third argument is true, a path missing directly under the root is also sought one level
// down inside module folders such as java.base. When it is false, only the direct path counts, so
// the sdk tree answers an empty string. A trailing slash on the root and an empty root are covered
// too.
TEST(JavaClassPathTest, FindsSourcesDirectlyOrInModuleFolders)
{
    ScratchDir scratch;
    scratch.write("sdk/java.base/java/util/Map.java", "");
    scratch.write("sdk/java.desktop/java/awt/Frame.java", "");
    scratch.write("flat/java/util/Map.java", "");
    const QString relative = javaSourceRelativePath("java.util.Map");
    EXPECT_EQ(relative, "java/util/Map.java");
    EXPECT_EQ(findJavaSource(scratch.file("flat"), relative, true), scratch.file("flat/java/util/Map.java"));
    EXPECT_EQ(findJavaSource(scratch.file("sdk"), relative, true), scratch.file("sdk/java.base/java/util/Map.java"));
    EXPECT_EQ(findJavaSource(scratch.file("sdk/"), "java/awt/Frame.java", true),
              scratch.file("sdk/java.desktop/java/awt/Frame.java"));
    EXPECT_EQ(findJavaSource(scratch.file("sdk"), relative, false), QString());
    EXPECT_EQ(findJavaSource(QString(), relative, true), QString());
}

// Rejected names include keywords and literals such as class and null, names with slashes or dots,
// names starting with a digit, names holding a blank, and the empty name. UTF-8 letters above
// ASCII are accepted, and so is the contextual word var.
TEST(JavaClassPathTest, IdentifiersExcludeKeywordsAndPathText)
{
    const struct
    {
        const char *name;
        bool valid;
    } cases[] = {
        {"Hello", true}, {"_x$1", true}, {"caf\xC3\xA9", true}, {"", false}, {"../../x", false},
        {"a/b", false}, {"class", false}, {"null", false}, {"1a", false}, {"a b", false}, {"var", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isJavaIdentifier(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST(JavaClassPathTest, PackageItemsVisitEachRealFolderOnce)
{
    ScratchDir scratch;
    scratch.write("src/com/acme/util/.keep", "");
    scratch.write("src/com/other/.keep", "");
    scratch.write("web/.keep", "");
    // The link inside com/acme points back at com, so a walk that followed it would list packages
    // again or never end. The expected list names each real folder only once.
    ASSERT_TRUE(QFile::link(scratch.file("src/com"), scratch.file("src/com/acme/loop")));
    const QString src = scratch.file("src");
    // The first two entries name the same folder under labels that differ only in case, yet it is
    // expected only once. The web entry is labelled HTML.
    const std::vector<JavaProjectPackage> packages{
        {src, src + "/com", "Java"}, {src, src + "/com", "JAVA"}, {scratch.file("web"), scratch.file("web"), "HTML"}};
    const std::vector<JavaPackageItem> expected{
        {"com", src + "/com"},
        {"com.acme", src + "/com/acme"},
        {"com.acme.util", src + "/com/acme/util"},
        {"com.other", src + "/com/other"},
    };
    // With true, the HTML-labelled web folder is left out. With false, it is appended last, and
    // its text is its absolute path with the leading slash dropped and slashes turned into dots.
    EXPECT_EQ(javaPackageItems(packages, true), expected);
    const std::vector<JavaPackageItem> all = javaPackageItems(packages, false);
    ASSERT_EQ(all.size(), expected.size() + 1);
    EXPECT_EQ(all.back().directory, scratch.file("web"));
    EXPECT_EQ(all.back().text, scratch.file("web").mid(1).replace(u'/', u'.'));
}

} // namespace
} // namespace tovan::test
