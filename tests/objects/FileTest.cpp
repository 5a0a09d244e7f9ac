// File and FileUtilities through a real script engine over real temporary trees: renames that never replace, files
// open in an editor left alone, sorted searches that survive link cycles.
#include "CollectionFixture.h"

#include "objects/File.h"
#include "objects/FileUtilities.h"
#include "objects/OpenDocuments.h"

#include <QDir>

namespace tovan::test {
namespace {

// Stands in for the editor's list of open documents. A test assigns `paths` directly, and the file
// objects then treat those files as open and refuse to change them.
class FakeOpenDocuments final : public OpenDocuments
{
public:
    QStringList openDocumentPaths() const override { return paths; }
    QStringList paths;
};

// Publishes two script globals over a fresh scratch tree. `File` is a utilities object with no
// configured folders, and `Tree` is a file object for the tree's root. Both hold a pointer to the
// same `documents` and output, so a later change to `documents.paths` reaches objects that are
// already published, and every refusal surfaces as an output line.
class FileTest : public CollectionFixture
{
protected:
    FileTest()
    {
        classes.add<CXFile>(CXFile::scriptClass());
        classes.add<CXFileUtilities>(CXFileUtilities::scriptClass());
        engine.addNamedItem(QStringLiteral("File"),
                            std::make_shared<CXFileUtilities>(ConfiguredFolders{}, FileObjectServices{&documents, &output, {}}),
                            false);
        engine.addNamedItem(QStringLiteral("Tree"), std::make_shared<CXFile>(tree.path(), FileObjectServices{&documents, &output, {}}),
                            false);
    }

    // Every script starts with `root`, the path as the `Tree` object reports it, so expected paths
    // and names can be built relative to it.
    QString inTree(const QString &body) { return run(QStringLiteral("var root = Tree.path; ") + body); }
    QStringList outputLines() const { return output.lines(); }

