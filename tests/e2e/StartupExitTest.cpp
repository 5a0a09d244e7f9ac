/*
 * Runs the program in a sandbox and checks its start-up and exit: which configuration wins, which
 * folders it makes, what it writes back to the profile, and how it handles termination signals, a
 * damaged profile and a tools path it cannot create. Each test prepares files through TovanProcess
 * before start(), waits for the ready notice (or, in the failing case, for its absence), then
 * signals or drives the program. After waitForExit it reads standard output, the prompts and the
 * profile file. Only the last test needs an X display, because it presses keys.
 */
#include "TovanProcess.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::profileValue;
using tovan::test::readBytes;
using tovan::test::TovanProcess;

TEST(StartupExit, ReadsTheConfigurationAndWritesTheKeptSettingsAtExit)
{
    TovanProcess tovan;
    // Removing the shipped Library folder first means the later isDir check can only pass if
    // start-up made it again.
    QDir(tovan.rootPath("Library")).removeRecursively();
    const QString otherLibrary = tovan.scratchPath("Lib2");
    tovan.writeBelowRoot("Ide/master.ini", "[Workspace]\r\nDocsPath=Docs\\Mine\\\r\nLibraryPath=" + otherLibrary.toUtf8()
                                               + "/\r\n");
    // Docs exists beforehand, so only Mine below it is left for the program to create.
    QDir().mkpath(tovan.rootPath("Docs"));
    const QString goneProject = tovan.scratchPath("gone.pxv");
    // ReloadWorkspacePath names a project file that is never written. DocsPath here is the value
    // master.ini has to override.
    tovan.writeProfile("[TabInfo]\nTabSize=4\n[Preferences]\nCodeFolding=1\nReloadWorkspacePath=" + goneProject.toUtf8()
                       + "\n[Workspace]\nDocsPath=FromProfile\nOverlayCharOffset=100\n");

    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    EXPECT_TRUE(QFileInfo(tovan.rootPath("Library")).isDir()); // default made again at start-up
    EXPECT_TRUE(QFileInfo(tovan.rootPath("Docs/Mine")).isDir());
    EXPECT_TRUE(QFileInfo(otherLibrary).isDir());
    EXPECT_FALSE(QFileInfo::exists(tovan.rootPath("FromProfile"))); // master.ini wins over the profile
    EXPECT_TRUE(tovan.prompts().isEmpty());

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);

    // TabSize and CodeFolding return as read and ReloadWorkspacePath returns empty. StyleOn and
    // CustomColors were not in the written profile, so finding them shows exit writes values the
    // profile lacked.
    const QByteArray profile = readBytes(tovan.profilePath());
    EXPECT_EQ(profileValue(profile, "TabInfo", "TabSize"), "4");
    EXPECT_EQ(profileValue(profile, "Preferences", "CodeFolding"), "1");
    EXPECT_EQ(profileValue(profile, "Preferences", "ReloadWorkspacePath"), "");
    EXPECT_EQ(profileValue(profile, "StyleOn", "Value"), "1");
    EXPECT_EQ(profileValue(profile, "CustomColors", "15"), "0");
    EXPECT_EQ(profileValue(profile, "Workspace", "OverlayCharOffset"), "100");        // kept as read
    EXPECT_EQ(profileValue(profile, "Workspace", "ReadOnlyUpdateInterval"), "<missing>"); // never written
    EXPECT_TRUE(QFileInfo(tovan.rootPath("Ide/Data/Preferences.map")).isFile());
}

TEST(StartupExit, BothTerminationSignalsRunTheExitSequence)
{
    // Each pass gets a fresh sandbox with no profile written, so the expected TabSize of 2 comes
    // from the program itself, written during the signal-driven exit.
    for (int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        TovanProcess tovan;
        tovan.start();
        ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
        tovan.sendSignal(signalNumber);
        ASSERT_TRUE(tovan.waitForExit());
        EXPECT_EQ(tovan.exitCode(), 0);
        EXPECT_EQ(profileValue(readBytes(tovan.profilePath()), "TabInfo", "TabSize"), "2");
    }
}

TEST(StartupExit, DamagedProfileIsReportedAndKept)
{
    TovanProcess tovan;
    // The explicit length keeps the bytes after the embedded NUL; a plain C string would stop
    // there.
    const QByteArray damaged("[TabInfo]\nTabSize=4\n\0\x01\x02 not a settings file", 42);
    tovan.writeProfile(damaged);
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);

    // Exactly one warning line must name the profile path, and the file must stay byte for byte as
    // written even though exit ran.
    const QStringList warnings = tovan.standardOutput().split(u'\n').filter(QRegularExpression("^Warning: "));
    ASSERT_EQ(warnings.size(), 1) << tovan.standardOutput().toStdString();
    EXPECT_TRUE(warnings[0].contains(tovan.profilePath()));
    EXPECT_EQ(readBytes(tovan.profilePath()), damaged);
}

TEST(StartupExit, UncreatableToolsPathEndsStartupWithoutTouchingTheProfile)
{
    TovanProcess tovan;
    const QString blocked = tovan.writeBelowRoot("blocker", "a file, not a folder") + "/Tools";
    tovan.writeBelowRoot("Ide/master.ini", "[Workspace]\nToolsPath=" + blocked.toUtf8() + "\n");
    const QByteArray profile = "; the user's own notes\n[TabInfo]\nTabSize=8\n";
    tovan.writeProfile(profile);
    // The termination message arrives as a prompt, and "ok" dismisses it.
    tovan.setPromptAnswers({"ok"});

    tovan.start();
    EXPECT_FALSE(tovan.waitUntilReady());
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_NE(tovan.exitCode(), 0);
    EXPECT_EQ(tovan.prompts(),
              QStringList{"The Tools Path, \"" + blocked + "\", is not a valid path - Program terminating"});
    // The user's comment line shows the profile was not rewritten at all.
    EXPECT_EQ(readBytes(tovan.profilePath()), profile);
}

// The keys a user reaches for: View > Output Panel hides the panel (the choice is kept in the profile), and
// File > Exit's Ctrl+Q runs the exit sequence as the close button does.
TEST(StartupExit, OutputPanelFromTheViewMenuAndExitFromItsKey)
{
    tovan::test::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    tovan.showOn(display.name());
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    QString error;
    // Alt+V opens View, o toggles its Output Panel item, and Ctrl+Q exits. The delays space the
    // keys so each menu is open before the next key arrives.
    ASSERT_TRUE(display.xdotoolSteps({
        tovan::test::VirtualDisplay::focusStep("^Tovan"),
        {"key", "alt+v"},
        {"key", "--delay", "100", "o"},
        {"key", "--delay", "100", "ctrl+q"},
    }, &error)) << error.toStdString();
    // No signal is sent: the exit has to come from Ctrl+Q alone.
    ASSERT_TRUE(tovan.waitForExit()) << tovan.standardOutput().toStdString();
    EXPECT_EQ(tovan.exitCode(), 0);
    EXPECT_EQ(profileValue(readBytes(tovan.profilePath()), "Preferences", "ShowOutputPanel"), "0");
}
