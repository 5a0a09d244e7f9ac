// The shipped fold scripts and the Lines object they drive, on real documents through the file events.
#include "editor/EditHistory.h"
#include "editor/SourceDoc.h"
#include "objects/Editor.h"
#include "objects/Lines.h"
#include "platform/Prompt.h"
#include "scripting/FileEventScripts.h"
#include "scripting/ScriptEnvironment.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace tovan;
using namespace tovan::test;

namespace {

// Answers every prompt with OK, so no script run by these tests waits on a dialog.
class OkPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &, PromptButtons) override { return PromptAnswer::Ok; }
};

// Gives the editor and lines objects a fixed document and always reports it visible. A null
// document makes a handle with no document to act on.
class DocumentHandle final : public EditorHandle
{
public:
    explicit DocumentHandle(CSourceDoc *document) : m_document(document) {}
    CSourceDoc *document() const override { return m_document; }
    bool isVisible() const override { return true; }

private:
    CSourceDoc *m_document;
};

QString shippedTools()
{
    // The shipped fold scripts are read from the source tree named by the TOVAN_SOURCE_DIR
    // environment variable.
    return qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/dist/Tools");
}

// A document of a type, with the file events of a Tools folder (the shipped one unless a test gives its own).
class FoldScripts : public ::testing::Test
{
protected:
    void open(const QString &typeName, QByteArray text, const QString &tools = shippedTools())
    {
        // The environment is rebuilt on every open so that a test's own Tools folder can replace
        // the shipped one. The classes and the editor factory are set before FileEventScripts is
        // made, so fold scripts get an Editor over this document.
        environment = std::make_unique<ScriptEnvironment>(output, prompt, tools);
        environment->classes().add<CXEditor>(CXEditor::scriptClass());
        environment->classes().add<CXLines>(CXLines::scriptClass());
        environment->setEditorFactory([](CSourceDoc &document) {
            return std::make_shared<CXEditor>(std::make_shared<DocumentHandle>(&document));
        });
        events = std::make_unique<FileEventScripts>(*environment);
        document.setDocumentType({typeName, {}, {}});
        // The two-character sequence backslash-n becomes a real newline, so a one-line literal can
        // hold many lines. kJava already has real newlines.
        document.lines().assign(text.replace("\\n", "\n"));
    }
    LineStore &lines() { return document.lines(); }
    // The line that starts with `start`, after its leading white space.
    int lineStarting(QByteArrayView start) const
    {
        // Compares trimmed text and takes the first hit, so each prefix a test passes must pick
        // out a single line. A miss fails the test and returns -1.
        for (int i = 0; i < document.lines().lineCount(); ++i)
            if (document.lines().lineAt(i)->text().trimmed().startsWith(start))
                return i;
        ADD_FAILURE() << "no line starts with " << start.toByteArray().toStdString();
        return -1;
    }
    // The lines a line owns: from the one after it to its last descendant.
    std::pair<int, int> block(int line) const
    {
        // Answers the owned lines as an inclusive pair. For example, the first import, which owns
        // the two imports after it, gives (imports + 1, imports + 2).
        return {line + 1, document.lines().blockEnd(line) - 1};
    }

    RecordingOutput output;
    OkPrompt prompt;
    std::unique_ptr<ScriptEnvironment> environment;
    std::unique_ptr<FileEventScripts> events;
    CSourceDoc document{48};
};

// Java text with braces inside strings, comments and a text block, annotations, a lambda, an
// anonymous class, a one-line enum and a method header split over two lines. Each of these can
// throw off a brace count.
const char kJava[] = R"(package p;

import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * A class.
 */
@SuppressWarnings("unchecked")
public class A {
    private String text = """
        a { text
        block
        """;

    @Override
    public String toString() {
        Runnable r = () -> {
            work("}");
        };
        return text;
    }

    static {
        init();
    }

    enum E { X, Y }

    void two(int a,
             int b) {
        // {
        new Thread() {
            public void run() {
            }
        }.start();
    }
})";

} // namespace

