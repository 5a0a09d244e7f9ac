// The document manager, the main window's status panes, Window menu and layout over real files and real widgets.
// Only the dialogs are answered from the test, since no user can click them here.
#include "app/DocumentTypeRegistry.h"
#include "app/DocumentTypeScripts.h"
#include "app/Profile.h"
#include "editor/ui/SourceEdit.h"
#include "platform/OutputSink.h"
#include "platform/ScriptedPrompt.h"
#include "shell/DocumentManager.h"
#include "shell/FileChooser.h"
#include "shell/FileCommands.h"
#include "shell/MainFrame.h"
#include "shell/NewFileDialog.h"
#include "shell/StatusPanes.h"
#include "shell/WindowMenu.h"
#include "shell/WindowsDialog.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// A stub chooser. It records open requests and the names offered for new files, answers with
// preset choices, and refuses every Save As.
class AnsweringChooser final : public FileChooser
{
public:
    std::optional<OpenChoice> chooseFilesToOpen(QWidget *, const FileDialogRequest &request) override
    {
        // Kept so tests can inspect the filters, the selected filter and the folder the dialog was
        // given.
        openRequests.push_back(request);
        return openChoice;
    }
    std::optional<SaveAsChoice> chooseSaveAsTarget(QWidget *, const FileDialogRequest &, const QString &,
                                                    LineEndFormat) override
    {
        return std::nullopt;
    }
    std::optional<int> chooseNewFileType(QWidget *, const QStringList &names, int preselected) override
    {
        shownNames = names;
        // Each preselected index is kept, one per dialog, so the remembered position can be
        // checked.
        preselections << preselected;
        // An empty newFileChoice stands for Cancel. Otherwise the choice is looked up by name, so
        // an unlisted name gives -1.
        if (newFileChoice.isEmpty())
            return std::nullopt;
        return int(names.indexOf(newFileChoice));
    }

    std::optional<OpenChoice> openChoice;
    std::vector<FileDialogRequest> openRequests;
    QString newFileChoice;
    QStringList shownNames;
    QList<int> preselections;
};

// What the scripting layer answers for creation scripts: the outcome per script path.
class CreationScripts final : public DocumentTypeScripts
{
public:
    // Records each script run in order; a path with no outcome set reports NotRun.
    CreationOutcome runCreationScript(const QString &scriptPath) override
    {
        ran << scriptPath;
        return outcomes.value(scriptPath, CreationOutcome::NotRun);
    }
    QHash<QString, CreationOutcome> outcomes;
    QStringList ran;
};

class DocumentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The types and the File menu must exist before any file opens; showing the frame and
        // running events makes it the active window.
        types.registerStandardTypes(nullptr);
        files.addTo(frame.topLevelMenu(QStringLiteral("&File")));
        frame.setBaseTitle(QStringLiteral("Tovan"));
        frame.show();
        frame.activateWindow();
        QCoreApplication::processEvents();
    }

    QStringList windowList()
    {
        QMenu &menu = frame.topLevelMenu(QStringLiteral("&Window"));
        emit menu.aboutToShow();
        QStringList texts;
        const QList<QAction *> actions = menu.actions();
        for (qsizetype i = actions.indexOf(windowsDialogItem()) + 2; i < actions.size(); ++i)
            texts << actions[i]->text() + (actions[i]->isChecked() ? QStringLiteral(" [x]") : QString());
        return texts;
    }
    QAction *windowsDialogItem()
    {
        for (QAction *action : frame.topLevelMenu(QStringLiteral("&Window")).actions())
            if (action->text() == QStringLiteral("&Windows..."))
                return action;
        return nullptr;
    }

    ScratchDir scratch;
    RecordingOutput output;
    QStringList answers;
    ScriptedPrompt prompt{answers, stderr};
    AnsweringChooser chooser;
    // Construction follows declaration order: types, documents, files and status each take
    // references to members declared above them.
    CMainFrame frame;
    DocumentTypeRegistry types{scratch.file("Tools"), output};
    QString rememberedDirectory;
    DocumentManager documents{types, frame.mdiArea(), EditorSetup{FileServices{output, prompt}, FileOptions{}},
                              rememberedDirectory};
    FileCommands files{documents, chooser};
    StatusPanes status{frame, documents};
};

