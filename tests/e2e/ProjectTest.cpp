/*
 * Drives the IDE from scripts to test projects end to end. Each script is a raw string whose %1
 * becomes a scratch work folder; it is written below the root and started with -exec. One test
 * builds, saves, closes, reopens, write-protects and damages a project, with event handler scripts
 * logging saves and closes into a global; the script joins its results into one alert that is
 * split and compared piece by piece. The other builds a Java package three times with the real
 * javac and checks the order of the build messages in standard output.
 */
#include "TovanProcess.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using tovan::test::TovanProcess;
using tovan::test::waitUntil;

namespace {

// Creates, fills, saves, closes and reopens a project, then works on it read-only and tries a damaged file. The
// results come back in one message box, " # " between them.
const char projectScript[] = R"(!!param work = %1
!!script
function attempt(f) {
    try { return String(f()); } catch (e) { return 'error: ' + e.description; }
}
function run(command) { return newTool().run(command); }
function fields(pkg) {
    return [pkg.name, pkg.packageType, pkg.sourcePath, pkg.destinationPath, pkg.destinationNotSource,
            pkg.includeInBuild, pkg.includeSubdirectories, pkg.autoInclude, pkg.getJavaSourceClassPath(),
            pkg.getSourceFileType(), pkg.getDestinationFileType(), pkg.getProperty('k'),
            pkg.getFileList(false).count, pkg.getFileList(true).count].join('|');
}
function describe(p) {
    var packages = p.getPackageList();
    var r = [p.name, p.readOnly, packages.count];
    for (var i = 0; i < packages.count; ++i) r.push(fields(packages.item(i)));
    r.push(p.getProperty('s'), p.getProperty('n') + 1, p.getProperty('b') === true, p.getProperty('d'),
           p.getProperty('missing', 'dflt'), p.getProperty('').count);
    return r.join(';');
}
function DoCommand() {
    var dir = getParameter('work');
    var r = [];
    var p = newProject(dir + '/proj/first');
    r.push('new ' + (p ? describe(p) : 'none') + ';' + getGlobal('events', ''));
    var web = newPackage('HTML', dir + '/web', '', 'site', '.html.html');
    r.push('add ' + [p.addPackage(web), p.addPackage(web), p.getPackageList().count].join('|'));
    var java = p.getPackageList().item(0);
    r.push('props ' + [p.setProperty('s', 'text'), p.setProperty('n', 41), p.setProperty('b', true),
                       p.setProperty('d', 2.5), p.setProperty('arr', [1, 2]), p.setProperty('', 1),
                       java.setProperty('k', 'v')].join('|'));
    r.push('files ' + [java.excludeFile(dir + '/src/com/acme/Left.java'), java.includeFile(newFile(dir + '/lib/X.java')),
                       java.includeFile(42), p.getPackage(dir + '/src/com/acme/A.java').name,
                       p.getPackage(dir + '/src2/A.java') === undefined].join('|'));
    saveProject();
    run("cp '" + dir + "/proj/first.pxv' '" + dir + "/first-save.pxv'");
    Application.sendCommand(undefined, 40069);
    r.push('closed ' + (getCurrentProject() === undefined) + ';' + getGlobal('events', ''));
    p = openProject(dir + '/proj/first.pxv');
    r.push('reopened ' + describe(p));
    saveProject();
    // For the superuser, whom permissions do not stop, the immutable attribute too.
    run("chmod a-w '" + dir + "/proj/first.pxv'; [ -w '" + dir + "/proj/first.pxv' ] && chattr +i '" + dir
        + "/proj/first.pxv'");
    r.push('readonly ' + [p.readOnly, p.setProperty('s', 'changed'), p.addPackage(newPackage('Custom', dir + '/c')),
                          p.getPackageList().item(0).includeFile(dir + '/lib/Y.java'), p.getProperty('s')].join('|'));
    r.push('damaged ' + [openProject(dir + '/bad.pxv') === undefined, getCurrentProject().name].join('|'));
    alert(r.join(' # ').replace(/\n/g, '\\n'));
}
!!/script
)";

