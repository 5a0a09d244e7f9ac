// The program as a package installs it: `cmake --install` into a staging root (DESTDIR), the shipped tree made
// read-only, and the installed program started as it stands, with private per-user folders.
#include "TovanProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::readBytes;
using tovan::test::ScratchDir;
using tovan::test::TovanProcess;

namespace {

QString sourcePath(const QString &relative)
{
    return qEnvironmentVariable("TOVAN_SOURCE_DIR") + u'/' + relative;
}

// The build folder holds bin/ with the built program.
QString buildFolder()
{
    return QFileInfo(qEnvironmentVariable("TOVAN_BIN_DIR")).path();
}

struct Finished
{
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// Runs a program to its end, in the environment given (the test's own by default).
Finished run(const QString &program, const QStringList &arguments,
             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return finished;
    finished.exitCode = process.exitCode();
    finished.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    finished.standardError = QString::fromUtf8(process.readAllStandardError());
    return finished;
}

// Every file and folder below `root`, relative to it and sorted.
QStringList treeListing(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// `make install` with DESTDIR into a scratch folder, prefix /usr; the shipped tree is then made read-only.
class Installed
{
public:
    Installed()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DESTDIR", m_stage.path());
        const Finished install = run("cmake", {"--install", buildFolder(), "--prefix", "/usr"}, environment);
        EXPECT_EQ(install.exitCode, 0) << install.standardError.toStdString();
        setTreeWritable(false);
    }
    ~Installed() { setTreeWritable(true); }

    QString program() const { return m_stage.file("usr/bin/tovan"); }
    QString tree(const QString &relative = {}) const
    {
        return m_stage.file("usr/share/tovan") + (relative.isEmpty() ? QString() : u'/' + relative);
    }
    void setTreeWritable(bool writable) const
    {
        EXPECT_EQ(run("chmod", {"-R", writable ? "u+w" : "a-w", tree()}).exitCode, 0);
    }

private:
    ScratchDir m_stage;
};

void exitNormally(TovanProcess &tovan)
{
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

} // namespace

// The installed program finds its tree beside bin/, runs a shipped tool, then the user's own copy of it in its
// place; the shipped tree, the shipped file included, stays exactly as installed.
TEST(Install, InstalledProgramRunsShippedToolsAndTheUsersCopiesInstead)
{
    Installed installed;
    const QStringList treeBefore = treeListing(installed.tree());
    ASSERT_TRUE(treeBefore.contains("Tools/Java/Javap.script"));
    TovanProcess shippedRun;
    shippedRun.useInstalledProgram(installed.program());
    shippedRun.start({"-exec", "Java/Javap.script"});
    ASSERT_TRUE(shippedRun.waitUntilReady()) << shippedRun.standardError().toStdString();
    EXPECT_TRUE(shippedRun.standardOutput().contains("Error: no editor is active: open a .java file first"))
        << shippedRun.standardOutput().toStdString();
    const QString userFolder = shippedRun.scratchPath("data/tovan");
    EXPECT_TRUE(shippedRun.standardOutput().contains("Notice: made your own folders in \"" + userFolder + "\""));
    exitNormally(shippedRun);
    EXPECT_TRUE(QFileInfo(userFolder + "/Data").isDir());

    // Another user, with a copy of their own that writes something else.
    TovanProcess personalRun;
    personalRun.useInstalledProgram(installed.program());
    const QString copy = personalRun.scratchPath("data/tovan/Tools/Java/Javap.script");
    ASSERT_TRUE(QFileInfo(copy).dir().mkpath("."));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("!!script\nfunction DoCommand() { Alert('the personal Javap ran'); }\n!!/script\n");
    file.close();
    personalRun.start({"-exec", "Java/Javap.script"});
    ASSERT_TRUE(personalRun.waitUntilReady()) << personalRun.standardError().toStdString();
    EXPECT_EQ(personalRun.prompts(), QStringList{"the personal Javap ran"});
    EXPECT_FALSE(personalRun.standardOutput().contains("Error: no editor is active"));
    exitNormally(personalRun);

    EXPECT_EQ(readBytes(installed.tree("Tools/Java/Javap.script")), readBytes(sourcePath("dist/Tools/Java/Javap.script")));
    EXPECT_EQ(treeListing(installed.tree()), treeBefore);
}

// A damaged installation without its Tools folder starts, says which folder it expected and keeps the user's own.
TEST(Install, DamagedTreeStartsWithAMessageNamingTheToolsFolder)
{
    Installed installed;
    installed.setTreeWritable(true);
    ASSERT_TRUE(QDir(installed.tree("Tools")).removeRecursively());
    installed.setTreeWritable(false);
    TovanProcess tovan;
    tovan.useInstalledProgram(installed.program());
    const QString mine = tovan.scratchPath("data/tovan/Tools/Mine.script");
    tovan.writeProfile("");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mine).path()));
    QFile(mine).open(QIODevice::WriteOnly);

    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    EXPECT_EQ(tovan.prompts(), QStringList{"The Tools Path, \"" + installed.tree("Tools")
                                           + "\", is not a valid path - only your own scripts in \""
                                           + tovan.scratchPath("data/tovan/Tools") + "\" are available"});
    exitNormally(tovan);
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_FALSE(QFileInfo::exists(installed.tree("Tools")));
}