TEST_F(DocumentManagerTest, EachFileOpensInTheTypeItsExtensionSelects)
{
    struct Case
    {
        const char *name;
        const char *type;
        const char *editorClass;
    };
    const Case cases[] = {
        {"A.java", "Java file", "CJavaSourceEdit"},
        {"page.html", "HTML file", "CHtmlEdit"},
        {"x.js", "JavaScript file", "CJScriptEdit"},
        {"notes.txt", "Text file", "CTextEdit"},
        {"README", "Text file", "CTextEdit"},
    };
    for (const Case &c : cases) {
        // Every file holds the same text, so only the name decides the type; README has no
        // extension and still opens as text.
        const QString path = scratch.write(QLatin1String(c.name), "text\n");
        EditorWindow *window = files.openFile(path);
        ASSERT_TRUE(window) << c.name;
        EXPECT_EQ(window->document().documentTypeName(), QLatin1String(c.type)) << c.name;
        EXPECT_EQ(window->document().editorClass(), QLatin1String(c.editorClass)) << c.name;
        EXPECT_EQ(status.typeText(), QLatin1String(c.type)) << c.name;
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("Tovan - ") + window->document().caption());
        EXPECT_EQ(status.positionText(), QStringLiteral("Ln 1, Col 1"));
        // The content ends in \n only, so the format pane reads UNIX.
        EXPECT_EQ(status.formatText(), QStringLiteral("UNIX"));
    }
    // Opening a file remembers its folder for the next dialog.
    EXPECT_EQ(rememberedDirectory, scratch.path());
    // No file opens twice, so there are five distinct documents.
    EXPECT_EQ(documents.documentCount(), 5);
}