// An OnNotify handler that appends its %1 name and a comma to the 'events' global, so the project
// script can read the order in which handlers fired, for example "save,save,save,close," once the
// project is closed.
const char recordEvent[] = "!!script\nfunction OnNotify() { setGlobal('events', getGlobal('events', '') + '%1,'); }\n"
                           "!!/script\n";

TEST(ProjectEndToEnd, CreateFillSaveCloseReopenReadOnlyAndDamaged)
{
    TovanProcess tovan;
    const QString dir = tovan.scratchPath("work");
    // Only the paths matter here: they decide which files the Java package finds, excludes and
    // includes, so every file gets the same Java text.
    for (const char *file : {"src/com/acme/A.java", "src/com/acme/Left.java", "lib/X.java", "web/index.html"}) {
        const QString path = dir + '/' + QLatin1StringView(file);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("package com.acme;\nclass A {}\n");
    }
    {
        QFile bad(dir + "/bad.pxv");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // A short byte sequence the project reader must reject as damaged (checked by the "damaged
        // at byte offset" message) while the current project stays open, as the "damaged
        // true|first" result shows.
        bad.write(QByteArray::fromHex("060000000300000000"));
    }
    // arg(dir) fills the !!param line, so getParameter('work') in the script returns this scratch
    // folder.
    tovan.writeBelowRoot("Tools/project.script", QString::fromUtf8(projectScript).arg(dir).toUtf8());
    tovan.writeBelowRoot("Tools/EventHandlers/Project/onSaveProject.script", QString(recordEvent).arg("save").toUtf8());
    tovan.writeBelowRoot("Tools/EventHandlers/Project/onCloseProject.script",
                         QString(recordEvent).arg("close").toUtf8());
    // The shipped onNewProject asks for the first package.
    tovan.setPromptAnswers({"=Java;" + dir + "/src/com/acme;;com.acme"});
    tovan.start({QStringLiteral("-exec"), QStringLiteral("project.script")});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    // The script's single alert arrives as a prompt beginning with "new ", and it is the last
    // prompt the script raises, which is why the results are read from prompts().last().
    ASSERT_TRUE(waitUntil([&] {
        const QStringList prompts = tovan.prompts();
        return std::any_of(prompts.cbegin(), prompts.cend(),
                           [](const QString &text) { return text.startsWith(QStringLiteral("new ")); });
    })) << tovan.standardOutput().toStdString();

    const QString src = dir + "/src/com/acme";
    // The first eleven package fields; the trailing '|' leads into property 'k', which is empty in
    // a new project and "v" after reopening, followed by the two file-list counts.
    const QString javaFields = "com.acme|Java|" + src + "|" + dir + "/src|false|true|true|true|" + dir + "/src|.java|.class|";
    // The separator matches the script's join(' # '). value(index) yields an empty string for a
    // missing piece, so a short result list fails at that index instead of reading out of range.
    const QStringList results = tovan.prompts().last().split(QStringLiteral(" # "));
    const QStringList expected = {
        "new first;false;1;" + javaFields + "|2|0;;NaN;false;;dflt;0;save,",
        "add true|true|2",
        "props true|true|true|true|false|false|true",
        "files true|true|false|com.acme|true",
        "closed true;save,save,save,close,",
        "reopened first;false;2;" + javaFields + "v|2|1;site|HTML|" + dir + "/web|" + dir
            + "/web|false|true|true|true|" + dir + "/web|.html|.html||1|0;text;42;true;2.5;dflt;4",
        "readonly true|false|false|false|text",
        "damaged true|first",
    };
    for (int index = 0; index < expected.size(); ++index)
        EXPECT_EQ(results.value(index), expected[index]) << index;
    const QString out = tovan.standardOutput();
    EXPECT_TRUE(out.contains("Error: Expecting either a valid file or valid path in call to Package.includeFile()"));
    EXPECT_TRUE(out.contains("Warning: Project.setProperty() cannot keep the value of \"arr\"")) << out.toStdString();
    // One refusal for each of setProperty, addPackage and includeFile on the read-only project,
    // matching the three false values in the "readonly" result.
    EXPECT_EQ(out.count("is read-only; the change was not made"), 3) << out.toStdString();
    EXPECT_TRUE(out.contains("Error: Project file \"" + dir + "/bad.pxv\" is damaged at byte offset"))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Script Error"))) << out.toStdString();

    // The second save of the reopened project wrote the same bytes as the first, and read-only left it alone.
    const QByteArray first = tovan::test::readBytes(dir + "/first-save.pxv");
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(tovan::test::readBytes(dir + "/proj/first.pxv"), first);
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    // Even exit, which may save, leaves the write-protected file untouched.
    EXPECT_EQ(tovan::test::readBytes(dir + "/proj/first.pxv"), first);
    // Undoes the protection the script applied, whether chmod alone or the immutable attribute as
    // well, so the scratch folder can be removed.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), dir + "/proj/first.pxv"});
    QFile::setPermissions(dir + "/proj/first.pxv", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Builds a project's Java package with the real javac three times: everything, nothing, then the one file touched.
const char buildScript[] = R"(!!param work = %1
!!script
function DoCommand() {
    var dir = getParameter('work');
    var p = newProject(dir + '/build/b');
    p.addPackage(newPackage('Java', dir + '/src', dir + '/classes', 'src', '.java.class'));
    run('Java/Build Project');
    run('Java/Build Project');
    newTool().run("touch -d 'now + 5 seconds' '" + dir + "/src/com/acme/B.java'");
    run('Java/Build Project');
    alert('built');
}
!!/script
)";

TEST(ProjectEndToEnd, BuildProjectCompilesOnlyWhatIsOutOfDate)
{
    TovanProcess tovan;
    const QString dir = tovan.scratchPath("work");
    // A refers to B, so javac must resolve B when compiling A; this is the dependency the third
    // build exercises.
    const struct {
        const char *path, *text;
    } sources[] = {{"src/com/acme/A.java", "package com.acme;\npublic class A { B b; }\n"},
                   {"src/com/acme/B.java", "package com.acme;\npublic class B {}\n"}};
    for (const auto &source : sources) {
        const QString path = dir + '/' + QLatin1StringView(source.path);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(source.text);
    }
    tovan.writeBelowRoot("Tools/build.script", QString::fromUtf8(buildScript).arg(dir).toUtf8());
    tovan.setPromptAnswers({"cancel"}); // no package from the new project's dialog
    tovan.start({QStringLiteral("-exec"), QStringLiteral("build.script")});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    // The script raises the 'built' alert only after its third build, so all build output is in by
    // then.
    ASSERT_TRUE(waitUntil([&] { return tovan.prompts().contains(QStringLiteral("built")); }))
        << tovan.standardOutput().toStdString();
    const QString out = tovan.standardOutput();
    // Each search starts at the previous hit, which enforces the order all, nothing, one; a
    // message found only earlier gives -1 and fails the comparison below it.
    const qsizetype all = out.indexOf("Building 2 file(s) of package src");
    const qsizetype nothing = out.indexOf("Nothing to build", all);
    // Only B.java is rebuilt: the script touched it five seconds into the future, so it is newer
    // than B.class even when the builds fall within the same second, while A.java is not rebuilt
    // although it uses B.
    const qsizetype one = out.indexOf("Building 1 file(s) of package src", nothing);
    EXPECT_GE(all, 0) << out.toStdString();
    EXPECT_GT(nothing, all) << out.toStdString();
    EXPECT_GT(one, nothing) << out.toStdString();
    // Classes land under the package's destination folder, following the com/acme package path.
    EXPECT_TRUE(QFileInfo::exists(dir + "/classes/com/acme/A.class"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/classes/com/acme/B.class"));
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
}

} // namespace
