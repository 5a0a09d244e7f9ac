// The Search menu on a real editor view in a real window, driven by its shortcuts and dialogs, and find in files
// on its worker over real files, listed for the Stop command.
#include "editor_ui/KeyInput.h"

#include "editor/EditHistory.h"
#include "editor/LineStateList.h"
#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "editor/ui/SourceEdit.h"
#include "scripting/RunningJobList.h"
#include "search/FindParameters.h"
#include "search/ui/FindReplaceDialog.h"
#include "shell/SearchCommands.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// Puts a real editor view in a shown main window with the Search menu attached. Keys pressed in
// the view reach the commands, and status texts are collected in `statuses`.
class SearchCommandsTest : public ::testing::Test
{
protected:
    // The window must be shown, active and focused before key presses reach the view.
    // processEvents lets that settle before any test runs.
    void SetUp() override
    {
        window.setCentralWidget(view);
        commands.addTo(*window.menuBar()->addMenu(QStringLiteral("&Search")));
        commands.setRunningJobs(&jobs);
        commands.setClearOutput([this] { output.clear(); });
        QObject::connect(view, &CSourceEdit::statusText, [this](const QString &text) { statuses << text; });
        commands.watch(view);
        window.show();
        window.activateWindow();
        view->setFocus();
        QCoreApplication::processEvents();
    }

    // The optional line states set up folding. The caret goes back to the start, and refresh
    // updates the commands' enabled states for the new text.
    void setText(const QByteArray &text, LineStateList states = {})
    {
        // The view is told of the new lines before the caret is set, so the caret is placed in the
        // new text.
        document.lines().assign(text, &states);
        view->documentChanged();
        view->controller().setCaret({0, 0});
        commands.refresh();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { pressKey(view, key, modifiers); }
    TextRange selection() const { return view->controller().selection(); }
    QByteArray line(int index) const { return document.lines().lineAt(index)->text().toByteArray(); }

    // Runs the event loop until the find in files in progress has ended.
    void waitForFindInFiles()
    {
        QEventLoop loop;
        QObject::connect(&commands, &SearchCommands::findInFilesFinished, &loop, &QEventLoop::quit);
        if (commands.isFindInFilesRunning())
            loop.exec();
    }

    ScratchDir scratch;
    RecordingOutput output;
    RunningJobList jobs;
    FindParameters parameters;
    CSourceDoc document{48};
    QMainWindow window;
    // The view is made with new because setCentralWidget in SetUp hands it to the window, which
    // then deletes it.
    CSourceEdit *view = new CSourceEdit(document);
    // The commands reach the view through this lambda rather than holding it.
    SearchCommands commands{parameters, [this] { return view; }, output, &window};
    QStringList statuses;
};

TEST_F(SearchCommandsTest, FindNextAndPreviousKeysSelectMatchesAndWrapAround)
{
    setText("alpha beta\nbeta alpha\n");
    parameters.setFindWhat(QStringLiteral("alpha"));
    commands.refresh();

    key(Qt::Key_F3);
    EXPECT_EQ(selection().start, (TextPosition{0, 0}));
    key(Qt::Key_F3);
    EXPECT_EQ(selection().start, (TextPosition{1, 5}));
    EXPECT_EQ(selection().end, (TextPosition{1, 10}));
    key(Qt::Key_F3);
    EXPECT_EQ(selection().start, (TextPosition{0, 0}));
    EXPECT_EQ(statuses, QStringList{QStringLiteral("Passed end of file")});

    // Shift+F3 searches backwards from 0,0 and wraps to the last match.
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selection().start, (TextPosition{1, 5}));
    EXPECT_EQ(statuses.last(), QStringLiteral("Passed begining of file"));

