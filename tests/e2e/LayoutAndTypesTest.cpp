#include "TovanProcess.h"

#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::profileValue;
using tovan::test::readBytes;
using tovan::test::TovanProcess;

namespace {

// A main window with the program's output dock, to make and to read the stored layout.
struct LayoutProbe
{
    LayoutProbe()
    {
        dock->setObjectName(QStringLiteral("OutputPanel"));
        dock->setWidget(new QWidget(dock));
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    }
    QMainWindow window;
    QDockWidget *dock = new QDockWidget(QStringLiteral("Output"), &window);
};

void runUntilReadyAndClose(TovanProcess &tovan, const QStringList &arguments = {})
{
    tovan.start(arguments);
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    ASSERT_EQ(tovan.exitCode(), 0) << tovan.standardError().toStdString();
}

} // namespace

// The handler folders of the document types are made in the Tools folder the configuration names, and opening a
// page named on the command line does not ask anything: it is a native HTML file.
TEST(DocumentTypes, HandlerFoldersFollowTheConfiguredToolsFolder)
{
    TovanProcess tovan;
    const QString tools = tovan.scratchPath("MyTools");
    QDir().mkpath(tools + "/EventHandlers/Startup");
    tovan.writeBelowRoot("Ide/master.ini", "[Workspace]\nToolsPath=" + tools.toUtf8() + "\n");
    const QString page = tovan.scratchPath("site/page.html");
    QDir().mkpath(QFileInfo(page).path());
    QFile(page).open(QIODevice::WriteOnly);
    runUntilReadyAndClose(tovan, {page});

    for (const char *type : {"Text file", "Java file", "HTML file", "JavaScript file", "VRML file"})
        EXPECT_TRUE(QFileInfo(tools + "/EventHandlers/" + QLatin1String(type)).isDir()) << type;
    EXPECT_FALSE(QFileInfo::exists(tovan.rootPath("Tools/EventHandlers/HTML file")));
    EXPECT_TRUE(tovan.prompts().isEmpty()) << tovan.prompts().join(u'\n').toStdString();
    const QByteArray profile = readBytes(tovan.profilePath());
    EXPECT_EQ(profileValue(profile, "DefaultTemplate", "Count"), ".*");
    EXPECT_EQ(profileValue(profile, "Preferences", "CurrentUserDirectoryPath"), QFileInfo(page).path());
}

// What the user left (window placement, the output dock's place and size, tabs, the open dialog's filter) comes
// back at the next start and is written again at exit; a placement that is not ten numbers is passed over.
TEST(DocumentTypes, TheLayoutComesBackAtTheNextStart)
{
    LayoutProbe stored;
    stored.window.addDockWidget(Qt::LeftDockWidgetArea, stored.dock);
    const QByteArray state = stored.window.saveState(1).toBase64();

    TovanProcess tovan;
    tovan.writeProfile("[Settings]\nWindowPos=0,1,-1,-1,-1,-1,30,40,730,540\nWindowState=" + state
                       + "\nOutputWindowWidth=300\nOutputWindowHeight=150\nTabbedEditorWindows=1\n"
                         "[DefaultTemplate]\nCount=.java\n");
    runUntilReadyAndClose(tovan);

    const QByteArray profile = readBytes(tovan.profilePath());
    EXPECT_EQ(profileValue(profile, "Settings", "TabbedEditorWindows"), "1");
    EXPECT_EQ(profileValue(profile, "DefaultTemplate", "Count"), ".java");
    EXPECT_EQ(profileValue(profile, "Settings", "WindowPos"), "0,1,-1,-1,-1,-1,30,40,730,540");
    EXPECT_EQ(profileValue(profile, "Settings", "OutputWindowWidth"), "300"); // docked at the left
    EXPECT_EQ(profileValue(profile, "Settings", "WindowGeometry"), "<missing>");
    LayoutProbe reread;
    EXPECT_TRUE(reread.window.restoreState(
        QByteArray::fromBase64(profileValue(profile, "Settings", "WindowState").toLatin1()), 1));

    // A maximised window opens maximised again; nine numbers are no placement.
    TovanProcess maximised;
    maximised.writeProfile("[Settings]\nWindowPos=2,3,-1,-1,0,0,30,40,730,540\n");
    runUntilReadyAndClose(maximised);
    EXPECT_TRUE(profileValue(readBytes(maximised.profilePath()), "Settings", "WindowPos").startsWith("2,3,"));
    TovanProcess malformed;
    malformed.writeProfile("[Settings]\nWindowPos=0,1,-1,-1,-1,-1,30,40,730\n");
    runUntilReadyAndClose(malformed);
    EXPECT_FALSE(profileValue(readBytes(malformed.profilePath()), "Settings", "WindowPos").endsWith("30,40,730,540"));
}
