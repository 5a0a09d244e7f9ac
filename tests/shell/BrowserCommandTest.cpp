// Run Browser with a real browser program: a script that records its working folder and arguments in a file.
#include "NoFileDialogs.h"
#include "app/DocumentTypeRegistry.h"
#include "app/Preferences.h"
#include "app/Profile.h"
#include "app/StartupSettings.h"
#include "platform/ScriptedPrompt.h"
#include "shell/BrowserCommand.h"
#include "shell/DocumentManager.h"
#include "shell/EditorWindow.h"
#include "shell/FileChooser.h"
#include "shell/FileCommands.h"
#include "shell/MainFrame.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// The fixture builds a scratch folder holding a shell script that stands as the browser and an
// HTML page, both under paths with spaces. It also holds the output, prompt and clear counter a
// BrowserCommand is given.
class BrowserCommandTest : public ::testing::Test
{
protected:
    BrowserCommandTest()
    {
        // record.txt is not created here; its appearance later is the sign that the browser ran.
        record = dir.file(QStringLiteral("record.txt"));
        // Written to a temporary name and renamed, so the test never reads half a record.
        browser = dir.write(QStringLiteral("browser bin/browse.sh"),
                            "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                                + record.toUtf8() + ".tmp' && mv '" + record.toUtf8() + ".tmp' '" + record.toUtf8()
                                + "'\n");
        // The owner-execute bit lets the script be started as a program.
        QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The canonical path lets the expected folder and argument compare exactly with what the
        // script records.
        page = QFileInfo(dir.write(QStringLiteral("my pages/index page.html"), "<html></html>\n")).canonicalFilePath();
        // browserPath is the setting the command reads and may rewrite. It is kept apart from
        // browser so a test can see any change.
        browserPath = browser;
    }

    // The browser's working folder and arguments, once it has run; empty when it never did.
    QStringList recorded() const
    {
        // Polls every 10 ms for up to 10 s, because the script runs as a separate process and its
        // record appears only after the rename.
        const QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(record) && !deadline.hasExpired())
            QThread::msleep(10);
        QString text = QString::fromUtf8(readBytes(record));
        // Drops the final newline so split leaves no empty last entry; for example,
        // "/d\n/d/p.html\n" becomes two items.
        text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    std::unique_ptr<BrowserCommand> command(QStringList answers, bool showInfo)
    {
        // The fixture owns the prompt and passes a raw pointer to it, so the prompt must outlive
        // the command built from it.
        prompt = std::make_unique<ScriptedPrompt>(std::move(answers), nullptr);
        auto made = std::make_unique<BrowserCommand>(nullptr, browserPath,
                                                     BrowserCommand::Services{output, [this] { ++clears; },
                                                                              prompt.get(), {}});
        // Show info decides whether the page and command-line dialogs are asked before the launch.
        made->showInfoAction().setChecked(showInfo);
        return made;
    }

    ScratchDir dir;
    QString record;
    QString browser;
    QString page;
    QString browserPath;
    RecordingOutput output;
    std::unique_ptr<ScriptedPrompt> prompt;
    int clears = 0;
};

TEST_F(BrowserCommandTest, PageArrivesAsOneArgumentInItsFolderWhileTheIdeStaysWhereItWas)
{
    // Recorded to prove that only the browser runs in the page's folder.
    const QString before = QDir::currentPath();
    auto browse = command({}, false);
    ASSERT_TRUE(browse->launch(page));
    // The first recorded line is pwd, the page's folder. The second is the whole page path, one
    // argument despite its spaces.
    EXPECT_EQ(recorded(), QStringList({QFileInfo(page).path(), page}));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(output.lines(), QStringList({QStringLiteral("Starting browser")}));
    // One launch clears the output exactly once.
    EXPECT_EQ(clears, 1);
}

