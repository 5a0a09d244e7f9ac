/*
 * Starts real shell scripts through ProgramLauncher and checks three things: the folder each
 * script ran in, the arguments it got, and the messages written to a recording output.
 * writeRecorder makes a script that writes its working folder and then each argument in brackets
 * to a record file. waitForRecord polls for that file, because the launched program runs apart
 * from the test. ScopedPath swaps PATH for one scope, so that the terminal lookup either finds a
 * recorder under a terminal's name or finds nothing.
 */
#include "platform/ProcessEnvironment.h"
#include "support/TestSupport.h"
#include "tools/ProgramLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace tovan;
using namespace tovan::test;

namespace {

using namespace std::chrono_literals;

// A real program that records where it ran and the words it was given, one per line, then says it is done.
QString writeRecorder(const ScratchDir &scratch, const QString &name)
{
    const QString record = scratch.file(name + QStringLiteral(".record"));
    // The script writes to a .tmp file and renames it only once it is done, so waitForRecord never
    // sees a half-written record.
    const QString path = scratch.write(
        QStringLiteral("bin/") + name,
        QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '%1.tmp'\nmv '%1.tmp' '%1'\n")
            .arg(record)
            .toUtf8());
    // Without the owner execute bit the launcher could not start the script.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

QString waitForRecord(const ScratchDir &scratch, const QString &name)
{
    const QString record = scratch.file(name + QStringLiteral(".record"));
    // Polls at most 1000 times at 10 ms each, about ten seconds, before reading the record.
    for (int i = 0; i < 1000 && !QFile::exists(record); ++i)
        std::this_thread::sleep_for(10ms);
    return QString::fromUtf8(readBytes(record));
}

// PATH for one test, restored afterwards.
class ScopedPath
{
public:
    // The previous value is kept exactly as it was returned and handed back to set in the
    // destructor.
    explicit ScopedPath(const QString &path) : m_old(ProcessEnvironment::get(QStringLiteral("PATH")))
    {
        ProcessEnvironment::set(QStringLiteral("PATH"), path);
    }
    ~ScopedPath() { ProcessEnvironment::set(QStringLiteral("PATH"), m_old); }

private:
    std::optional<QString> m_old;
};

class ProgramLauncherTest : public ::testing::Test
{
protected:
    ScratchDir scratch;
    RecordingOutput output;
    // The launcher reports only through output here; both other context members are left null.
    ProgramLauncher launcher{ProcessContext{output, nullptr, nullptr}};
};

TEST_F(ProgramLauncherTest, TheBrowserRunsInThePagesFolderAndTheIdeStaysWhereItWas)
{
    const QString browser = writeRecorder(scratch, QStringLiteral("browser"));
    // The folder name holds a space and the file name a quote, so the record shows whether the
    // path reaches the browser as one unbroken argument.
    const QString page = scratch.write(QStringLiteral("site dir/it's page.html"), "<html></html>");
    const QString before = QDir::currentPath();
    EXPECT_TRUE(launcher.launchBrowser(browser, page));
    // The record's first line is the script's working folder, which must be the page's folder. The
    // second line is its single argument, the page path.
    EXPECT_EQ(waitForRecord(scratch, QStringLiteral("browser")),
              QFileInfo(page).canonicalPath() + QStringLiteral("\n[") + page + QStringLiteral("]\n"));
    // Launching must not move the test process's own current folder.
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(output.lines(), QStringList{QStringLiteral("Starting browser")});

    output.clear();
    // A missing page makes the call fail, and the error line is the only output.
    EXPECT_FALSE(launcher.launchBrowser(browser, scratch.file(QStringLiteral("missing.html"))));
    EXPECT_EQ(output.lines(), QStringList{QStringLiteral("Error: \"%1\" file does not exist")
                                              .arg(scratch.file(QStringLiteral("missing.html")))});
}

TEST_F(ProgramLauncherTest, ABatchAnswersItsExitCodeAndAFailedStartWarns)
{
    // The arguments come as one string in shell quoting. For the run to exit 255, sh must receive
    // -c and exit 255 as separate words.
    EXPECT_EQ(launcher.runBatch(QStringLiteral("/bin/sh"), QStringLiteral("-c 'exit 255'"), true), 255);
    EXPECT_EQ(launcher.runBatch(QStringLiteral("/bin/sh"), QStringLiteral("-c 'exit 0'"), false), 0);
    // Neither successful run writes anything to the output.
    EXPECT_TRUE(output.lines().isEmpty());
    // A program that cannot start answers -1 and writes one warning. The reason text after the
    // colon is not checked.
    EXPECT_EQ(launcher.runBatch(QStringLiteral("/nonexistent/tool"), QString(), true), -1);
    ASSERT_EQ(output.lines().size(), 1);
    EXPECT_TRUE(output.lines()[0].startsWith(QStringLiteral("Warning: could not start \"/nonexistent/tool\": ")));
}

TEST_F(ProgramLauncherTest, TheCommandWindowGetsTheCommandAsOneWordOrSaysNoTerminalIsThere)
{
    const QString terminal = writeRecorder(scratch, QStringLiteral("x-terminal-emulator"));
    {
        // Puts the recorder's folder first on PATH for this block only, so the launcher finds it
        // under the x-terminal-emulator name.
        ScopedPath path(QFileInfo(terminal).absolutePath() + u':' + qEnvironmentVariable("PATH"));
        EXPECT_TRUE(launcher.openCommandWindow(QStringLiteral("javac 'My File.java'")));
    }
    const QStringList record = waitForRecord(scratch, QStringLiteral("x-terminal-emulator")).split(u'\n');
    EXPECT_EQ(record.mid(1, 4), (QStringList{QStringLiteral("[-e]"), QStringLiteral("[/bin/sh]"), QStringLiteral("[-c]"),
                                              QStringLiteral("[javac 'My File.java'; exec \"${SHELL:-/bin/sh}\"]")}));

    // With PATH naming only a folder that does not exist, neither terminal program can be found.
    ScopedPath empty(scratch.path() + QStringLiteral("/nothing"));
    EXPECT_FALSE(launcher.openCommandWindow(QStringLiteral("make")));
    // Output was not cleared, so this single line also shows that the successful opening above
    // wrote nothing.
    EXPECT_EQ(output.lines(), QStringList{QStringLiteral("Error: no terminal window can be opened for \"make\": neither "
                                                         "x-terminal-emulator nor xterm is installed")});
}

} // namespace
