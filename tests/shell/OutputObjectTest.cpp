// The Output objects scripts get from Host.getOutput(): writing to the real output panel or to an editor opened from
// a path, clearing, counting, stepping to the errors the panel shows, and the paths that give no output object.
#include "NoFileDialogs.h"
#include "ScriptMain.h"
#include "editor_ui/KeyInput.h"
#include "app/DocumentTypeRegistry.h"
#include "app/MapFileService.h"
#include "editor/ui/SourceEdit.h"
#include "objects/Collections.h"
#include "objects/Host.h"
#include "objects/ValueMap.h"
#include "platform/ScriptedPrompt.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/DocumentManager.h"
#include "shell/EditorLocationOpener.h"
#include "shell/ErrorStepTarget.h"
#include "shell/FileChooser.h"
#include "shell/FileCommands.h"
#include "shell/MainFrame.h"
#include "shell/OutputContextHelp.h"
#include "shell/OutputEditorCommands.h"
#include "shell/OutputEditorViews.h"
#include "shell/ShellHostDialogs.h"
#include "shell/ShellHostServices.h"
#include "shell/ShellOutputPanel.h"
#include "support/TestSupport.h"
#include "tools/OutputPanelSink.h"
#include "tools/ui/OutputEditPanel.h"
#include "tools/ui/OutputPanel.h"

#include <QFileInfo>
#include <QMenu>
#include <gtest/gtest.h>

#include <thread>

