/*
 * Tests the `Java` object that scripts share, running small scripts through a ScriptEnvironment
 * whose Host and Java objects are wired to scratch folders. The scripts check class, package and
 * class-path names taken from source and class files, the order in which class sources are
 * searched, the token tree `parse` builds, and the dialogs that create Java files and packages.
 * JavaObjectTest registers the script classes and installs a Java object with plain dialogs.
 * JavaDialogsTest swaps in a fresh Java object on each `answer()` call, so answers, project
 * packages and the new-file folder must be set up before `run`.
 */
#include "ScriptMain.h"
#include "app/MapFile.h"
#include "editor/SourceDoc.h"
#include "java/JavaPackageItems.h"
#include "objects/Collections.h"
#include "objects/Editor.h"
#include "objects/Host.h"
#include "objects/JavaTokenTree.h"
#include "objects/JavaUtilities.h"
#include "objects/List.h"
#include "objects/Token.h"
#include "objects/ValueMap.h"
#include "platform/ScriptedPrompt.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/ShellHostDialogs.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tovan;
using namespace tovan::test;

namespace {

// Answers Ok to every question, so no environment prompt waits for a user.
class OkPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &, PromptButtons) override { return PromptAnswer::Ok; }
};

// The project's packages as the projects layer would give them.
class FixedPackages final : public JavaProjectPackages
{
public:
    std::vector<JavaProjectPackage> list;
    // Hands out a copy of `list`, but `answer()` checks whether the list is empty when it is
    // called, so a test fills `list` before calling `answer()`.
    std::vector<JavaProjectPackage> packages() const override { return list; }
};

// A document held by an Editor object, as a hidden editor holds one.
class DocumentHandle final : public EditorHandle
{
public:
    // Mutable because the const `document()` must return a non-const pointer to it.
    mutable CSourceDoc text{64};
    CSourceDoc *document() const override { return &text; }
    bool isVisible() const override { return false; }
};

// Scripts that reach the shared `Java` object, its dialogs answered from a scripted list.
class JavaObjectTest : public ::testing::Test
{
protected:
    // Each script gets its own CXHost built by the factory, sharing one `globals` map and the
    // plain dialogs; the default Java object puts new files in the `files` scratch folder.
    JavaObjectTest()
    {
        registerCollectionClasses(environment.classes(), records);
        CXHost::registerClasses(environment);
        CXJavaUtilities::registerClasses(environment);
        environment.setHostFactory([this](CXScript &owner) {
            return std::make_shared<CXHost>(owner, HostContext{environment, globals, nullptr, nullptr, nullptr, &dialogs});
        });
        environment.setSharedObject(SharedItem::Java,
                                    std::make_shared<CXJavaUtilities>(JavaUtilitiesContext{
                                        environment, nullptr, &dialogs, nullptr, [this] { return files.path(); }}));
    }

    // Runs `function main(a) { <body> }` and answers its result as text.
    QString run(const QByteArray &body, const ScriptValue &argument = {})
    {
        // Every run rewrites the same `java.script`, so only the latest body is ever executed.
        const QString path = tools.write("java.script", "!!script\nfunction main(a) {\n" + body + "\n}\n!!/script\n");
        // Exactly one argument reaches `main(a)`; when none is given it is a default ScriptValue.
        const ScriptValue arguments[] = {argument};
        return callScriptMain(environment, path, arguments, [this] { return output.joined(); }, "<none>");
    }

    ScratchDir tools;
    ScratchDir files;
    RecordingOutput output;
    OkPrompt prompt;
    ObjectRecordRegistry records;
    FixedPackages projects;
    std::shared_ptr<ValueMap> globals = std::make_shared<ValueMap>();
    // Stays empty until `answer()` fills it; the scripted dialogs keep a pointer into it.
    std::optional<ScriptedPrompt> scripted;
    ShellHostDialogs dialogs{[] { return nullptr; }, nullptr};
    // Declared last because it takes `output`, `prompt` and `tools` by reference and members are
    // built in declaration order.
    ScriptEnvironment environment{output, prompt, tools.path()};
};