// Each status pane keeps room around its text: texts that fill their panes still stand apart ("Col 70 UNIX" must
// never read as one text).
TEST_F(DocumentManagerTest, StatusPaneTextsStandApart)
{
    // Direct children only, so labels nested inside other status widgets are left out.
    QList<QLabel *> panes = frame.statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    ASSERT_GE(panes.size(), 3);
    for (QLabel *pane : panes)
        pane->setText(QStringLiteral("Ln 12345, Col 70 UNIX WIN"));
    frame.resize(2000, 400); // room for all eight panes
    frame.show();
    QCoreApplication::processEvents();
    // Sorted by x so neighbours in the list are neighbours on screen.
    std::sort(panes.begin(), panes.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
    const int advance = panes.first()->fontMetrics().horizontalAdvance(panes.first()->text());
    const int characterWidth = panes.first()->fontMetrics().averageCharWidth();
    for (qsizetype i = 1; i < panes.size(); ++i) {
        // The texts are centred in their panes.
        const QRect left = panes[i - 1]->geometry();
        const QRect right = panes[i]->geometry();
        // The centre plus or minus half the text width gives where the text ends or begins. For
        // example, centres 100 and 260 with advance 120 give 200 - 160 = 40 pixels, which must be
        // at least one average character.
        const int leftTextEnd = left.center().x() + advance / 2;
        const int rightTextStart = right.center().x() - advance / 2;
        EXPECT_GE(rightTextStart - leftTextEnd, characterWidth) << "between panes " << i - 1 << " and " << i;
    }
}

TEST_F(DocumentManagerTest, PathsThatDifferByCaseAreDifferentDocuments)
{
    const QString upper = scratch.write("Foo.java", "class Foo {}\n");
    // The two names differ only in case, so on a case-sensitive file system they are two files.
    const QString lower = scratch.write("foo.java", "class foo {}\n");
    EditorWindow *first = files.openFile(upper);
    EditorWindow *second = files.openFile(lower);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(documents.findOpenDocument(upper), first);
    // Lookup is case-sensitive: a third casing of the name finds no document.
    EXPECT_EQ(documents.findOpenDocument(scratch.file("FOO.java")), nullptr);
    // The same path again brings the open window forward without reading the file.
    scratch.write("Foo.java", "changed outside\n");
    EXPECT_EQ(files.openFile(upper), first);
    // The sub/.. part is cleaned away even though sub does not exist.
    EXPECT_EQ(files.openFile(scratch.path() + "/sub/../Foo.java"), first);
    // A symbolic link also finds the open window, so a document is matched by the file it resolves
    // to, not by the path text.
    ASSERT_TRUE(QFile::link(upper, scratch.file("Link.java")));
    EXPECT_EQ(files.openFile(scratch.file("Link.java")), first);
    EXPECT_EQ(first->document().lines().lineAt(0)->text().toByteArray(), QByteArray("class Foo {}"));
    EXPECT_EQ(documents.activeEditor(), first);
}

TEST_F(DocumentManagerTest, ForeignFilesAskWhenThePreferenceSaysSo)
{
    // A second manager with the preference set, so the fixture's own manager is left unchanged.
    DocumentManager asking{types, frame.mdiArea(),
                           EditorSetup{FileServices{output, prompt},
                                       FileOptions{.preferences = Preferences{.askBeforeOpeningForeignTypes = true}}},
                           rememberedDirectory};
    answers = {QStringLiteral("no"), QStringLiteral("yes")};
    // The prompt is rebuilt from the new answers: No refuses the Makefile first, then Yes opens
    // it.
    prompt = ScriptedPrompt(answers, stderr);
    const QString makefile = scratch.write("Makefile", "all:\n");
    EXPECT_EQ(asking.openDocument(makefile), nullptr);
    EditorWindow *window = asking.openDocument(makefile);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->document().documentTypeName(), QStringLiteral("Text file"));
    // Native files and the IDE's own text kinds never ask; the answers are used up, so a question would say No.
    EXPECT_TRUE(asking.openDocument(scratch.write("B.java", "\n")));
    EXPECT_TRUE(asking.openDocument(scratch.write("keys.data", "\n")));
}

TEST_F(DocumentManagerTest, FileNewOffersTheChooserAndCountsUntitledDocumentsPerType)
{
    // The choice goes by name, so it must match a listed type name exactly.
    chooser.newFileChoice = QStringLiteral("Java file");
    EditorWindow *first = files.fileNew();
    ASSERT_TRUE(first);
    // Untitled documents are named from the type, with a per-type counter that starts at 1.
    EXPECT_EQ(first->document().title(), QStringLiteral("Java1"));
    EXPECT_EQ(first->document().documentTypeName(), QStringLiteral("Java file"));
    // The names appear sorted alphabetically, and the Output file type is among them.
    EXPECT_EQ(chooser.shownNames, QStringList({"HTML file", "Info file", "Java file", "JavaScript file", "Output file",
                                               "Script file", "Text file", "VRML file"}));
    EXPECT_EQ(files.fileNew()->document().title(), QStringLiteral("Java2"));
    // The position chosen last is preselected next time; Cancel makes nothing.
    const int javaPosition = int(chooser.shownNames.indexOf(QStringLiteral("Java file")));
    // The first dialog preselects 0; the second preselects the Java position chosen in the first.
    EXPECT_EQ(chooser.preselections, QList<int>({0, javaPosition}));
    chooser.newFileChoice.clear();
    // Cancel returns nullptr, and the count stays at the two Java documents.
    EXPECT_EQ(files.fileNew(), nullptr);
    EXPECT_EQ(documents.documentCount(), 2);
}