// `make deb`'s package: unpacked into a throw-away root it holds the program, the tree and what the desktop needs;
// its desktop entry passes the desktop's own validator and its control file names the Qt runtime.
TEST(Install, DebianPackageHoldsTheProgramTheTreeAndAValidDesktopEntry)
{
    ScratchDir scratch;
    const Finished built = run("bash", {sourcePath("scripts/deb.sh"), buildFolder(), scratch.file("out"), "--no-lintian"});
    ASSERT_EQ(built.exitCode, 0) << built.standardError.toStdString();
    const QString package = built.standardOutput.trimmed();
    ASSERT_TRUE(QFileInfo(package).isFile()) << package.toStdString();

    const QString root = scratch.file("root");
    ASSERT_EQ(run("dpkg", {"-x", package, root}).exitCode, 0);
    const QStringList files = treeListing(root);
    for (const char *expected :
         {"usr/bin/tovan", "usr/share/tovan/Ide/master.ini", "usr/share/tovan/Tools/Java/Compile.script",
          "usr/share/tovan/Tools/EventHandlers/Startup", "usr/share/applications/tovan.desktop",
          "usr/share/icons/hicolor/scalable/apps/tovan.svg", "usr/share/icons/hicolor/48x48/apps/tovan.png",
          "usr/share/mime/packages/tovan.xml", "usr/share/man/man1/tovan.1.gz", "usr/share/doc/tovan/copyright"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_TRUE(files.filter(".keep").isEmpty()) << files.filter(".keep").join(' ').toStdString();
    EXPECT_EQ(QImage(root + "/usr/share/icons/hicolor/48x48/apps/tovan.png").size(), QSize(48, 48));

    const QString desktopEntry = root + "/usr/share/applications/tovan.desktop";
    const Finished validated = run("desktop-file-validate", {desktopEntry});
    EXPECT_EQ(validated.exitCode, 0);
    EXPECT_EQ(validated.standardOutput + validated.standardError, QString());
    const QString entry = QString::fromUtf8(readBytes(desktopEntry));
    EXPECT_TRUE(entry.contains("\nExec=tovan %F\n"));
    for (const char *type : {"text/x-java;", "text/html;", "text/javascript;", "text/x-tovan-script;",
                             "application/x-tovan-project;"})
        EXPECT_TRUE(entry.contains(QString::fromLatin1(type))) << type;

    const QString depends = run("dpkg-deb", {"--field", package, "Depends"}).standardOutput;
    EXPECT_TRUE(depends.contains("libqt6widgets6")) << depends.toStdString();
    EXPECT_TRUE(depends.contains("qt6-qpa-plugins")) << depends.toStdString();
    EXPECT_TRUE(run("dpkg-deb", {"--field", package, "Recommends"}).standardOutput.contains("openjdk-17-jdk-headless"));
}

// The manual page renders without a formatter warning and covers the command line, environment and files.
TEST(Install, ManualPageRenders)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MANWIDTH", "80");
    const Finished man = run("man", {"--warnings", "-l", sourcePath("packaging/tovan.1")}, environment);
    ASSERT_EQ(man.exitCode, 0) << man.standardError.toStdString();
    EXPECT_EQ(man.standardError, QString());
    for (const char *text : {"tovan -exec script [-param=text]", "-row=line", "-col=column", "-noactivate", "TOVAN_ROOT",
                             "XDG_DATA_HOME", "~/.local/share/tovan/Tools/", "/usr/share/tovan/"})
        EXPECT_TRUE(man.standardOutput.contains(QString::fromLatin1(text))) << text;
}