    // No match: the selection blinks once and stays.
    parameters.setFindWhat(QStringLiteral("gamma"));
    // When nothing matches, the selection is hidden for one blink. After twice the blink time the
    // earlier selection is back.
    key(Qt::Key_F3);
    EXPECT_EQ(statuses.last(), QStringLiteral("No match found"));
    EXPECT_FALSE(view->controller().hasSelection()) << "hidden for a moment";
    spinEventLoop(SearchCommands::kBlinkMilliseconds * 2);
    EXPECT_EQ(selection().start, (TextPosition{1, 5}));
    EXPECT_EQ(selection().end, (TextPosition{1, 10}));
}

TEST_F(SearchCommandsTest, AnEmptyFindTextTakesTheOneLineSelection)
{
    setText("one two\ntwo\n");
    view->controller().setSelection({0, 4}, {0, 7});
    commands.refresh();
    key(Qt::Key_F3);
    EXPECT_EQ(parameters.findWhat(), QStringLiteral("two"));
    EXPECT_EQ(selection().start, (TextPosition{1, 0}));
}

TEST_F(SearchCommandsTest, OneDialogAtATimeOfferingTheSelection)
{
    setText("find me here\n");
    view->controller().setSelection({0, 5}, {0, 7});
    // Ctrl+F opens the Find dialog with the selected "me" (columns 5 to 7) as its text.
    key(Qt::Key_F, Qt::ControlModifier);
    // The QPointer becomes null once the dialog is deleted, and that is how the test sees it
    // close.
    QPointer<FindReplaceDialog> find = commands.dialog();
    ASSERT_TRUE(find);
    EXPECT_EQ(find->mode(), FindReplaceDialog::Mode::Find);
    EXPECT_EQ(find->findText().currentText(), QStringLiteral("me"));
    EXPECT_TRUE(find->isVisible());

    commands.find();
    EXPECT_EQ(commands.dialog(), find) << "the open Find dialog is brought forward";
    commands.replace();
    // The closed dialog is deleted later, so events are processed before the pointer is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(find) << "the Find dialog closes for the Replace dialog";
    ASSERT_TRUE(commands.dialog());
    EXPECT_EQ(commands.dialog()->mode(), FindReplaceDialog::Mode::Replace);
}

TEST_F(SearchCommandsTest, ReplaceAllFromTheDialogIsOneUndoStepAndFindsInFoldedCode)
{
    // The class body is folded away: the match inside it is still found, and the fold opens.
    setText("class A {\n    aabb x aabb\n}\nab\n", {{0, 0}, {1, 1}, {1, -1}, {1, 0}});
    LineStore &lines = document.lines();
    ASSERT_LT(lines.rowOfIndexExact(1), 0);
    commands.replace();
    FindReplaceDialog *dialog = commands.dialog();
    ASSERT_TRUE(dialog);
    dialog->findText().setEditText(QStringLiteral("(a+)(b+)"));
    // The groups are swapped, so "aabb" becomes "bb-aa" and "ab" becomes "b-a".
    dialog->replaceText().setEditText(QStringLiteral("\\2-\\1"));
    dialog->regularExpression().setChecked(true);

    dialog->findNextButton().click();
    EXPECT_EQ(selection().start, (TextPosition{1, 4}));
    EXPECT_GE(lines.rowOfIndexExact(1), 0) << "the fold around the match opened";

    dialog->replaceAllButton().click();
    EXPECT_EQ(line(1), "    bb-aa x bb-aa");
    EXPECT_EQ(line(3), "b-a");
    EXPECT_EQ(statuses.last(), QStringLiteral("Replace all completed"));
    // All replacements on both lines form one undo step, so a single undo restores both lines.
    EXPECT_EQ(view->controller().history().undoCount(), 1);
    view->undo();
    EXPECT_EQ(line(1), "    aabb x aabb");
    EXPECT_EQ(line(3), "ab");
}

TEST_F(SearchCommandsTest, ReadOnlyDocumentsOfferNoReplacing)
{
    setText("text\n");
    parameters.setFindWhat(QStringLiteral("t"));
    // With the document read-only, refresh must leave every menu item with "eplace" in its text
    // disabled. replaceAll must then change nothing.
    document.setReadOnly(true);
    commands.refresh();
    const QList<QAction *> actions = window.menuBar()->actions().at(0)->menu()->actions();
    int enabledReplaceItems = 0;
    for (QAction *action : actions) {
        if (action->text().contains(QStringLiteral("eplace")) && action->isEnabled())
            ++enabledReplaceItems;
    }
    EXPECT_EQ(enabledReplaceItems, 0);
    commands.replaceAll();
    EXPECT_EQ(line(0), "text");
}