// Dialogs answered from a list given per test.
class JavaDialogsTest : public JavaObjectTest
{
protected:
    // Builds a fresh prompt, new dialogs and a new shared Java object on each call. Project
    // packages are only offered when `projects.list` already has entries, while the folder lambda
    // reads `newFileFolder` lazily each time a file is made.
    void answer(const QString &answers)
    {
        scripted.emplace(ScriptedPrompt::parseAnswers(answers), nullptr);
        scriptedDialogs = std::make_unique<ShellHostDialogs>([] { return nullptr; }, &*scripted);
        environment.setSharedObject(SharedItem::Java,
                                    std::make_shared<CXJavaUtilities>(JavaUtilitiesContext{
                                        environment, nullptr, scriptedDialogs.get(),
                                        projects.list.empty() ? nullptr : &projects,
                                        [this] { return newFileFolder.isEmpty() ? files.path() : newFileFolder; }}));
    }
    std::unique_ptr<ShellHostDialogs> scriptedDialogs;
    // Empty means new files go to the `files` scratch folder.
    QString newFileFolder;
};

// Needs `javac` on the path to build the class file case. The cases show several rules. A comment
// containing "class Licence" before the package line does not change the name. An upper-case
// `.JAVA` extension gives no class name. When the declared package `com.acme` does not match the
// folder `xcom/acme`, the class path is the file's own folder rather than `src`. Missing files and
// folders give no name and an empty class path.
TEST_F(JavaObjectTest, NamesOfSourceAndClassFiles)
{
    files.write("src/com/acme/Parser.java", "/*\n * class Licence\n */\npackage com.acme;\nclass Parser {}\n");
    files.write("src/Plain.java", "class Plain {}\n");
    files.write("src/Upper.JAVA", "package com.acme;\n");
    files.write("src/xcom/acme/Odd.java", "package com.acme;\n");
    const QString out = files.file("out");
    ASSERT_EQ(QProcess::execute("javac", {"-d", out, files.file("src/com/acme/Parser.java")}), 0);
    const QString root = files.path();
    const struct
    {
        const char *file;
        QString className;
        QString packageName;
        QString classPath;
    } cases[] = {
        {"src/com/acme/Parser.java", "com.acme.Parser", "com.acme", root + "/src"},
        {"src/Plain.java", "Plain", "", root + "/src"},
        {"src/Upper.JAVA", "<none>", "", root + "/src"},
        {"src/xcom/acme/Odd.java", "com.acme.Odd", "com.acme", root + "/src/xcom/acme"},
        {"out/com/acme/Parser.class", "com.acme.Parser", "com.acme", root + "/out"},
        {"missing/Gone.java", "<none>", "", ""},
        {"src", "<none>", "", ""},
    };
    for (const auto &c : cases) {
        // Paths reach the script with backslashes.
        const QString path = QString(root + u'/' + QString::fromLatin1(c.file)).replace(u'/', u'\\');
        // Each backslash is doubled so the JavaScript string literal holds the single-backslash
        // path.
        const QByteArray quoted = "\"" + path.toUtf8().replace("\\", "\\\\") + "\"";
        EXPECT_EQ(run("var n = Java.getClassName(" + quoted + "); return n === undefined ? '<none>' : n;"), c.className)
            << c.file;
        EXPECT_EQ(run("return Java.getPackageName(" + quoted + ");"), c.packageName) << c.file;
        EXPECT_EQ(run("return Java.getClassPath(" + quoted + ");"), c.classPath) << c.file;
    }
}

// `java.util.Map` is found under the SDK folder's `java.base` module folder, or in the custom list
// when the SDK is empty. For `Parser$Entry` the copy under the current directory wins over the
// custom list entry.
TEST_F(JavaObjectTest, ClassSourceSearchOrder)
{
    files.write("sdk/java.base/java/util/Map.java", "");
    files.write("custom/java/util/Map.java", "");
    files.write("custom/com/acme/Parser$Entry.java", "");
    files.write("cwd/com/acme/Parser$Entry.java", "");
    const QString previous = QDir::currentPath();
    // Changed here and restored at the end so later tests see the original working directory.
    QDir::setCurrent(files.file("cwd"));
    const QByteArray sdk = "\"" + files.file("sdk").toUtf8() + "\"";
    const QByteArray custom = "var l = Host.newList(); l.addTail(\"" + files.file("custom").toUtf8() + "\"); ";
    EXPECT_EQ(run("var f = Java.getClassSourcePath(\"java.util.Map\", " + sdk + "); return f ? f.path : 'none';"),
              files.file("sdk/java.base/java/util/Map.java"));
    EXPECT_EQ(run(custom + "var f = Java.getClassSourcePath(\"java.util.Map\", \"\", l); return f.path;"),
              files.file("custom/java/util/Map.java"));
    EXPECT_EQ(run(custom + "var f = Java.getClassSourcePath(\"com.acme.Parser$Entry\", " + sdk + ", l); "
                           "return f.path;"),
              files.file("cwd/com/acme/Parser$Entry.java"));
    EXPECT_EQ(run("return Java.getClassSourcePath(\"no.Such\", " + sdk + ") === undefined;"), "true");
    QDir::setCurrent(previous);
}