    FakeOpenDocuments documents;
    ScratchDir tree;
};

TEST_F(FileTest, SettersRenameOnDiskButNeverOverAnExistingFileOrAnOpenOne)
{
    struct Case
    {
        const char *script;
        const char *result;
        QStringList filesAfter;
    };
    const QStringList untouched{QStringLiteral("A.java"), QStringLiteral("B.java"), QStringLiteral("sub")};
    // Every case starts from the same tree: A.java, B.java, a.java (differing from A.java only by
    // case) and the folder sub. `f` is a new file object pointed at A.java. The directory case
    // gives its folder with a backslash and still expects a forward-slash path, with A.java gone
    // from the top level. The last case finds A.java by search instead, after the script opts into
    // the open state.
    const Case cases[] = {
        {"f.title = 'C'; return f.name", "C.java", {QStringLiteral("B.java"), QStringLiteral("C.java"), QStringLiteral("sub")}},
        {"f.fileType = '.txt'; return f.name", "A.txt", {QStringLiteral("A.txt"), QStringLiteral("B.java"), QStringLiteral("sub")}},
        {"f.directory = root + '\\\\sub'; return f.path == root + '/sub/A.java'", "true", {QStringLiteral("B.java"), QStringLiteral("sub")}},
        {"return error(function () { f.name = 'B.java'; }) + '|' + f.name", "Cannot rename file %1/A.java in call to SetName to %1/B.java|A.java", untouched},
        // Only the case differs: another name here, and it exists.
        {"return error(function () { f.path = root + '/a.java'; })", "Cannot rename file %1/A.java in call to SetPath to %1/a.java", untouched},
        {"return error(function () { f.name = '../x'; }) != 'no error'", "true", untouched},
        {"return error(function () { f.title = '..'; }) != 'no error'", "true", untouched},
        {"var g = File.search(root, 'A.java').getHead(); open = true; return error(function () { g.name = 'Z.java'; }) != 'no error'", "true", untouched},
    };
    for (const Case &c : cases) {
        // The tree is rebuilt before each case because the successful cases rename or move A.java
        // away.
        QDir(tree.path()).removeRecursively();
        QDir().mkpath(tree.path() + QStringLiteral("/sub"));
        tree.write(QStringLiteral("A.java"), "a");
        tree.write(QStringLiteral("B.java"), "b");
        tree.write(QStringLiteral("a.java"), "lower");
        // The case's own text decides whether A.java counts as open: only a script containing
        // "open = true" does. The `var open` in the prefix lets that assignment run as ordinary
        // script code.
        documents.paths = std::string_view(c.script).find("open = true") != std::string_view::npos
            ? QStringList{tree.file(QStringLiteral("A.java"))}
            : QStringList{};
        const QString script = QStringLiteral("var f = Tree.newType('x'); f.path = root + '/A.java'; var open; ")
            + QString::fromLatin1(c.script);
        const QString result = QString::fromLatin1(c.result);
        // Expected messages use %1 for the tree path, and `arg` fills every %1. For example,
        // "Cannot rename file %1/A.java ... to %1/B.java" gets the tree path in both places.
        EXPECT_EQ(inTree(script), result.contains(u'%') ? result.arg(tree.path()) : result) << c.script;
        QStringList files = QDir(tree.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        // a.java exists in every case and no case expects it to change, so dropping it leaves a
        // listing of what the case itself did.
        files.removeAll(QStringLiteral("a.java"));
        EXPECT_EQ(files, c.filesAfter) << c.script;
    }
    // A path that does not exist changes only the object.
    EXPECT_EQ(inTree(QStringLiteral("var f = Tree.newType('x'); f.path = root + '/none/A.java'; f.title = 'B'; return f.name + f.exists()")),
              QStringLiteral("B.javafalse"));
}

TEST_F(FileTest, UtilitiesRefuseOpenFilesAndExistingTargetsWithErrorLines)
{
    tree.write(QStringLiteral("src/Open.java"), "o");
    tree.write(QStringLiteral("src/Free.java"), "f");
    tree.write(QStringLiteral("dst/Free.java"), "other");
    documents.paths = {tree.file(QStringLiteral("src/Open.java"))};
    // The six calls run in order, and only the last one succeeds, because it copies to a name that
    // is new. Moving src is refused because it holds the open file, and the error names the
    // folder. Each of the five refusals writes exactly one error line, in call order, as checked
    // next.
    EXPECT_EQ(inTree(QStringLiteral("return [File.move(root + '/src', root + '/moved'), File.deleteFile(root + '/src/Open.java'),"
                                    " File.rename(root + '/src/Open.java', 'X.java'), File.copy(root + '/src/Free.java', root + '/dst/Free.java'),"
                                    " File.move(root + '/src/Free.java', root + '/dst/Free.java'), File.copy(root + '/src/Free.java', root + '/dst/Copy.java')].join()")),
              QStringLiteral("false,false,false,false,false,true"));
    const QString root = tree.path();
    EXPECT_EQ(outputLines(),
              (QStringList{
                  QStringLiteral("Error: Cannot move \"%1/src\" because it is currently opened\r\n").arg(root),
                  QStringLiteral("Error: Cannot delete \"%1/src/Open.java\" because it is currently opened\r\n").arg(root),
                  QStringLiteral("Error: Cannot rename \"%1/src/Open.java\" because it is currently opened\r\n").arg(root),
                  QStringLiteral("Error: Cannot copy \"%1/src/Free.java\" to \"%1/dst/Free.java\" because it already exists\r\n").arg(root),
                  QStringLiteral("Error: Cannot move \"%1/src/Free.java\" to \"%1/dst/Free.java\" because it already exists\r\n").arg(root),
              }));
    // The refusals leave both source files where they were.
    EXPECT_EQ(inTree(QStringLiteral("return File.exists(root + '/src/Open.java') + ',' + File.exists(root + '/src/Free.java')")),
              QStringLiteral("true,true"));
}

TEST_F(FileTest, SearchListsSortedEntriesByDepthWithoutEnteringLinks)
{
    tree.write(QStringLiteral("b.java"), "12");
    tree.write(QStringLiteral("A.java"), "1");
    tree.write(QStringLiteral("x/c.java"), "123");
    tree.write(QStringLiteral("x/y/d.java"), "1234");
    tree.write(QStringLiteral("x/y/e.txt"), "12345");
    // x/y/loop links back to the root, so following it would recurse without end. No expected path
    // lies under loop, and the link adds nothing to the size.
    QFile::link(tree.path(), tree.file(QStringLiteral("x/y/loop")));
    // `names` walks a list by position and joins each path relative to root, so order is checked
    // as well as content.
    const QString names = QStringLiteral("function names(l) { var out = [], p = l.getHeadPosition();"
                                         " while (p.valid) out.push(l.getNext(p).path.substring(root.length + 1)); return out.join(' '); }");
    // '*.java' lists shallow entries first, then by name. '*.JAVA' with depth 1 matches regardless
    // of case and stays at the top level. 'y' finds the folder x/y. The size is 2+1+3+4+5 = 15
    // bytes, one term for each of the five files written above.
    EXPECT_EQ(inTree(names + QStringLiteral("return names(File.search(root, '*.java')) + '|' + names(File.search(root, '*.JAVA', 1))"
                                            " + '|' + names(File.search(root, 'y')) + '|' + File.getFolderSize(root)")),
              QStringLiteral("A.java b.java x/c.java x/y/d.java|A.java b.java|x/y|15"));
}

} // namespace
} // namespace tovan::test