TEST_F(SearchCommandsTest, FindInFilesWritesLocatedLinesAndLeavesTheStopList)
{
    scratch.write(QStringLiteral("src/A.java"), "class A {\n  int needle;\n}\n");
    scratch.write(QStringLiteral("src/deep/B.java"), "needle();\r// needle again\r");
    scratch.write(QStringLiteral("notes.txt"), "needle\n");
    parameters.setSearchPath(scratch.path());
    parameters.setFindWhat(QStringLiteral("needle"));
    parameters.setFileTypes(QStringLiteral("*.java"));
    // This line is not in the expected output, which shows that starting the search clears the
    // output through setClearOutput.
    output.output(QStringLiteral("left from before"), OutputKind::Line);

    // A second start while the first runs is refused.
    ASSERT_TRUE(commands.startFindInFiles());
    EXPECT_FALSE(commands.startFindInFiles()) << "one search at a time";
    waitForFindInFiles();
    const QString folder = scratch.path();
    // The *.java filter leaves out notes.txt. B.java uses lone CR line ends, and each one still
    // counts as a new line.
    EXPECT_EQ(output.lines(), (QStringList{
                                  QStringLiteral("Searching for 'needle'..."),
                                  QStringLiteral("File \"%1/src/A.java\" Line 2:   int needle;").arg(folder),
                                  QStringLiteral("File \"%1/src/deep/B.java\" Line 1: needle();").arg(folder),
                                  QStringLiteral("File \"%1/src/deep/B.java\" Line 2: // needle again").arg(folder),
                                  QStringLiteral("Found 3 occurrence(s)"),
                              }));
    // The search is on the jobs list while it runs and leaves it when it ends.
    EXPECT_TRUE(jobs.isEmpty());

    // An invalid pattern says why instead of finding nothing.
    parameters.setRegularExpression(true);
    parameters.setFindWhat(QStringLiteral("needle("));
    ASSERT_TRUE(commands.startFindInFiles());
    waitForFindInFiles();
    EXPECT_EQ(output.lines(), (QStringList{QStringLiteral("Searching for 'needle('..."),
                                           QStringLiteral("Error: unmatched ()")}));
}

// Each of the 400,000 lines holds an "x", so the search has far more to write than it gets to
// before Stop.
TEST_F(SearchCommandsTest, StopEndsAFindInFilesInsideALargeFile)
{
    QByteArray big;
    for (int i = 0; i < 400'000; ++i)
        big += "a line of text that the search has to read through x\n";
    scratch.write(QStringLiteral("big.txt"), big);
    parameters.setSearchPath(scratch.path());
    parameters.setFindWhat(QStringLiteral("x"));
    parameters.setFileTypes(QStringLiteral("*"));

    ASSERT_TRUE(commands.startFindInFiles());
    ASSERT_EQ(jobs.count(), 1u);
    // Waiting for 100 result lines makes Stop land while the worker is in the middle of the file.
    while (output.lines().size() < 100)
        QThread::yieldCurrentThread();
    EXPECT_TRUE(jobs.stopHead());
    EXPECT_TRUE(jobs.isEmpty()) << "Stop takes the search off the list at once, without waiting for its workers";
    waitForFindInFiles();
    EXPECT_TRUE(jobs.isEmpty());
    const QStringList lines = output.lines();
    ASSERT_TRUE(lines.last().startsWith(QStringLiteral("Found ")));
    // A search that ran to the end would write the heading, 400,000 lines and the total.
    EXPECT_LT(lines.size(), 400'000 + 2) << "the search ended before the end of the file";
}

} // namespace
} // namespace tovan::test
