// The File and Edit menus of the real main window over real files, driven by key events through the event loop
// and the window's shortcuts. Only the file dialogs are answered from the test, since no user can click them here.
#include "editor_ui/KeyInput.h"

#include "editor/ui/SourceEdit.h"
#include "platform/OutputSink.h"
#include "platform/ScriptedPrompt.h"
#include "shell/EditCommands.h"
#include "shell/FileChooser.h"
#include "shell/FileCommands.h"
#include "shell/MainFrame.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

class AnsweringChooser final : public FileChooser
{
public:
    std::optional<OpenChoice> chooseFilesToOpen(QWidget *, const FileDialogRequest &) override
    {
        return OpenChoice{filesToOpen, -1};
    }
    std::optional<SaveAsChoice> chooseSaveAsTarget(QWidget *, const FileDialogRequest &, const QString &proposed,
                                                    LineEndFormat current) override
    {
        proposals << proposed;
        presetFormats.push_back(current);
        return saveAs;
    }
    std::optional<int> chooseNewFileType(QWidget *, const QStringList &, int) override { return std::nullopt; }

    QStringList filesToOpen;
    std::optional<SaveAsChoice> saveAs;
    QStringList proposals;
    std::vector<LineEndFormat> presetFormats;
};

class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        types.registerStandardTypes(nullptr);
        files.addTo(*frame.menuBar()->addMenu(QStringLiteral("&File")));
        edits.addTo(*frame.menuBar()->addMenu(QStringLiteral("&Edit")));
        QObject::connect(&frame.mdiArea(), &QMdiArea::subWindowActivated, &edits, [this] { edits.watch(view()); });
        frame.show();
        frame.activateWindow();
        QCoreApplication::processEvents();
    }

    CSourceEdit *view() const
    {
        EditorWindow *window = files.activeEditor();
        return window ? &window->view() : nullptr;
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { pressKey(view(), key, modifiers); }

    ScratchDir scratch;
    StderrOutput output;
    QStringList answers;
    ScriptedPrompt prompt{answers, stderr};
    AnsweringChooser chooser;
    CMainFrame frame;
    DocumentTypeRegistry types{scratch.file("Tools"), output};
    QString rememberedDirectory;
    DocumentManager documents{types, frame.mdiArea(), EditorSetup{FileServices{output, prompt}, FileOptions{}},
                              rememberedDirectory};
    FileCommands files{documents, chooser};
    EditCommands edits{[this] { return view(); }};
};

TEST_F(EditorWindowTest, EscapeCompletesTheWordFromTheDocument)
{
    const QString path = scratch.write("Words.java", "int counter;\nint count2;\n");
    EditorWindow *window = files.openFile(path);
    ASSERT_TRUE(window);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Return);
    typeKeys(view(), QStringLiteral("cou"));
    const LineStore &lines = window->document().lines();
    ASSERT_EQ(lines.lineCount(), 3);
    key(Qt::Key_Escape);
    EXPECT_EQ(lines.lineAt(2)->text().toByteArray(), QByteArray("counter"));
    key(Qt::Key_Escape);
    EXPECT_EQ(lines.lineAt(2)->text().toByteArray(), QByteArray("count2"));
}

TEST_F(EditorWindowTest, OpenFilesNoticeChangesMadeOutside)
{
    const QString path = scratch.write("shared.txt", "old text\n");
    ScriptedPrompt reloading{{QStringLiteral("yes")}, stderr};
    DocumentManager watchingDocuments{types, frame.mdiArea(), EditorSetup{FileServices{output, reloading}, FileOptions{}},
                                      rememberedDirectory};
    FileCommands watching{watchingDocuments, chooser};
    EditorWindow *window = watching.openFile(path);
    ASSERT_TRUE(window);

    // The idle watch looks at read-only changes only; the focus check sees any change, an older time included.
    scratch.write("shared.txt", "new text from elsewhere\n");
    QFile changed(path);
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(changed.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
    changed.close();
    watching.checkOpenFiles(FileCommands::FileCheck::ReadOnlyChangesOnly);
    EXPECT_EQ(window->document().lines().lineAt(0)->text().toByteArray(), QByteArray("old text"));
    watching.checkOpenFiles(FileCommands::FileCheck::Everything);
    EXPECT_EQ(window->document().lines().lineAt(0)->text().toByteArray(), QByteArray("new text from elsewhere"));
    EXPECT_FALSE(window->document().isModified());
}

TEST_F(EditorWindowTest, TypedTextIsSavedByTheShortcutInTheFileFormat)
{
    const QString path = scratch.write("notes.txt", "first\nsecond\n");
    EditorWindow *window = files.openFile(path);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), window->document().caption());

    key(Qt::Key_End);
    typeKeys(view(), QStringLiteral(" line"));
    key(Qt::Key_Return);
    typeKeys(view(), QStringLiteral("\u00E9"));
    EXPECT_TRUE(window->windowTitle().endsWith(u'*'));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(path), "first line\n\xC3\xA9\nsecond\n");   // the file's own line ends, UTF-8 text
    EXPECT_FALSE(window->windowTitle().endsWith(u'*'));

    // Undo through the window's shortcut, with the label the Edit menu shows.
    QAction *undo = frame.menuBar()->actions().at(1)->menu()->actions().at(0);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Typing"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Insert New Line"));
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Return);
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(path), "first line\nsecond\nfirst line\nsecond\n");
}