TEST_F(DocumentManagerTest, CreationScriptsAndChooserItemsDecideWhatFileNewMakes)
{
    CreationScripts scripts;
    documents.setScripts(&scripts);
    // The text type's creation script path is the key that the fake outcomes are looked up by.
    const QString textScript = types.typeNamed(QStringLiteral("Text file"))->creationScriptPath();
    // value() assumes the item was registered.
    const CEditorMultiDocTemplate *item
        = types.addChooserItem(QStringLiteral("Applet"), QStringLiteral("Applet/onCreate.script"),
                               QStringLiteral("Application.addNewMenuDialogItem()")).value();

    chooser.newFileChoice = QStringLiteral("Text file");
    // With Handled, fileNew returns null and adds no document.
    scripts.outcomes.insert(textScript, DocumentTypeScripts::CreationOutcome::Handled);
    EXPECT_EQ(files.fileNew(), nullptr);
    // GoOn lets the standard creation go ahead after the script.
    scripts.outcomes.insert(textScript, DocumentTypeScripts::CreationOutcome::GoOn);
    ASSERT_TRUE(files.fileNew());
    // Still Text1, because the Handled run used up no number.
    EXPECT_EQ(documents.activeEditor()->document().title(), QStringLiteral("Text1"));

    chooser.newFileChoice = QStringLiteral("Applet");
    EXPECT_EQ(files.fileNew(), nullptr);   // the item's script did nothing, and an item makes no document
    // The item's script has no outcome set, so it reports NotRun.
    EXPECT_EQ(scripts.ran, QStringList({textScript, textScript, item->creationScriptPath()}));
    EXPECT_EQ(documents.documentCount(), 1);
}

TEST_F(DocumentManagerTest, TheNewDialogListsTheChoicesAndTakesADoubleClick)
{
    const QStringList names{QStringLiteral("HTML file"), QStringLiteral("Java file"), QStringLiteral("Text file")};
    // 7 is past the last of the three rows.
    NewFileDialog dialog(names, 7, &frame);
    ASSERT_EQ(dialog.list().count(), 3);
    EXPECT_EQ(dialog.chosen(), 0);   // a remembered position out of range selects the first
    bool accepted = false;
    QObject::connect(&dialog, &QDialog::accepted, [&accepted] { accepted = true; });
    dialog.show();
    dialog.list().setCurrentRow(1);
    // Emitting the double-click signal stands in for the mouse and must accept the dialog with row
    // 1 chosen.
    emit dialog.list().itemDoubleClicked(dialog.list().item(1));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(dialog.chosen(), 1);
}

TEST_F(DocumentManagerTest, NewAndOpenWaitForTheStartupScript)
{
    chooser.newFileChoice = QStringLiteral("Java file");
    const QList<QAction *> actions = frame.topLevelMenu(QStringLiteral("&File")).actions();
    // The first two File actions are New and Open, as the text checks below confirm.
    QAction *fileNew = actions.at(0);
    QAction *fileOpen = actions.at(1);
    ASSERT_EQ(fileNew->text(), QStringLiteral("&New ..."));
    ASSERT_EQ(fileOpen->text(), QStringLiteral("&Open..."));
    // Before startupScriptDone both triggers do nothing: no document is made and the open chooser
    // is never asked.
    fileNew->trigger();
    fileOpen->trigger();
    EXPECT_EQ(documents.documentCount(), 0);
    EXPECT_TRUE(chooser.openRequests.empty());

    // Enables both actions, so the same trigger now makes a document.
    files.startupScriptDone();
    EXPECT_TRUE(fileNew->isEnabled());
    EXPECT_TRUE(fileOpen->isEnabled());
    fileNew->trigger();
    EXPECT_EQ(documents.documentCount(), 1);
}