TEST_F(FoldScripts, JavaBlocksFoldFromTheirDeclarationToBeforeTheirClosingBrace)
{
    open(QStringLiteral("Java file"), kJava);
    // Runs the type's fold script as the file event does. Empty output means the script raised no
    // error.
    events->onFoldCode(document);
    EXPECT_EQ(output.joined(), QString());
    const int type = lineStarting("public class A");
    // The class body ends one line before the last line, so the closing brace stays visible when
    // folded.
    EXPECT_EQ(block(type), std::make_pair(type + 1, lines().lineCount() - 2));   // not the closing brace
    EXPECT_EQ(lines().parentIndex(lineStarting("@SuppressWarnings")), -1);       // annotations stay outside
    const int imports = lineStarting("import java.util.List");
    EXPECT_EQ(block(imports), std::make_pair(imports + 1, imports + 2));
    EXPECT_GE(lines().firstChildIndex(lineStarting("/**")), 0);
    const int method = lineStarting("public String toString");
    EXPECT_EQ(lines().parentIndex(method), type);
    EXPECT_EQ(block(method).second, lineStarting("return text;"));
    EXPECT_EQ(lines().parentIndex(lineStarting("work(")), lineStarting("Runnable r"));   // the lambda's body
    EXPECT_GE(lines().firstChildIndex(lineStarting("private String text")), 0);          // the text block
    EXPECT_GE(lines().firstChildIndex(lineStarting("static {")), 0);
    // The enum opens and closes its brace on one line, so it owns nothing.
    EXPECT_EQ(lines().firstChildIndex(lineStarting("enum E")), -1);                      // one line
    const int two = lineStarting("void two");
    // The header's second line belongs to the method's first line, so folding hides everything
    // from "int b) {" down.
    EXPECT_EQ(lines().parentIndex(lineStarting("int b) {")), two);   // the whole header starts the block
    EXPECT_EQ(lines().parentIndex(lineStarting("public void run")), lineStarting("new Thread"));
    EXPECT_EQ(lines().checkConsistency(), QString());
}

// A save runs the script again: the user's folds stay folded, and nothing joins the undo stack.
TEST_F(FoldScripts, ARunAgainKeepsFoldsAndPushesNoStep)
{
    open(QStringLiteral("Java file"), kJava);
    events->onFoldCode(document);
    const int method = lineStarting("public String toString");
    // The method is folded, and then a line is inserted above everything, so the method is at
    // method + 1 when the script runs again. It must still be folded, the class must still be
    // open, and the undo count must still be zero.
    ASSERT_TRUE(lines().collapse(*lines().lineAt(method)));
    lines().insertText({0, 0}, "// new first line\n");
    events->onFoldCode(document);
    EXPECT_FALSE(lines().lineAt(method + 1)->isExpanded());
    EXPECT_TRUE(lines().lineAt(lineStarting("public class A"))->isExpanded());
    EXPECT_EQ(EditHistory::of(document).undoCount(), 0);
}

TEST_F(FoldScripts, ScriptFilesFoldTheirBlocksFunctionsAndComments)
{
    // The line indices are: 1 "!!script", 2-4 a block comment, 5-8 function f, 9 "!!/script", 10
    // "!!data", 11-12 data, and 13 "!!/data". The script section owns 2 through 8, which leaves
    // out its closing marker, and the data section owns 11 and 12.
    open(QStringLiteral("Script file"),
         "Describes it.\\n!!script\\n/*\\n * comment\\n */\\nfunction f(a) {\\n    var r = /}/;\\n    return a;\\n}\\n"
         "!!/script\\n!!data\\nx\\ny\\n!!/data");
    events->onFoldCode(document);
    EXPECT_EQ(block(1), std::make_pair(2, 8));
    EXPECT_EQ(lines().parentIndex(6), 5);   // the regular expression's brace does not close f
    EXPECT_EQ(lines().parentIndex(3), 2);
    EXPECT_EQ(block(10), std::make_pair(11, 12));
}

// Both spellings of the script's name are one file; a run that fails leaves the outline as it was.
TEST_F(FoldScripts, AFailedRunRestoresTheOutline)
{
    ScratchDir tools;
    // The file is named onFoldcode. foldScript must still find it for Java files. Its script
    // flattens the outline, demotes some lines, and then throws, so the run fails after changing
    // the outline.
    tools.write(QStringLiteral("EventHandlers/Java file/onFoldcode.script"),
                "!!script\nfunction OnNotify(editor) {\n    var lines = editor.getLines();\n"
                "    lines.promoteAllLines();\n    lines.demoteLines(0, 3, false);\n    throw new Error(\"stop\");\n}\n"
                "!!/script\n");
    open(QStringLiteral("Java file"), "a\\nb\\nc\\nd\\ne", tools.path());
    ASSERT_TRUE(lines().demote(3, 5, true));
    EXPECT_EQ(events->foldScript(document), tools.file(QStringLiteral("EventHandlers/Java file/onFoldcode.script")));
    EXPECT_FALSE(events->runFoldScript(document, true));
    EXPECT_EQ(lines().firstChildIndex(0), -1);
    EXPECT_EQ(lines().firstChildIndex(3), 4);
    EXPECT_FALSE(lines().lineAt(3)->isExpanded());
    EXPECT_EQ(EditHistory::of(document).undoCount(), 0);
}

