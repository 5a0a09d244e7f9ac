// The output panel in the real main window: output written from a worker thread, the real javac's error lines
// leading to the reported line of the reported file through F4 and a double-click, error stepping over every line
// form with its wrap-around, files that cannot be opened, the auto-scroll rule and Clear Output.
#include "NoFileDialogs.h"
#include "editor_ui/KeyInput.h"

#include "app/DocumentTypeRegistry.h"
#include "editor/ui/SourceEdit.h"
#include "platform/ScriptedPrompt.h"
#include "shell/DocumentManager.h"
#include "shell/EditorLocationOpener.h"
#include "shell/FileChooser.h"
#include "shell/FileCommands.h"
#include "shell/MainFrame.h"
#include "support/TestSupport.h"
#include "tools/OutputPanelSink.h"
#include "tools/ui/OutputEditPanel.h"
#include "tools/ui/OutputPanel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QScrollBar>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace tovan::test {
namespace {

template <typename Condition>
bool processEventsUntil(Condition condition)
{
    // The guard caps every wait at 30 seconds, so a condition that never comes true fails the test
    // instead of hanging it.
    const QDeadlineTimer guard(30000);
    // Events are processed in slices of at most 50 ms, and the condition is checked again between
    // slices.
    while (!condition() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The condition is checked once more after the loop, so a timeout returns false even if the
    // loop ended on the deadline.
    return condition();
}

// Members are built in the order they are declared, and that order matters. The frame comes before
// the document manager, which takes its MDI area. The file commands and the sink come before the
// panel, which takes both.
class OutputPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        types.registerStandardTypes(nullptr);
        // The panel's actions go into a menu of the real menu bar, and the panel docks at the
        // bottom of the frame.
        panel->addTo(*frame.menuBar()->addMenu(QStringLiteral("&Output")));
        frame.addDockWidget(Qt::BottomDockWidgetArea, panel);
        // Every status text from the output view is kept in `statuses`, which the stepping test
        // reads and clears on each step.
        QObject::connect(&panel->view(), &CSourceEdit::statusText, [this](const QString &text) { statuses << text; });
        frame.resize(900, 700);
        // The frame is shown, activated and given one event pass before any test, so focus, key
        // presses and scrolling act on a visible window.
        frame.show();
        frame.activateWindow();
        QCoreApplication::processEvents();
    }

    // The panel shows the sink's document, which goes before the frame that holds the panel.
    void TearDown() override { delete panel; }

    // Writes lines as a tool running in `folder` would, from a thread of its own, and waits until they are shown.
    void writeFromWorker(const QStringList &lines, const QString &folder)
    {
        // The target is counted before the worker starts, on the basis that each write adds
        // exactly one line. For example, a document of 2 lines given 8 more writes is awaited at
        // 10.
        const int expected = sink.document().lines().lineCount() + int(lines.size());
        // The lambda captures by reference. That is sound only because the thread is joined before
        // `lines` and `folder` go out of scope.
        std::thread tool([&] {
            for (const QString &line : lines)
                sink.write({line, OutputKind::Line, folder});
        });
        // Joining only proves the writes were made. The count is then polled through the event
        // loop, because the shown document catches up there.
        tool.join();
        ASSERT_TRUE(processEventsUntil([&] { return sink.document().lines().lineCount() == expected; }));
    }

    COutputEdit &output() const { return panel->view(); }
    QString activePath() const
    {
        // The result is empty when no editor window is active, which is what the tests that expect
        // no opened file compare against.
        EditorWindow *window = files.activeEditor();
        return window ? window->document().path() : QString();
    }
    // This dereferences the active editor without a check, so call it only after a file has been
    // opened.
    TextPosition activeCaret() const { return files.activeEditor()->view().controller().caret(); }
    int outputLineAtCaret() const { return output().controller().caret().line; }
    QString promptsShown() const
    {
        // The log file is shared with the prompt. It is flushed and rewound so that each call
        // reads everything written so far, from the start.
        std::fflush(promptLog.get());
        std::rewind(promptLog.get());
        QByteArray text(4096, '\0');
        // At most 4096 bytes are read, and the buffer is shrunk to the count `fread` actually
        // returned.
        text.resize(qsizetype(std::fread(text.data(), 1, size_t(text.size()), promptLog.get())));
        return QString::fromUtf8(text);
    }