TEST_F(BrowserCommandTest, DialogsChangeStopOrPassTheLaunch)
{
    const QString other = QFileInfo(dir.write(QStringLiteral("other.htm"), "<p>\n")).canonicalFilePath();
    // A copy of the script in another folder, made executable below, to be picked in the first
    // dialog.
    const QString otherBrowser = dir.write(QStringLiteral("second/browse.sh"), readBytes(browser));
    QFile::setPermissions(otherBrowser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case
    {
        const char *name;
        QStringList answers;
        QStringList expectedRecord; // empty: the browser must not start
        QString expectedBrowserSetting;
    };
    const QString folder = QFileInfo(page).path();
    // Each case scripts the page dialog and then the command-line dialog. The answers starting
    // with = carry field values split by ;, and the first word of an edited command line is the
    // program, so the script does not record it.
    const Case cases[] = {
        {"both accepted as proposed", {QStringLiteral("ok"), QStringLiteral("ok")}, {folder, page}, browser},
        {"page dialog stopped: the launch goes on unchanged",
         {QStringLiteral("cancel"), QStringLiteral("ok")}, {folder, page}, browser},
        {"another browser and page chosen",
         {QStringLiteral("=") + otherBrowser + u';' + other, QStringLiteral("ok")},
         {QFileInfo(other).path(), other}, otherBrowser},
        {"command line edited: split into words, never expanded by a shell",
         {QStringLiteral("ok"), QStringLiteral("=") + browser + QStringLiteral(";browse.sh 'a b' $(touch x) \"c\"")},
         {folder, QStringLiteral("a b"), QStringLiteral("$(touch"), QStringLiteral("x)"), QStringLiteral("c")},
         browser},
        {"final dialog stopped", {QStringLiteral("ok"), QStringLiteral("cancel")}, {}, browser},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so each case sees only its own record.
        QFile::remove(record);
        // Reset because an earlier case may have rewritten the browser setting.
        browserPath = browser;
        output.clear();
        auto browse = command(c.answers, true);
        EXPECT_EQ(browse->launch(page), !c.expectedRecord.isEmpty());
        if (!c.expectedRecord.isEmpty())
            EXPECT_EQ(recorded(), c.expectedRecord);
        else
            EXPECT_FALSE(QFileInfo::exists(record));
        // A browser chosen in the page dialog is written back to the setting; the other cases
        // leave it as it was.
        EXPECT_EQ(browserPath, c.expectedBrowserSetting);
    }
    // Had $(touch x) run in a shell, it would have created x in the browser's working folder,
    // which is the page's folder.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("my pages/x"))));
}

TEST_F(BrowserCommandTest, MissingPageIsReportedAndNothingStarts)
{
    const QString gone = dir.file(QStringLiteral("gone.html"));
    struct Case
    {
        const char *name;
        QString launched;
        QStringList answers;
        bool showInfo;
    };
    const Case cases[] = {
        {"document's file gone", gone, {}, false},
        {"page typed in the dialog missing", page, {QStringLiteral("=") + browser + u';' + gone}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        output.clear();
        auto browse = command(c.answers, c.showInfo);
        EXPECT_FALSE(browse->launch(c.launched));
        // Both routes report the same message, naming the missing file.
        EXPECT_EQ(output.lines(), QStringList({QStringLiteral("Error: \"%1\" file does not exist").arg(gone)}));
    }
    QThread::msleep(200); // a browser started by mistake would have written its record by now
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST_F(BrowserCommandTest, BrowserSettingIsReadAtStartAndWrittenAtExit)
{
    const QString iniPath = dir.file(QStringLiteral("tovan.ini"));
    {
        Profile profile(iniPath);
        profile.writeString(QStringLiteral("ApplicationDirectories"), QStringLiteral("HTMLBrowser"), browser);
        ASSERT_TRUE(profile.save(output));
    }
    Profile profile(iniPath);
    ASSERT_TRUE(profile.load(output));
    StartupSettings settings;
    Preferences preferences;
    // Takes HTMLBrowser from ApplicationDirectories into htmlBrowser.
    settings.load(profile, preferences);
    EXPECT_EQ(settings.htmlBrowser, browser);

    // A path with a space checks that the value is stored whole.
    settings.htmlBrowser = QStringLiteral("/opt/web browser/run");
    settings.save(profile, preferences);
    ASSERT_TRUE(profile.save(output));
    // A new Profile rereads the file, so the value comes from disk, not memory.
    Profile reread(iniPath);
    ASSERT_TRUE(reread.load(output));
    EXPECT_EQ(reread.readString(QStringLiteral("ApplicationDirectories"), QStringLiteral("HTMLBrowser")),
              QStringLiteral("/opt/web browser/run"));
}

// The command over real editor windows: offered for the HTML page only, which is saved before the browser sees it.
class BrowserOverEditorsTest : public BrowserCommandTest
{
protected:
    BrowserOverEditorsTest()
    {
        // Registering the standard types lets .html and .txt files open as their own types. The
        // frame is shown and events are run so editor windows can become active.
        types.registerStandardTypes(nullptr);
        frame.show();
        frame.activateWindow();
        QCoreApplication::processEvents();
    }

    // Members are built in declaration order: the frame before the documents that use its MDI
    // area, the types before the documents, and the documents before the file commands.
    ScriptedPrompt answers{{}, nullptr};
    NoFileDialogs chooser;
    CMainFrame frame;
    DocumentTypeRegistry types{dir.file("Tools"), output};
    QString rememberedDirectory;
    DocumentManager documents{types, frame.mdiArea(), EditorSetup{FileServices{output, answers}, FileOptions{}},
                              rememberedDirectory};
    FileCommands files{documents, chooser};
};

TEST_F(BrowserOverEditorsTest, RunIsOfferedForHtmlPagesAndShowsTheSavedPageWithoutDialogs)
{
    // Built with no prompt and with show info off, so the launch asks nothing.
    BrowserCommand browse(&files, browserPath, {output, {}, nullptr, {}});
    QMenu &tools = frame.topLevelMenu(QStringLiteral("&Tools"));
    browse.addTo(tools);
    EXPECT_FALSE(browse.showInfoAction().isChecked()) << "the dialogs show only when asked for";

    ASSERT_NE(files.openFile(dir.write(QStringLiteral("notes.txt"), "text\n")), nullptr);
    QCoreApplication::processEvents();
    // Emitting aboutToShow refreshes the Run action's enabled state, as opening the menu would.
    emit tools.aboutToShow();
    EXPECT_FALSE(browse.runAction().isEnabled());
    // run() is called directly despite the disabled action, to show that it still refuses a text
    // file.
    browse.run();
    EXPECT_FALSE(output.lines().contains(QStringLiteral("Starting browser"))) << "a text file went to the browser";

    EditorWindow *window = files.openFile(page);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    emit tools.aboutToShow();
    EXPECT_TRUE(browse.runAction().isEnabled());
    // The insertion modifies the document, so the launch has to save it first.
    ASSERT_TRUE(window->document().replaceText({{0, 0}, {0, 0}}, "<!-- edited -->"));
    ASSERT_TRUE(window->document().isModified());
    browse.runAction().trigger();
    EXPECT_EQ(recorded(), QStringList({QFileInfo(page).path(), page}));
    // The file on disk starts with the insertion, so the page was saved before the browser was
    // started.
    EXPECT_TRUE(readBytes(page).startsWith("<!-- edited -->"));
}

} // namespace
} // namespace tovan::test
