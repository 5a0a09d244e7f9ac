/*
 * Checks three workspace pieces against fixed expectations: which file names a FolderFilter
 * passes, how workspaceClickFor routes a double-clicked path, and how filesView and packageView
 * lay out package files as trees. The filter and click tests walk tables and stream the failing
 * name or path into each expectation. The view test writes real files into a ScratchDir, builds
 * packages over them, and compares a flattened label outline, so both nesting and sibling order
 * are asserted.
 */
#include "support/TestSupport.h"
#include "workspace/FolderFilter.h"
#include "workspace/ProjectViews.h"
#include "workspace/WorkspaceClick.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tovan {
namespace {

using test::ScratchDir;

TEST(FolderFilterTest, ExtensionsMatchWhole)
{
    const FolderFilter tools = FolderFilter::toolsTree();
    // The cases below show that an extension must equal a listed one in full: a.t passes, but
    // a.at, x.txt, a bare t and .t do not.
    const FolderFilter custom(".a.t.");
    const struct {
        const FolderFilter &filter;
        const char *name;
        bool passes;
    } cases[] = {
        {tools, "notes.TXT", true}, {tools, "image.png", false}, {tools, "Compile.script", true},
        {tools, "page.htm", true},  {tools, "x.ht", false},      {tools, "README", false},
        {tools, "x.pdoc", true},    {custom, "a.t", true},        {custom, "a.at", false},
        {custom, "t", false},       {custom, "x.txt", false},     {custom, ".t", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.filter.passes(QString::fromLatin1(c.name)), c.passes) << c.name;
    // Each folderTree filter passes only its own extension.
    EXPECT_TRUE(FolderFilter::folderTree(".pxv").passes("p.pxv"));
    EXPECT_FALSE(FolderFilter::folderTree(".pdoc").passes("p.pxv"));

    ScratchDir dir;
    dir.write("deep/er/notes.txt", "x");
    dir.write("images/a.png", "x");
    // The match sits two levels down under deep/er, so the content search must recurse into
    // subfolders.
    EXPECT_TRUE(tools.folderHasContent(dir.path() + "/deep"));
    EXPECT_FALSE(tools.folderHasContent(dir.path() + "/images"));
}

// Only .insert sets insertUnlessHandled, and paths with an unlisted extension or none at all fall
// back to onClickFile.
TEST(WorkspaceClickTest, DoubleClickTable)
{
    using K = WorkspaceClick::Kind;
    const struct {
        const char *path;
        K kind;
        const char *script;
        bool insert;
    } cases[] = {
        {"/t/Compile.script", K::RunScript, "", false},
        {"/t/a.TXT", K::OpenEditor, "", false},
        {"/t/a.html", K::EventScript, "EventHandlers/File/onShowHtmlFile.script", false},
        {"/t/a.htm", K::EventScript, "EventHandlers/File/onShowHtmlFile.script", false},
        {"/t/a.url", K::EventScript, "EventHandlers/File/onGotoUrl.script", false},
        {"/t/a.pdoc", K::EventScript, "EventHandlers/File/onShowInfoFile.script", false},
        {"/t/a.data", K::EventScript, "EventHandlers/File/onShowInfoFile.script", false},
        {"/t/a.gif", K::EventScript, "EventHandlers/File/onShowBitmapFile.script", false},
        {"/t/a.insert", K::EventScript, "EventHandlers/File/onInsertFile.script", true},
        {"/t/p.pxv", K::EventScript, "EventHandlers/File/onClickFile.script", false},
        {"/t/README", K::EventScript, "EventHandlers/File/onClickFile.script", false},
    };
    for (const auto &c : cases) {
        const WorkspaceClick click = workspaceClickFor(QString::fromLatin1(c.path));
        EXPECT_EQ(click.kind, c.kind) << c.path;
        EXPECT_EQ(click.eventScript.toStdString(), c.script) << c.path;
        EXPECT_EQ(click.insertUnlessHandled, c.insert) << c.path;
    }
}

// The labels of a view, depth first, children indented by two spaces per level.
QStringList outline(const std::vector<ProjectViewItem> &items, int depth = 0)
{
    QStringList lines;
    for (const ProjectViewItem &item : items) {
        // The indent is two spaces per depth, so depth 2 yields four spaces.
        lines << QString(depth * 2, u' ') + item.label;
        lines << outline(item.children, depth + 1);
    }
    return lines;
}

TEST(ProjectViewsTest, ViewsShowExactlyThePackageFiles)
{
    ScratchDir dir;
    for (const char *file : {"src/com/acme/A.java", "src/com/acme/util/B.java", "src/com/acme/Left.java",
                             "src/com/acme/notes.txt", "lib/X.java", "web/index.html", "web/css/a.html"})
        dir.write(QString::fromLatin1(file), "package com.acme;\n");
    const QString src = dir.path() + "/src/com/acme";
    auto java = CXPackage::create("Java", src, "", "com.acme", ".java.class");
    // Left.java sits inside the source root but must vanish from both views, while the included
    // X.java lies outside it.
    java->excludeFile(src + "/Left.java");
    java->includeFile(dir.path() + "/lib/X.java");
    auto web = CXPackage::create("HTML", dir.path() + "/web", "", "site", ".html.html");

    // The included file appears under its absolute folder, ahead of the subfolders and root files.
    // notes.txt is missing because .txt is not among the package extensions.
    EXPECT_EQ(outline(filesView({java, web})), (QStringList{
        "com.acme files", "  " + dir.path() + "/lib", "    X.java", "  util", "    B.java", "  A.java",
        "site files", "  css", "    a.html", "  index.html"}));
    // Java folders are shown as dotted package names, while web's root files go under <default>
    // and its subfolders keep plain names.
    EXPECT_EQ(outline(packageView({java}, {web})), (QStringList{
        "com.acme package", "  " + dir.path() + "/lib", "    X.java", "  com.acme", "    A.java", "  com.acme.util",
        "    B.java", "site package", "  <default>", "    index.html", "  css", "    a.html"}));
    // An empty package list gives an empty view.
    EXPECT_TRUE(filesView({}).empty());
}

} // namespace
} // namespace tovan