// Every member that would start Java throws the same message, whatever arguments it is given.
TEST_F(JavaObjectTest, MembersThatWouldRunJavaFail)
{
    for (const char *call : {"loadClass(\"a\", \"b\", \"c\")", "unloadClass()", "runJDKStaticMainMethod(1)",
                             "runJDKStaticObjectMethod()"}) {
        EXPECT_EQ(run(QByteArray("try { Java.") + call + "; return 'no error'; } catch (e) { return e.message; }"),
                  "JRE 1.2 not found. You need to install JRE 1.2 before using Java")
            << call;
    }
}

// The document uses CRLF line ends and a UTF-8 method name. Line and character indexes count from
// zero in characters, and type tokens take the position of their name. For `  String étè(int a,
// String... b)`, the name `étè` starts at 9, so `String` is also at 2:9. Parameter `a` sits at 17
// after `(int `, and `b` sits at 30, so `int` and `String...` are reported at 17 and 30. The
// anonymous `Thread` class starts at 3:8. End tokens sit beside their openings, one level below
// the enclosing declaration.
TEST_F(JavaObjectTest, ParseBuildsTheTokenTree)
{
    auto handle = std::make_shared<DocumentHandle>();
    handle->text.setPath(files.file("A.java"));
    handle->text.lines().assign("class A {\r\n  int x;\r\n  String \xC3\xA9t\xC3\xA9(int a, String... b) {\r\n"
                                    "    new Thread() {};\r\n  }\r\n  A() {}\r\n");
    const ScriptValue editor(ScriptObjectPtr(std::make_shared<CXEditor>(handle)));
    const QByteArray flatten =
        "function walk(t, depth) {"
        "  var text = depth + ' ' + t.tokenType + ' ' + t.string + ' ' + t.lineIndex + ':' + t.charIndex"
        "    + ' ' + t.attributes + '\\n';"
        "  var list = t.childList;"
        "  if (list) for (var i = 0; i < list.getCount(); i++) text += walk(list.item(i), depth + 1);"
        "  return text;"
        "}"
        "var root = Java.parse(a, true); return root ? walk(root, 0) : 'none';";
    EXPECT_EQ(run(flatten, editor),
              "0 file  0:0 -1\n"
              "1 class A 0:6 0\n"
              "2 method \xC3\xA9t\xC3\xA9 2:9 0\n"
              "3 returnType String 2:9 undefined\n"
              "3 parameterType int 2:17 undefined\n"
              "3 parameterName a 2:17 undefined\n"
              "3 parameterType String... 2:30 undefined\n"
              "3 parameterName b 2:30 undefined\n"
              "3 class  [Thread] 3:8 0\n"
              "3 end of class  3:18 undefined\n"
              "2 end of method  4:2 undefined\n"
              "2 constructor A 5:2 0\n"
              "2 end of constructor  5:7 undefined\n");
    EXPECT_EQ(output.lines().value(0), "File \"" + files.file("A.java") + "\" Line 7: Syntax Error");

    // A document of only whitespace gives no tree.
    handle->text.lines().assign("  \r\n\t");
    EXPECT_EQ(run("return Java.parse(a, true) ? 'tree' : 'none';", editor), "none");
}

// Ends are paired with openings: one without an open declaration lands in the root and never closes it.
TEST(JavaTokenTree, StrayEndsKeepTheRoot)
{
    LineStore lines;
    lines.assign("class A {}");
    JavaTokenTreeBuilder builder(lines, QString(), nullptr);
    // No method is open, so this end token lands in the root.
    builder.endOfMethod({1, 0});
    builder.classDeclared({"A", {1, 6}}, 0);
    // Closes `A` and lands beside it; the next end finds nothing open and also goes into the root,
    // whose type stays "file".
    builder.endOfClass({1, 9});
    builder.endOfClass({1, 9});
    const auto children = std::dynamic_pointer_cast<CXList>(builder.root()->childList().object());
    ASSERT_TRUE(children);
    QStringList kinds;
    for (const ScriptValue &child : children->values())
        kinds << std::dynamic_pointer_cast<CXToken>(child.object())->tokenType();
    EXPECT_EQ(kinds.join(u'|'), "end of method|class|end of class|end of class");
    EXPECT_EQ(builder.root()->tokenType(), "file");
}