TEST_F(EditorWindowTest, UntitledDocumentIsSavedAsInTheChosenLineEndFormat)
{
    EditorWindow *window = files.newDocument();
    typeKeys(view(), QStringLiteral("a"));
    key(Qt::Key_Return);
    typeKeys(view(), QStringLiteral("b"));

    const QString target = scratch.file("saved.txt");
    chooser.saveAs = SaveAsChoice{target, LineEndFormat::Unix};
    key(Qt::Key_S, Qt::ControlModifier);   // no path yet: Save goes through Save As
    ASSERT_EQ(chooser.proposals.size(), 1);
    EXPECT_EQ(chooser.proposals.first(), window->document().title() + QStringLiteral(".txt"));
    EXPECT_EQ(readBytes(target), "a\nb\n");
    EXPECT_EQ(window->document().path(), target);

    chooser.saveAs = SaveAsChoice{scratch.file("mac.txt"), LineEndFormat::Macintosh};
    EXPECT_TRUE(files.saveAs(*window));
    EXPECT_EQ(readBytes(scratch.file("mac.txt")), "a\rb\r");
    EXPECT_EQ(chooser.presetFormats.back(), LineEndFormat::Unix);
}

TEST_F(EditorWindowTest, ClosingAModifiedDocumentAsksAndCancelKeepsIt)
{
    const QString path = scratch.write("keep.txt", "x\r\n");
    files.openFile(path);
    typeKeys(view(), QStringLiteral("y"));

    answers = {QStringLiteral("cancel"), QStringLiteral("no"), QStringLiteral("yes")};
    prompt = ScriptedPrompt(answers, stderr);
    EXPECT_FALSE(files.saveModifiedDocuments());
    ASSERT_TRUE(files.activeEditor());
    EXPECT_EQ(readBytes(path), "x\r\n");

    EXPECT_TRUE(files.saveModifiedDocuments());   // No: closed unsaved
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.mdiArea().subWindowList().isEmpty());
    EXPECT_EQ(readBytes(path), "x\r\n");

    // Opening the same file twice shows one window; Yes saves on close.
    EditorWindow *window = files.openFile(path);
    EXPECT_EQ(files.openFile(path), window);
    typeKeys(view(), QStringLiteral("z"));
    window->close();
    EXPECT_EQ(readBytes(path), "zx\r\n");
}

// A file of the shipped Tools tree is changed in a personal copy when the user agrees: on Save, and on an edit refused
// because the file is read-only. Declined, the file is saved where it is and not offered again; an existing
// personal copy is never written over from the shipped file.
TEST_F(EditorWindowTest, ShippedToolsFilesAreOfferedAPersonalCopy)
{
    const QString shipped = scratch.write("Tools/Java/Run.script", "shipped\n");
    const QString copy = scratch.file("personal/Java/Run.script");
    files.setToolsFolders(ToolsFolders(scratch.file("Tools"), scratch.file("personal")));
    answers = {QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("yes")};
    prompt = ScriptedPrompt(answers, stderr);

    EditorWindow *window = files.openFile(shipped);
    ASSERT_TRUE(window);
    typeKeys(view(), QStringLiteral("my "));
    key(Qt::Key_S, Qt::ControlModifier); // yes
    EXPECT_EQ(readBytes(copy), "my shipped\n");
    EXPECT_EQ(readBytes(shipped), "shipped\n");
    EXPECT_EQ(window->document().path(), copy);
    typeKeys(view(), QStringLiteral("own "));
    key(Qt::Key_S, Qt::ControlModifier); // the copy is no shipped file: saved without a question
    EXPECT_EQ(readBytes(copy), "my own shipped\n");

    const QString other = scratch.write("Tools/Other.script", "other\n");
    window = files.openFile(other);
    typeKeys(view(), QStringLiteral("a"));
    key(Qt::Key_S, Qt::ControlModifier); // no: saved in place
    typeKeys(view(), QStringLiteral("b"));
    key(Qt::Key_S, Qt::ControlModifier); // not asked again
    EXPECT_EQ(readBytes(other), "abother\n");
    EXPECT_FALSE(QFileInfo::exists(scratch.file("personal/Other.script")));

    // Read-only, as an installed tree is to its users: the refused edit offers the copy (yes), which takes the edits.
    const QString locked = scratch.write("Tools/Locked.script", "locked\n");
    window = files.openFile(locked);
    window->document().setReadOnly(true);
    typeKeys(view(), QStringLiteral("x"));
    EXPECT_EQ(window->document().path(), scratch.file("personal/Locked.script"));
    EXPECT_FALSE(window->document().isReadOnly());
    typeKeys(view(), QStringLiteral("y"));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(scratch.file("personal/Locked.script")), "ylocked\n");
    EXPECT_EQ(readBytes(locked), "locked\n");
}

// Minimised, a window shows only the file name of its caption without the extension (and the modified mark), also
// when the caption changes meanwhile; restored, the whole caption again.
TEST_F(EditorWindowTest, AMinimisedWindowShowsTheFileNameWithoutItsExtension)
{
    struct Case
    {
        const char *file;
        bool modifiedWhileMinimised;
        const char *minimised;
    };
    const Case cases[] = {
        {"src/Hello.java", false, "Hello"},
        {"archive.tar.gz", true, "archive.tar*"},
        {"dir.d/README", true, "README*"},
    };
    for (const Case &c : cases) {
        ASSERT_NE(files.openFile(scratch.write(c.file, "x\n")), nullptr);
        EditorWindow *window = files.activeEditor();
        window->showMinimized();
        window->document().setModified(c.modifiedWhileMinimised);
        EXPECT_EQ(window->windowTitle(), c.minimised);
        window->showNormal();
        EXPECT_EQ(window->windowTitle(), window->document().caption());
        EXPECT_TRUE(window->windowTitle().endsWith(QString::fromUtf8(c.file) + (c.modifiedWhileMinimised ? "*" : "")))
            << window->windowTitle().toStdString();
    }
}

} // namespace
} // namespace tovan::test