TEST_F(DocumentManagerTest, TheOpenDialogRemembersTheChosenFilter)
{
    const QString path = scratch.write("src/Main.java", "class Main {}\n");
    // The chooser picks the file and filter index 2.
    chooser.openChoice = OpenChoice{{path}, 2};
    QMenu &fileMenu = frame.topLevelMenu(QStringLiteral("&File"));
    files.startupScriptDone();
    fileMenu.actions().at(1)->trigger();
    ASSERT_EQ(chooser.openRequests.size(), 1u);
    const FileDialogRequest &first = chooser.openRequests.front();
    // All Files is the last filter, and it is the one selected in the first dialog.
    EXPECT_EQ(first.filters.last().dialogText(), QStringLiteral("All Files (*)"));
    EXPECT_EQ(first.selectedFilter, first.filters.size() - 1);
    // Opening a .java file makes .java the default extension.
    EXPECT_EQ(types.defaultExtension(), QStringLiteral(".java"));
    ASSERT_TRUE(documents.activeEditor());

    // With no choice the dialog is cancelled, but the request still shows what was remembered:
    // filter 2 and the folder of the opened file.
    chooser.openChoice.reset();
    fileMenu.actions().at(1)->trigger();
    EXPECT_EQ(chooser.openRequests.back().selectedFilter, 2);
    EXPECT_EQ(chooser.openRequests.back().directory, scratch.file("src"));
}

TEST_F(DocumentManagerTest, TheWindowListShowsTheEditorWindowsButNoOutputDocument)
{
    WindowMenu windows(frame, documents, files);
    windows.addTo(frame.topLevelMenu(QStringLiteral("&Window")));
    // The ampersand in the name must appear doubled in the menu so it is not read as a mnemonic.
    EditorWindow *java = files.openFile(scratch.write("A&B.java", "\n"));
    // An output document is made, but the menu must not list it.
    documents.newDocument(*types.outputType());
    documents.newDocument(*types.typeNamed(QStringLiteral("Text file")), false);   // hidden: not listed
    // The hidden text document came first, so this untitled one is Text2.
    EditorWindow *untitled = files.newDocument(QStringLiteral(".txt"));
    untitled->document().setModified(true);
    java->document().setModified(true);
    documents.activate(*java);

    // The expected path is shortened to 32 with ampersands doubled, to match the menu text.
    const QString javaPath = CEditorsDoc::abbreviatePath(java->document().path(), 32).replace("&", "&&");
    EXPECT_EQ(windowList(), QStringList({"&1 " + javaPath + "* [x]", "&2 Text2"}));
    EXPECT_EQ(documents.documentWindows().size(), 3);

    // The 31st window has no mnemonic left.
    EXPECT_EQ(WindowMenu::itemText(29, untitled->document()), QStringLiteral("&Z Text2"));
    EXPECT_EQ(WindowMenu::itemText(30, untitled->document()), QStringLiteral("   Text2"));
}

TEST_F(DocumentManagerTest, TheWindowsDialogSavesAndClosesTheSelectedWindows)
{
    const QString a = scratch.write("a.txt", "a\n");
    const QString b = scratch.write("b.txt", "b\n");
    EditorWindow *first = files.openFile(a);
    EditorWindow *second = files.openFile(b);
    files.openFile(scratch.write("c.txt", "c\n"));
    for (EditorWindow *window : {first, second}) {
        // Emptying the text modifies both windows, so Save has something to write.
        window->view().selectAll();
        window->view().deleteSelection();
    }
    WindowsDialog dialog(documents, files, &frame);
    ASSERT_EQ(dialog.list().count(), 3);
    EXPECT_EQ(dialog.list().selectedItems().first()->text(), QStringLiteral("c.txt"));   // the active one
    dialog.list().clearSelection();
    dialog.list().item(0)->setSelected(true);
    dialog.list().item(1)->setSelected(true);
    // An emptied document is saved as a single line end.
    dialog.saveSelected();
    EXPECT_EQ(readBytes(a), "\n");
    EXPECT_EQ(readBytes(b), "\n");
    dialog.closeSelected();
    // Runs the pending deferred deletes so the closed windows are gone before the list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(dialog.list().count(), 1);
    EXPECT_EQ(dialog.list().item(0)->text(), QStringLiteral("c.txt"));
    // The window that remains becomes the selection.
    EXPECT_TRUE(dialog.list().item(0)->isSelected());
    EXPECT_EQ(documents.documentCount(), 1);
}