TEST_F(JavaDialogsTest, CreateJavaFile)
{
    const QString dir = files.path();
    answer("=<no package>;Hello");
    EXPECT_EQ(run("return Java.createJavaFile().path;"), dir + "/Hello.java");
    // Without a package the file starts with a blank line in place of the package statement.
    EXPECT_EQ(readBytes(dir + "/Hello.java"), "\nclass Hello {\n\n\n}");

    // An existing file is left alone, and the function is not called.
    files.write("Kept.java", "keep");
    answer("=<no package>;Kept");
    // The existing file keeps its content, and the creation function is skipped.
    EXPECT_EQ(run("var called = false; var f = Java.createJavaFile(function() { called = true; });"
                  "return f.path + ' ' + called;"),
              dir + "/Kept.java false");
    EXPECT_EQ(readBytes(dir + "/Kept.java"), "keep");

    answer("=<no package>;Made");
    // The function receives the file, an empty package for the default package, and the class
    // name.
    EXPECT_EQ(run("var got = 'not called'; Java.createJavaFile(function(file, pkg, name) {"
                  "  got = file.path + ' [' + pkg + '] ' + name; }); return got;"),
              dir + "/Made.java [] Made");

    answer("=<no package>;Fails");
    EXPECT_EQ(run("try { Java.createJavaFile(function() { throw new Error('x'); }); return 'no error'; }"
                  " catch (e) { return e.message; }"),
              "Call to create Java source function failed");

    // A name that climbs out of the folder, a keyword, a cancel, or an unknown package with no
    // project packages all give no file; the single `=untitled` answer yields the path `Untitled`.
    const struct
    {
        const char *answers;
        const char *result;
    } refused[] = {
        {"=<no package>;../../x", "<none>"}, {"=<no package>;class", "<none>"}, {"cancel", "<none>"},
        {"=untitled", "Untitled"},           {"=no.such.package;A", "<none>"},
    };
    for (const auto &c : refused) {
        answer(c.answers);
        EXPECT_EQ(run("var f = Java.createJavaFile(); return f ? f.path : '<none>';"), c.result) << c.answers;
    }
    // The climbing name wrote nothing outside the scratch folder.
    EXPECT_FALSE(QFile::exists(files.file("../../x.java")));
}

TEST_F(JavaDialogsTest, CreateJavaFileInAPackageAndReportsWriteFailures)
{
    files.write("src/com/acme/.keep", "");
    // A project whose root is `src` with package folder `src/com`, so `com.acme` maps to
    // `src/com/acme` and the file opens with its package statement.
    projects.list = {{files.file("src"), files.file("src/com"), "Java"}};
    answer("=com.acme;Tool");
    EXPECT_EQ(run("return Java.createJavaFile().path;"), files.file("src/com/acme/Tool.java"));
    EXPECT_EQ(readBytes(files.file("src/com/acme/Tool.java")), "package com.acme;\n\n\nclass Tool {\n\n\n}");

    // A folder below a plain file cannot hold the new file.
    files.write("plain", "");
    // `plain` is a file, so no folder can be made under it and the write failure becomes a script
    // error naming the path.
    newFileFolder = files.file("plain/sub");
    answer("=<no package>;Blocked");
    const QString error = run("try { Java.createJavaFile(); return 'no error'; } catch (e) { return e.message; }");
    EXPECT_TRUE(error.startsWith("Cannot create \"" + files.file("plain/sub/Blocked.java") + "\": "))
        << error.toStdString();
}

TEST_F(JavaDialogsTest, CreateJavaPackageMakesMissingParents)
{
    files.write("src/.keep", "");
    projects.list = {{files.file("src"), files.file("src/com"), "Text"}};
    // One answer list serves all four runs: the first creates `acme` under `com`, and the other
    // three are consumed in order by the later calls.
    answer("=com;acme,=com;../../out,=com;class,cancel");
    EXPECT_EQ(run("return Java.createJavaPackage().path;"), files.file("src/com/acme"));
    EXPECT_TRUE(QFileInfo(files.file("src/com/acme")).isDir());
    for (int refused = 0; refused < 3; ++refused)
        EXPECT_EQ(run("var f = Host.chooseNewSubpackage(); return f ? f.path : '<none>';"), "<none>") << refused;
    // The climbing package name created no `out` folder.
    EXPECT_FALSE(QFileInfo::exists(files.file("out")));
}

} // namespace