    ScratchDir scratch;
    RecordingOutput reports;
    // The messages the loader shows, read back from where the prompt writes them.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> promptLog{std::tmpfile(), &std::fclose};
    // The prompt has no scripted answers, and its messages go to the temporary log.
    ScriptedPrompt prompt{QStringList(), promptLog.get()};
    NoFileDialogs chooser;
    CMainFrame frame;
    DocumentTypeRegistry types{scratch.file("Tools"), reports};
    QString rememberedDirectory;
    DocumentManager documents{types, frame.mdiArea(), EditorSetup{FileServices{reports, prompt}, FileOptions{}},
                              rememberedDirectory};
    FileCommands files{documents, chooser};
    OutputPanelSink sink{reports};
    // The frame is the panel's Qt parent, but the panel is deleted in TearDown, while the sink it
    // shows still exists.
    OutputPanel *panel = new OutputPanel(sink, std::make_unique<EditorLocationOpener>(files), &frame);
    QStringList statuses;
};

TEST_F(OutputPanelTest, TheRealCompilersErrorLeadsToTheReportedLineOfTheReportedFile)
{
    const QString project = QDir(scratch.path()).filePath("project");
    const QString source = scratch.write("project/src/Hello.java", "public class Hello {\n"
                                                                    "    public static void main(String[] args) {\n"
                                                                    "        System.out.println(\"hi\")\n"
                                                                    "    }\n"
                                                                    "}\n");
    // This runs the real javac from the project folder. It needs `javac` on the path and up to two
    // minutes to finish.
    QProcess javac;
    javac.setWorkingDirectory(project);
    // Merged channels put the error lines into the single stream that `readAll` returns.
    javac.setProcessChannelMode(QProcess::MergedChannels);
    javac.start(QStringLiteral("javac"), {QStringLiteral("-d"), scratch.file("classes"), QStringLiteral("src/Hello.java")});
    ASSERT_TRUE(javac.waitForFinished(120000));
    ASSERT_NE(javac.exitCode(), 0);
    // The output is split on newlines with empty pieces dropped, so every remaining element is a
    // line to write.
    const QStringList printed = QString::fromLocal8Bit(javac.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The first line must name the file relative to the project, which is what the panel has to
    // resolve.
    ASSERT_TRUE(printed.first().startsWith(QStringLiteral("src/Hello.java:3: error:"))) << printed.first().toStdString();

    // The names are relative to the project, not to the folder this process runs in.
    ASSERT_NE(QDir::currentPath(), project);
    sink.output(QStringLiteral("Compiling..."), OutputKind::Line);
    // Passing `project` as the tool's folder is what lets "src/Hello.java" resolve to the scratch
    // file.
    writeFromWorker(printed, project);

    output().setFocus();
    pressKey(&output(), Qt::Key_F4);
    EXPECT_EQ(activePath(), source);
    EXPECT_EQ(activeCaret().line, 2);
    EXPECT_EQ(outputLineAtCaret(), 1);

    // A double-click on the line leads there again after the caret has moved away.
    files.activeEditor()->view().goToLine(5);
    output().controller().setSelection({1, 0}, {1, 0});
    const QPoint onErrorLine = output().caretRect().center();
    sendMouse(output().viewport(), QEvent::MouseButtonDblClick, onErrorLine, Qt::LeftButton);
    EXPECT_EQ(activePath(), source);
    EXPECT_EQ(activeCaret().line, 2);
}

TEST_F(OutputPanelTest, StepsThroughEveryLineFormAndWrapsAtEitherEnd)
{
    const QString a = scratch.write("tool/A.java", "a1\na2\nabcdef\na4\n");
    const QString notes = scratch.write("tool/notes.txt", "n1\nn2\nn3\nn4\nn5\n");
    const QString script = scratch.write("tool/B.script", "b1\nb2\nb3\n");
    // Every line is written with the tool folder, so relative names like "A.java" and "notes.txt"
    // resolve inside it.
    writeFromWorker({"Compiling",                                // 0
                     "A.java:2: error: x",                       // 1
                     "   ",                                      // 2
                     R"(File "B.script" Line 3: Syntax error)",  // 3
                     "   notes.txt:4",                           // 4
                     R"(File "missing/Gone.java" Line 1: m)",    // 5: cannot be opened
                     "A.java:3:2:3:4: range",                    // 6
                     "done"},                                    // 7
                    scratch.file("tool"));
    // Each step states what one goToError call must do: its direction, the output line it selects
    // or none, and where the opened file's selection lands.
    struct Step
    {
        ErrorNavigator::Direction direction;
        std::optional<int> hit;   // the output line selected, or none
        QString file;
        TextPosition anchor;      // in the opened file
        TextPosition caret;
        const char *status;       // the status text the step shows, or nullptr
    };
    using D = ErrorNavigator::Direction;
    const Step steps[] = {
        {D::Next, 1, a, {1, 0}, {1, 0}, nullptr},
        {D::Next, 3, script, {2, 0}, {2, 0}, nullptr},
        {D::Next, 4, notes, {3, 0}, {3, 0}, nullptr},
        // Line 5 names a file that cannot be opened: reported, and stepping goes on.
        {D::Next, 6, a, {2, 1}, {2, 4}, nullptr},
        {D::Next, std::nullopt, {}, {}, {}, "Continuing with first error"},
        {D::Next, 1, a, {1, 0}, {1, 0}, nullptr},
        {D::Previous, std::nullopt, {}, {}, {}, "Continuing with last error"},
        {D::Previous, 6, a, {2, 1}, {2, 4}, nullptr},
        {D::Previous, 4, notes, {3, 0}, {3, 0}, nullptr},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step &step = steps[i];
        SCOPED_TRACE(i);
        // Statuses are cleared on every step, so only the text shown by this step is compared.
        statuses.clear();
        // goToError returns whether an error line was selected, and that must agree with whether
        // the step expects a hit.
        EXPECT_EQ(output().goToError(step.direction), step.hit.has_value());
        EXPECT_EQ(statuses.isEmpty() ? QString() : statuses.last(), step.status ? QString(step.status) : QString());
        if (!step.hit) {
            const int end = step.direction == D::Next ? 0 : sink.document().lines().lineCount() - 1;
            EXPECT_EQ(output().controller().anchor(), (TextPosition{end, 0}));
            EXPECT_EQ(output().controller().caret(), (TextPosition{end, 0}));
            continue;
        }
        EXPECT_EQ(outputLineAtCaret(), *step.hit);
        EXPECT_EQ(activePath(), step.file);
        EXPECT_EQ(files.activeEditor()->view().controller().anchor(), step.anchor);
        EXPECT_EQ(activeCaret(), step.caret);
    }
    EXPECT_TRUE(promptsShown().contains(QStringLiteral("tool/missing/Gone.java"))) << promptsShown().toStdString();
}

TEST_F(OutputPanelTest, AFileThatCannotBeOpenedIsReportedNotClaimed)
{
    // The path is absolute and names a folder that does not exist, so the open can only fail.
    sink.output(QStringLiteral(R"(File "/no/such/folder/X.java" Line 3: m)"), OutputKind::Line);
    // navigateLine returns false and opens no editor; the failure reaches the user only as a
    // prompt message.
    EXPECT_FALSE(output().navigateLine(0));
    EXPECT_EQ(files.activeEditor(), nullptr);
    EXPECT_TRUE(promptsShown().contains(QStringLiteral("/no/such/folder/X.java"))) << promptsShown().toStdString();
}

TEST_F(OutputPanelTest, FollowsNewOutputOnlyWhileItsEndIsInSightAndClears)
{
    QScrollBar &scroll = *output().verticalScrollBar();
    // 200 lines overflow the panel in a 900 by 700 frame, which the next check requires before
    // scrolling can be tested.
    for (int i = 0; i < 200; ++i)
        sink.output(QStringLiteral("line %1").arg(i), OutputKind::Line);
    QCoreApplication::processEvents();
    ASSERT_GT(scroll.maximum(), 0);
    EXPECT_EQ(scroll.value(), scroll.maximum()) << "the end was in sight: the view follows it";

    scroll.setValue(0);
    // The worker's lines come in while the view is at the top, so the end is out of sight and the
    // view must not move.
    writeFromWorker({"more", "and more"}, {});
    EXPECT_EQ(scroll.value(), 0) << "the user scrolled up to read: the view stays";

    // Process-event output scrolls even though the view was scrolled up, and it also puts the
    // output caret on the last line.
    sink.output(QStringLiteral("Process terminated"), OutputKind::ProcessEvent);
    EXPECT_EQ(scroll.value(), scroll.maximum()) << "process events always scroll";
    EXPECT_EQ(output().controller().caret().line, sink.document().lines().lineCount() - 1);

    panel->hide();
    // This write happens while the panel is hidden but before the handler is connected, so only
    // the next write may reach `shown`.
    sink.output(QStringLiteral("while hidden"), OutputKind::Line);
    QStringList shown;
    QObject::connect(panel, &OutputPanel::statusText, [&](const QString &text) { shown << text; });
    sink.output(QStringLiteral("shown in the status bar"), OutputKind::Line);
    // The list must hold exactly one text, which shows that a hidden panel forwards each written
    // line to its status text.
    EXPECT_EQ(shown, QStringList{"shown in the status bar"});

    // Clear Output leaves one empty line and no counted outputs, and scrolls back to the top.
    panel->clearAction().trigger();
    EXPECT_EQ(sink.document().lines().lineCount(), 1);
    EXPECT_EQ(sink.document().outputCount(), 0);
    EXPECT_EQ(scroll.value(), 0);
}

} // namespace
} // namespace tovan::test