TEST_F(FoldScripts, LinesRefuseBadInputAndChangeNothing)
{
    open(QStringLiteral("Text file"), "a\\nb\\nc\\nd");
    CXLines linesObject(std::make_shared<DocumentHandle>(&document));
    // Each call below names an impossible or missing line, so it answers false or -1 and leaves
    // the outline alone. update after no change adds no undo step.
    EXPECT_FALSE(linesObject.demoteLines(2, 1, false));      // end before start
    EXPECT_FALSE(linesObject.demoteLines(-1, 2, false));     // no such line
    EXPECT_FALSE(linesObject.demoteLines(1, 9, false));      // past the end
    EXPECT_FALSE(linesObject.foldLine(7));
    EXPECT_FALSE(linesObject.promoteLines(-3));
    EXPECT_EQ(linesObject.getParentLineIndex(9), -1);
    EXPECT_EQ(linesObject.getNextSiblingLineIndex(-1), -1);
    EXPECT_FALSE(linesObject.isVisible(4));
    EXPECT_FALSE(linesObject.anyChildLines());
    linesObject.update(QStringLiteral("Nothing"));
    EXPECT_EQ(EditHistory::of(document).undoCount(), 0);

    ASSERT_TRUE(linesObject.demoteLines(0, 3, true));
    EXPECT_EQ(linesObject.getFirstChildLineIndex(0), 1);
    EXPECT_EQ(linesObject.getNextSiblingLineIndex(1), 2);
    EXPECT_EQ(linesObject.getLastSiblingLineIndex(2), 1);
    EXPECT_FALSE(linesObject.childrenVisible(0));
    // update after a real change adds one undo step, labelled "&Undo " followed by the name it was
    // given.
    linesObject.update(QStringLiteral("Fold Them"));
    ASSERT_EQ(EditHistory::of(document).undoCount(), 1);
    EXPECT_EQ(EditHistory::of(document).undoTop()->undoLabel(), QStringLiteral("&Undo Fold Them"));

    // A handle without a document makes every call answer failure or -1.
    CXLines detached(std::make_shared<DocumentHandle>(nullptr));
    EXPECT_FALSE(detached.foldLine(0));
    EXPECT_EQ(detached.getParentLineIndex(1), -1);
}

// Deeper than the store allows: the demote is refused as a whole.
TEST_F(FoldScripts, DemoteBeyondTheDepthLimitIsRefused)
{
    // Line i gets depth i up to kMaxDepth, and the extra line stays at kMaxDepth. For example,
    // with a limit of 3 the depths are 0, 1, 2, 3, 3, as the assertion below confirms.
    QByteArray text;
    LineStateList states;
    // Depths 0, 1, ..., the limit, then one more line at the limit.
    for (int i = 0; i <= LineStore::kMaxDepth + 1; ++i) {
        text += i ? "\nx" : "x";
        // The first line and the extra line get 0, and every line in between gets 1.
        states.append({1, qint16(i == 0 || i > LineStore::kMaxDepth ? 0 : 1)});
    }
    open(QStringLiteral("Text file"), {});
    document.lines().assign(text, &states);
    const int last = document.lines().lineCount() - 1;
    ASSERT_EQ(document.lines().lineAt(last)->depth(), LineStore::kMaxDepth);
    CXLines linesObject(std::make_shared<DocumentHandle>(&document));
    // Demoting would push the last line past kMaxDepth, so the whole demote is refused and even
    // the line before the last keeps its depth.
    EXPECT_FALSE(linesObject.demoteLines(last - 1, last + 1, false));
    EXPECT_EQ(document.lines().lineAt(last)->depth(), LineStore::kMaxDepth);
}