TEST_F(DocumentManagerTest, EditorWindowsOpenAsTheUserLastLeftThem)
{
    Profile profile(scratch.file("Tovan.ini"));
    // The new profile holds no stored state, and the first window opens maximized.
    documents.readEditorShowState(profile);
    EditorWindow *first = files.openFile(scratch.write("a.txt", "a\n"));
    EXPECT_TRUE(first->isMaximized());
    // After the user restores the window, the next one opens normal too.
    first->showNormal();
    EXPECT_FALSE(files.openFile(scratch.write("b.txt", "b\n"))->isMaximized());
    documents.writeEditorShowState(profile);
    // What is written reflects the state last shown, not the state at start.
    EXPECT_EQ(profile.readInt("Settings", "ShowCmd", 0), 1);

    // A state that did not change is not written.
    Profile written(scratch.file("Written.ini"));
    documents.readEditorShowState(profile);
    documents.writeEditorShowState(written);
    EXPECT_FALSE(written.contains("Settings", "ShowCmd"));
}

TEST_F(DocumentManagerTest, MenusKeepTheirOrderWhoeverAddsThemFirst)
{
    // File was added in SetUp, and the rest are requested out of order; the bar still lays them
    // out in a fixed order.
    for (const char *title : {"&Window", "&Tools", "&Debug", "&Search", "&Help", "&Edit"})
        frame.topLevelMenu(QLatin1String(title));
    QStringList titles;
    for (QAction *action : frame.menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Search", "&Tools", "&Debug", "&Window", "&Help"}));
    // Asking for an existing title returns the menu already in the bar.
    EXPECT_EQ(&frame.topLevelMenu(QStringLiteral("&Tools")), frame.menuBar()->actions().at(3)->menu());
}

TEST(MainFrameLayout, DocksAndTheTabChoiceComeBackAtTheNextStart)
{
    ScratchDir scratch;
    // Both frames get a dock with the same object name, since Qt's dock restore matches docks by
    // object name.
    const auto makeFrame = [](CMainFrame &frame) {
        auto *dock = new QDockWidget(QStringLiteral("Output"), &frame);
        dock->setObjectName(QStringLiteral("OutputPanel"));
        dock->setWidget(new QWidget(dock));
        frame.addDockWidget(Qt::BottomDockWidgetArea, dock);
        return dock;
    };
    Profile profile(scratch.file("Tovan.ini"));
    int savedWidth = 0;
    {
        CMainFrame frame;
        QDockWidget *dock = makeFrame(frame);
        frame.show();
        // Moved from the bottom to the left, so a dock restored at its default place would fail
        // the check.
        frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
        frame.resizeDocks({dock}, {230}, Qt::Horizontal);
        frame.setTabbedEditors(true);
        QCoreApplication::processEvents();
        // The width after layout is what must come back, not the requested 230.
        savedWidth = dock->width();
        frame.saveLayout(profile);
    }
    CMainFrame frame;
    QDockWidget *dock = makeFrame(frame);
    // Geometry and docks are restored after the dock exists and before the frame is shown.
    frame.restoreGeometry(profile);
    frame.restoreDocks(profile);
    frame.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(dock->width(), savedWidth);
    // The tabbed choice comes back together with the docks and switches the MDI area to tabs.
    EXPECT_TRUE(frame.tabbedEditors());
    EXPECT_EQ(frame.mdiArea().viewMode(), QMdiArea::TabbedView);
}

} // namespace
} // namespace tovan::test