namespace tovan::test {
namespace {

QString textOf(const CSourceDoc &document)
{
    const LineStore &lines = document.lines();
    const int last = lines.lineCount() - 1;
    return QString::fromUtf8(document.getText({{0, 0}, {last, lines.lineAt(last)->length()}}).value_or("?"))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class OutputObjectTest : public ::testing::Test
{
protected:
    OutputObjectTest()
    {
        types.registerStandardTypes(nullptr);
        frame.addDockWidget(Qt::BottomDockWidgetArea, panel);
        frame.show();
        registerCollectionClasses(environment.classes(), mapFiles.objectRecords());
        CXHost::registerClasses(environment);
        environment.setHostFactory([this](CXScript &owner) {
            return std::make_shared<CXHost>(
                owner, HostContext{environment, globals, &mapFiles, nullptr, &services, &dialogs, &panelControl});
        });
    }
    ~OutputObjectTest() override { delete panel; }

    // Runs the body as the function main(dir) of a script and answers its result as text.
    QString run(const QByteArray &body)
    {
        const QString path = scratch.write("Tools/t.script",
                                           "!!script\nfunction main(dir) {\n" + body + "\n}\n!!/script\n");
        const ScriptValue argument[] = {ScriptValue(scratch.path())};
        return callScriptMain(environment, path, argument, [this] { return textOf(sink.document()); });
    }

    QString panelText()
    {
        sink.flush();
        return textOf(sink.document());
    }

    // Output documents get the main window's output editors; the parts they use are made after the manager.
    EditorSetup setupWithOutputViews()
    {
        EditorSetup setup{FileServices{reports, prompt}, FileOptions{}};
        setup.outputView = [this](CSourceDoc &document, QWidget *parent) {
            return outputEditorViews([this]() -> FileCommands & { return files; }, nullptr,
                                     environment.handlers())(document, parent);
        };
        return setup;
    }

    COutputEdit *outputView(const QString &path) const
    {
        EditorWindow *window = documents.findOpenDocument(path);
        return window ? window->outputView() : nullptr;
    }
    QString activePath() const
    {
        EditorWindow *window = files.activeEditor();
        return window ? window->document().path() : QString();
    }
    int activeCaretLine() const { return files.activeEditor()->view().controller().caret().line; }

    ScratchDir scratch;
    RecordingOutput reports;
    ScriptedPrompt prompt{{}, nullptr};
    NoFileDialogs chooser;
    CMainFrame frame;
    DocumentTypeRegistry types{scratch.file("Tools"), reports};
    QString rememberedDirectory;
    DocumentManager documents{types, frame.mdiArea(), setupWithOutputViews(), rememberedDirectory};
    FileCommands files{documents, chooser};
    OutputPanelSink sink{reports};
    OutputPanel *panel = new OutputPanel(sink, std::make_unique<EditorLocationOpener>(files), &frame);
    ShellOutputPanel panelControl{*panel, sink, documents};
    MapFileService mapFiles{scratch.file("Data"), reports};
    ShellHostDialogs dialogs{[] { return nullptr; }, &prompt};
    ShellHostServices services{files, mapFiles, scratch.file("Data"), dialogs, {}};
    std::shared_ptr<ValueMap> globals = std::make_shared<ValueMap>();
    ScriptEnvironment environment{sink, prompt, scratch.file("Tools")};
};

TEST_F(OutputObjectTest, WritesReachThePanelWithEveryLineEndMadeOne)
{
    struct Case
    {
        const char *body;
        const char *panel;
    };
    const Case cases[] = {
        {"o.write('a\\rb\\nc'); o.write('d\\r\\n');", "a\nb\ncd\n"},
        {"o.writeLine('one'); o.writeLine('');", "one\n\n"},
        {"o.writeMessage('x.java', 0, 'm'); o.writeMessage('/s/a.script', 6, 'Syntax error');",
         "File \"x.java\" Line 1: m\nFile \"/s/a.script\" Line 7: Syntax error\n"},
    };
    for (const Case &c : cases) {
        sink.clear();
        EXPECT_EQ(run(QByteArray("var o = getOutput(); ") + c.body + " return o.type;"), "Output") << c.body;
        EXPECT_EQ(panelText(), QString::fromUtf8(c.panel)) << c.body;
    }
}

TEST_F(OutputObjectTest, ClearEmptiesThePanelAndResetsTheCount)
{
    EXPECT_EQ(run("var o = getOutput(); o.writeLine('old'); o.writeLine('older'); var before = o.count;"
                  " o.clear(); o.writeLine('new'); return before + ' ' + o.count + ' ' + o.copy;"),
              "2 1 true");
    EXPECT_EQ(panelText(), "new\n");
}

TEST_F(OutputObjectTest, AnOutputFileIsMadeWithItsFoldersAndTakesTheWrites)
{
    EXPECT_EQ(run("getOutput().writeLine('panel line');"
                  "var o = getOutput(dir + '/made/deep/run.output', false);"
                  "o.write('x\\ny'); o.writeMessage('A.java', 2, 'bad');"
                  "var e = o.getEditor(); var text = e.copy(0, 0, e.getLineCount() - 1);"
                  "o.clear(); return text + '|' + o.count;"),
              "x\r\nyFile \"A.java\" Line 3: bad\r\n|1");
    EXPECT_TRUE(QFileInfo(scratch.file("made/deep/run.output")).isFile());
    // Without the copy flag the bound editor's clear leaves the panel alone; with it the panel goes too.
    EXPECT_EQ(panelText(), "panel line\n");
    run("getOutput('.output').clear();");
    EXPECT_EQ(panelText(), "");
}

TEST_F(OutputObjectTest, PathsThatGiveNoOutputEditor)
{
    scratch.write("notes.txt", "text\n");
    environment.setTracing(true);
    EXPECT_EQ(run("var untitled = getOutput('.output'); untitled.writeLine('u');"
                  "var plain = getOutput(dir + '/notes.txt'); plain.writeLine('to the panel');"
                  "return [untitled.getEditor().path === '', untitled.getEditor().getLineCount(),"
                  " getOutput(dir + '/p.pxv') === undefined].join('|');"),
              "true|2|true");
    EXPECT_FALSE(QFileInfo::exists(scratch.file("p.pxv")));
    EXPECT_EQ(readBytes(scratch.file("notes.txt")), QByteArray("text\n"));
    const QString text = panelText();
    EXPECT_TRUE(text.contains("to the panel\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Trace: Host::openEditor(\"" + scratch.file("p.pxv") + "\") - invalid path\n"))
        << text.toStdString();
}

TEST_F(OutputObjectTest, GoToErrorStepsThroughTheLocatedLinesOfThePanel)
{
    // The third step passes the end and starts again at the first error; stepping back from there finds nothing
    // above it.
    const QString source = scratch.write("src/Hello.java", "class Hello {\n  int a\n  int b\n}\n");
    EXPECT_EQ(run("var o = getOutput(); o.writeLine('Compiling'); o.writeLine(dir + '/src/Hello.java:2: error');"
                  "o.writeLine(dir + '/src/Hello.java:3: error'); o.setActive();"
                  "return [o.goToError(true), o.goToError(true), o.goToError(true), o.goToError(false),"
                  " o.getEditor().getLineCount()].join('|');"),
              "true|true|true|false|4");
    ASSERT_NE(files.activeEditor(), nullptr);
    EXPECT_EQ(files.activeEditor()->document().path(), source);
}

// A click-handler script reads the panel's lines instead of the built-in recognition: what it maps opens, what it
// declines or fails on stays unnavigated (even a line the built-in recognition knows), and stepping moves past it.
TEST_F(OutputObjectTest, AClickHandlerDecidesWhereThePanelLinesLead)
{
    scratch.write("src/Hello.java", "class Hello {\n  int a\n}\n");
    const QString notes = scratch.write("notes.txt", "one\ntwo\nthree\nfour\n");
    scratch.write("Tools/click.script",
                  "!!script\nfunction OnClick(line, association) {\n"
                  "  var m = /^AT (.*) #(-?\\d+)$/.exec(line);\n"
                  "  if (m) { association.key = m[1]; association.value = parseInt(m[2]); return true; }\n"
                  "  if (line == 'THROW') throw new Error('no such line');\n"
                  "  return false;\n}\n!!/script\n");
    EXPECT_EQ(run("var o = getOutput(); o.writeLine('THROW'); o.writeLine(dir + '/src/Hello.java:2: error');"
                  "o.writeLine('AT ' + dir + '/notes.txt #-1'); o.writeLine('AT ' + dir + '/notes.txt #3');"
                  "return [o.setOnClickHandler('click.script'), o.goToError(true)].join('|');"),
              "true|true");
    ASSERT_NE(files.activeEditor(), nullptr);
    EXPECT_EQ(files.activeEditor()->document().path(), notes);
    EXPECT_EQ(files.activeEditor()->view().controller().caret().line, 2);
    // The Java line is the handler's to decline: stepping on from the hit passes the end and finds nothing else.
    EXPECT_EQ(run("return getOutput().goToError(true);"), "false");
    EXPECT_EQ(files.activeEditor()->document().path(), notes);
    // A handler whose script has gone leads nowhere either; the built-in recognition does not take over.
    ASSERT_TRUE(QFile::remove(scratch.file("Tools/click.script")));
    EXPECT_EQ(run("return getOutput().goToError(true);"), "false");
    EXPECT_EQ(files.activeEditor()->document().path(), notes);
}

TEST_F(OutputObjectTest, WithoutItsClickFunctionAHandlerScriptLeavesTheBuiltInRecognition)
{
    const QString source = scratch.write("src/Hello.java", "class Hello {\n  int a\n}\n");
    scratch.write("Tools/noclick.script", "!!script\nfunction OnNotify(a, b) { return true; }\n!!/script\n");
    scratch.write("Tools/never.script", "!!script\nfunction OnClick(line, a) { return false; }\n!!/script\n");
    // A path that names no file is refused and leaves the handler as it was.
    EXPECT_EQ(run("var o = getOutput(); o.writeLine(dir + '/src/Hello.java:2: error');"
                  "return [o.setOnClickHandler('noclick.script'), o.setOnClickHandler('gone.script'),"
                  " o.goToError(true), o.setOnClickHandler('never.script'), o.goToError(true),"
                  " o.setOnClickHandler(''), o.goToError(true)].join('|');"),
              "true|false|true|true|false|true|true");
    ASSERT_NE(files.activeEditor(), nullptr);
    EXPECT_EQ(files.activeEditor()->document().path(), source);
}

TEST_F(OutputObjectTest, ThePanelsContextHelpRunsTheOutputHelpScriptOnlyWhenThereIsOne)
{
    connectOutputContextHelp(*panel, environment.handlers());
    panel->contextHelpAction().trigger();
    EXPECT_EQ(panelText(), "");
    scratch.write("Tools/Help/OutputContextHelp.script",
                  "!!script\nfunction DoCommand(id, data) { getOutput().writeLine('help ' + id); }\n!!/script\n");
    panel->contextHelpAction().trigger();
    EXPECT_EQ(panelText(), "help 0\n");
}

TEST_F(OutputObjectTest, CopyShowsTheOutputDocumentsSelectionOrCaretLineInThePanel)
{
    OutputEditorCommands commands(files, sink);
    run("var o = getOutput(dir + '/run.output', false); o.writeLine('first'); o.writeLine('second line');"
        "getOutput().writeLine('old panel text');");
    ASSERT_NE(files.activeEditor(), nullptr);
    EditController &controller = files.activeEditor()->view().controller();
    controller.setSelection({1, 0}, {1, 6});
    commands.copyAction().trigger();
    EXPECT_EQ(panelText(), "second");
    controller.setSelection({0, 2}, {0, 2});
    commands.copyAction().trigger();
    EXPECT_EQ(panelText(), "first\n");
    // A window that is not an output document leaves the panel alone.
    files.openFile(scratch.write("plain.txt", "plain\n"));
    ASSERT_EQ(files.activeEditor()->document().path(), scratch.file("plain.txt"));
    commands.copyAction().trigger();
    EXPECT_EQ(panelText(), "first\n");
}

// Output documents join the default outputs when their windows open: untargeted output, from any thread, reaches
// them and the panel; Default takes one out and back (its check mark following), and a closed one is never written.
TEST_F(OutputObjectTest, DefaultOutputDocumentsTakeUntargetedOutputUntilLeftOrClosed)
{
    OutputEditorCommands commands(files, sink);
    QMenu menu;
    commands.addTo(menu);
    run("getOutput(dir + '/b.output', false).writeLine('b own');"
        "getOutput(dir + '/a.output', false).writeLine('a own'); getOutput().writeLine('both');");
    EditorWindow *a = files.activeEditor();
    ASSERT_NE(a, nullptr);
    CSourceDoc &b = files.documents().findOpenDocument(scratch.file("b.output"))->document();
    std::thread([this] { sink.output(QStringLiteral("from a worker")); }).join();
    EXPECT_EQ(panelText(), "both\nfrom a worker\n");
    EXPECT_EQ(textOf(a->document()), "a own\nboth\nfrom a worker\n");
    EXPECT_EQ(textOf(b), "b own\nboth\nfrom a worker\n");

    emit menu.aboutToShow();
    EXPECT_TRUE(commands.defaultAction().isEnabled());
    EXPECT_TRUE(commands.defaultAction().isChecked());
    commands.defaultAction().trigger();
    emit menu.aboutToShow();
    EXPECT_FALSE(commands.defaultAction().isChecked());
    sink.output(QStringLiteral("not for a"));
    EXPECT_EQ(textOf(a->document()), "a own\nboth\nfrom a worker\n");
    commands.defaultAction().trigger();
    emit menu.aboutToShow();
    EXPECT_TRUE(commands.defaultAction().isChecked());
    sink.output(QStringLiteral("a again"));
    EXPECT_EQ(textOf(a->document()), "a own\nboth\nfrom a worker\na again\n");

    delete a;
    sink.output(QStringLiteral("after close"));
    EXPECT_EQ(textOf(b), "b own\nboth\nfrom a worker\nnot for a\na again\nafter close\n");
    EXPECT_EQ(panelText(), "both\nfrom a worker\nnot for a\na again\nafter close\n");

    // A window that is not an output document has neither check item to offer.
    files.openFile(scratch.write("plain.txt", "plain\n"));
    emit menu.aboutToShow();
    EXPECT_FALSE(commands.defaultAction().isEnabled());
    EXPECT_FALSE(commands.mirrorAction().isEnabled());
}

// With Mirror on, what an output object writes to its output document is shown in the panel too, and only once in
// the document even though that document is also a default output.
TEST_F(OutputObjectTest, MirrorRepeatsAnOutputDocumentsWritesInThePanel)
{
    OutputEditorCommands commands(files, sink);
    QMenu menu;
    commands.addTo(menu);
    run("getOutput(dir + '/m.output', false);");
    ASSERT_NE(files.activeEditor(), nullptr);
    const CSourceDoc &document = files.activeEditor()->document();
    struct Case
    {
        bool mirror;
        const char *panel;
        const char *document;
    };
    const Case cases[] = {
        {false, "", "x\n"},
        {true, "x\nFile \"A.java\" Line 2: m\n", "x\nx\nFile \"A.java\" Line 2: m\n"},
        {false, "x\nFile \"A.java\" Line 2: m\n", "x\nx\nFile \"A.java\" Line 2: m\nx\n"},
    };
    for (const Case &c : cases) {
        emit menu.aboutToShow();
        if (commands.mirrorAction().isChecked() != c.mirror)
            commands.mirrorAction().trigger();
        emit menu.aboutToShow();
        EXPECT_EQ(commands.mirrorAction().isChecked(), c.mirror);
        run(c.mirror ? "var o = getOutput(dir + '/m.output', false); o.writeLine('x'); o.writeMessage('A.java', 1, 'm');"
                     : "getOutput(dir + '/m.output', false).writeLine('x');");
        EXPECT_EQ(panelText(), QString::fromUtf8(c.panel)) << c.mirror;
        EXPECT_EQ(textOf(document), QString::fromUtf8(c.document)) << c.mirror;
    }
}

const QByteArray clickScript = "!!script\nfunction OnClick(line, association) {\n"
                               "  var m = /^AT (.*) #(-?\\d+)$/.exec(line);\n"
                               "  if (!m) return false;\n"
                               "  association.key = m[1]; association.value = parseInt(m[2]); return true;\n}\n"
                               "!!/script\n";

// An output document's object steps through the document's own lines with the document's own handler, which the
// panel does not get; setActive brings the document's window back to the front.
TEST_F(OutputObjectTest, AnOutputDocumentStepsThroughItsOwnLinesWithItsOwnHandler)
{
    const QString source = scratch.write("src/Hello.java", "class Hello {\n  int a\n}\n");
    const QString notes = scratch.write("notes.txt", "one\ntwo\nthree\nfour\n");
    scratch.write("Tools/click.script", clickScript);
    EXPECT_EQ(run("var o = getOutput(dir + '/run.output', false); o.writeLine(dir + '/src/Hello.java:2: error');"
                  "o.writeLine('AT ' + dir + '/notes.txt #3'); getOutput().writeLine(dir + '/src/Hello.java:2: error');"
                  "return [o.setOnClickHandler('click.script'), o.goToError(true)].join('|');"),
              "true|true");
    EXPECT_EQ(activePath(), notes);
    EXPECT_EQ(activeCaretLine(), 2);
    // Only output documents get output editors.
    EXPECT_EQ(qobject_cast<COutputEdit *>(&files.activeEditor()->view()), nullptr);
    ASSERT_NE(outputView(scratch.file("run.output")), nullptr);
    EXPECT_EQ(outputView(scratch.file("run.output"))->controller().caret().line, 1);
    // The panel still reads its Java line itself.
    EXPECT_EQ(run("return getOutput().goToError(true);"), "true");
    EXPECT_EQ(activePath(), source);
    EXPECT_EQ(activeCaretLine(), 1);
    run("getOutput(dir + '/run.output', false).setActive();");
    EXPECT_EQ(activePath(), scratch.file("run.output"));
    EXPECT_EQ(frame.focusWidget(), outputView(scratch.file("run.output")));
}

// The panel's handler also reaches the output documents among the default outputs, and only those.
TEST_F(OutputObjectTest, ThePanelsHandlerReachesTheDefaultOutputDocuments)
{
    OutputEditorCommands commands(files, sink);
    QMenu menu;
    commands.addTo(menu);
    const QString notes = scratch.write("notes.txt", "one\ntwo\nthree\n");
    scratch.write("Tools/click.script", clickScript);
    const QByteArray line = "'AT ' + dir + '/notes.txt #2'";
    run("getOutput(dir + '/in.output', false).writeLine(" + line + "); getOutput(dir + '/out.output', false).writeLine("
        + line + ");");
    documents.activate(*documents.findOpenDocument(scratch.file("out.output")));
    emit menu.aboutToShow();
    commands.defaultAction().trigger();
    // A floating panel is a window of its own; the documents are still found.
    panel->setFloating(true);
    EXPECT_EQ(run("return getOutput().setOnClickHandler('click.script');"), "true");
    struct Case
    {
        const char *document;
        bool leads;
    };
    for (const Case c : {Case{"in.output", true}, Case{"out.output", false}}) {
        COutputEdit *view = outputView(scratch.file(c.document));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->navigateLine(0), c.leads) << c.document;
    }
    EXPECT_EQ(activePath(), notes);
}

// Next Error steps in the active output document; from any other window in the output editor that last led to a
// place; before any did, in the panel.
TEST_F(OutputObjectTest, NextErrorStepsInTheActiveOrLastUsedOutputEditor)
{
    ErrorStepTarget target(documents, *panel);
    const QString a = scratch.write("A.java", "1\n2\n3\n4\n5\n6\n");
    const QString b = scratch.write("B.java", "1\n2\n3\n4\n5\n6\n");
    run("var o = getOutput(); o.writeLine(dir + '/A.java:1: e'); o.writeLine(dir + '/A.java:3: e');");
    struct Step
    {
        const char *before; // a script run first, or nothing
        bool activateDocument;
        const char *path;
        int line;
    };
    const Step steps[] = {
        {nullptr, false, "A.java", 0},
        {"var d = getOutput(dir + '/d.output', false); d.writeLine(dir + '/B.java:2: e');"
         " d.writeLine(dir + '/B.java:4: e');",
         true, "B.java", 1},
        {nullptr, false, "B.java", 3},
        {nullptr, false, "B.java", 1},
        {"getOutput().goToError(true);", false, "A.java", 0},
        {nullptr, true, "B.java", 3},
    };
    for (const Step &step : steps) {
        if (step.before)
            run(step.before);
        if (step.activateDocument)
            documents.activate(*documents.findOpenDocument(scratch.file("d.output")));
        panel->nextErrorAction().trigger();
        EXPECT_EQ(activePath(), scratch.file(step.path)) << step.line;
        EXPECT_EQ(activeCaretLine(), step.line) << step.path;
    }
    // With the focus in the panel, the panel steps, whatever window is active in the document area.
    documents.activate(*documents.findOpenDocument(scratch.file("d.output")));
    panel->view().setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->view().hasFocus());
    panel->nextErrorAction().trigger();
    EXPECT_EQ(activePath(), a);
    EXPECT_EQ(activeCaretLine(), 2);
}

TEST_F(OutputObjectTest, F1WithASelectionInAnOutputDocumentRunsTheOutputHelpScript)
{
    scratch.write("Tools/Help/OutputContextHelp.script",
                  "!!script\nfunction DoCommand(id, data) { getOutput().writeLine('help ' + id); }\n!!/script\n");
    run("getOutput(dir + '/h.output', false).writeLine('some output');");
    COutputEdit *view = outputView(scratch.file("h.output"));
    ASSERT_NE(view, nullptr);
    view->setFocus();
    view->controller().setSelection({0, 0}, {0, 0});
    pressKey(view, Qt::Key_F1);
    EXPECT_EQ(panelText(), "");
    view->controller().setSelection({0, 0}, {0, 4});
    pressKey(view, Qt::Key_F1);
    EXPECT_EQ(panelText(), "help 0\n");
}

} // namespace
} // namespace tovan::test
