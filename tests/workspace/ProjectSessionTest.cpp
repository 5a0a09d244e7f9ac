/*
 * Drives a ProjectSession through new, open, save and close, with a recording output and hooks
 * that log each project event, hand out and take back open editors, and answer whether a file
 * changed on disk may be overwritten. The tests show that a new project is written at once and
 * never replaces a file, and that an unreadable file leaves the open project alone. They also show
 * that a read-only project refuses changes and is not written, that opening restores editors and
 * reports missing folders and files, and that a file changed outside is not overwritten unless the
 * hook allows it.
 */
#include "app/MapFile.h"
#include "support/TestSupport.h"
#include "workspace/ProjectSession.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

namespace tovan {
namespace {

using test::RecordingOutput;
using test::ScratchDir;

class RecordingHooks final : public ProjectHooks
{
public:
    void runEvent(ProjectEvent event) override
    {
        // Indexed by the event's integer value, so the names must stay in the order of
        // ProjectEvent.
        static const char *names[] = {"new", "save", "close", "readOnly"};
        events << names[int(event)];
    }
    // Answers the editors the test has set and reports them as maximized.
    std::vector<OpenEditorEntry> openEditors(bool &maximized) override
    {
        maximized = true;
        return editors;
    }
    void restoreEditors(const std::vector<OpenEditorEntry> &restored, bool) override { this->restored = restored; }
    bool allowOverwriteChangedFile(const QString &) override
    {
        ++overwriteQuestions;
        return overwrite;
    }

    QStringList events;
    std::vector<OpenEditorEntry> editors;
    std::vector<OpenEditorEntry> restored;
    int overwriteQuestions = 0;
    bool overwrite = false;
};

class ProjectSessionTest : public ::testing::Test
{
protected:
    ProjectSessionTest() { projectfile::registerPackageClass(registry); }

    ObjectRecordRegistry registry;
    RecordingOutput output;
    RecordingHooks hooks;
    // The session is declared after the registry, output and hooks it is built from, so those
    // members exist before it.
    ProjectSession session{registry, output, hooks};
    ScratchDir dir;
};

TEST_F(ProjectSessionTest, NewWritesAValidEmptyProjectAtOnceAndNeverReplacesOne)
{
    const QString path = dir.path() + "/deep/er/p.pxv";
    // The folders deep/er do not exist yet: the session makes them and writes an empty project at
    // once, with its paths relative to that folder.
    ASSERT_TRUE(session.newProject(path));
    EXPECT_EQ(hooks.events, QStringList{"new"});
    ASSERT_TRUE(session.current());
    EXPECT_EQ(session.current()->title(), "p");
    // Even freshly made, the project counts as modified.
    EXPECT_TRUE(session.current()->isModified());
    const QByteArray written = test::readBytes(path);
    EXPECT_EQ(written, projectfile::write(ProjectContent(), dir.path() + "/deep/er", registry));

    session.current()->addPackage(CXPackage::create("Java", dir.path() + "/src", "", "", ".java.class"));
    // Closing a modified project saves it first, so the events are new, save, close, and the file
    // now holds the package.
    ASSERT_TRUE(session.close());
    EXPECT_EQ(hooks.events, (QStringList{"new", "save", "close"}));
    const QByteArray saved = test::readBytes(path);
    EXPECT_NE(saved, written);

    output.clear();
    // With no project open, a new project at an existing path fails with an error and the file
    // keeps its bytes.
    EXPECT_FALSE(session.newProject(path));
    EXPECT_TRUE(output.joined().startsWith("Error: Project file \"" + path + "\"")) << output.joined().toStdString();
    EXPECT_EQ(test::readBytes(path), saved);
    EXPECT_FALSE(session.current());
}

TEST_F(ProjectSessionTest, ADamagedFileLeavesTheOpenProjectAndTheFileAlone)
{
    const QString good = dir.path() + "/good.pxv";
    ASSERT_TRUE(session.newProject(good));
    // The four bad paths are a damaged file, a folder, a file of a future version and a file that
    // does not exist. Each error message names the path and a byte offset.
    const QString damaged = dir.write("bad.pxv", QByteArray::fromHex("0600000005000000"));
    const QString folder = dir.path() + "/folder.pxv";
    QDir().mkpath(folder);
    const QString future = dir.write("future.pxv", QByteArray::fromHex("09000000"));
    for (const QString &path : {damaged, folder, future, dir.path() + "/missing.pxv"}) {
        output.clear();
        EXPECT_FALSE(session.openProject(path)) << path.toStdString();
        const QString message = output.joined();
        EXPECT_TRUE(message.startsWith("Error: Project file \"" + path + "\"")) << message.toStdString();
        EXPECT_TRUE(message.contains("byte offset")) << message.toStdString();
        ASSERT_TRUE(session.current());
        EXPECT_EQ(session.current()->path(), good);
    }
    EXPECT_EQ(test::readBytes(damaged), QByteArray::fromHex("0600000005000000"));
    // Failed opens run no event and leave the damaged file as it was.
    EXPECT_EQ(hooks.events, QStringList{"new"});
}

TEST_F(ProjectSessionTest, AReadOnlyProjectRefusesChangesRunsItsScriptAndIsNotWritten)
{
    const QString path = dir.path() + "/ro.pxv";
    ASSERT_TRUE(session.newProject(path));
    auto package = CXPackage::create("Java", dir.path() + "/src", "", "", ".java.class");
    ASSERT_TRUE(session.current()->addPackage(package));
    ASSERT_TRUE(session.save());
    const QByteArray before = test::readBytes(path);
    // Read permission alone stops an ordinary user. isReadOnly is checked before chattr, so the
    // attribute is set only when permissions did not suffice, and the guard takes it off again.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The superuser, whom permissions do not stop, is stopped by the immutable attribute.
    const bool immutable = !session.current()->isReadOnly()
        && QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    const auto writable = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    });
    // With neither protection in force, nothing can be checked and the test is skipped.
    if (!session.current()->isReadOnly())
        GTEST_SKIP() << "this user may write any file";
    hooks.events.clear();
    CWorkspaceDoc &project = *session.current();
    EXPECT_FALSE(project.addPackage(CXPackage::create("HTML", dir.path(), "", "", ".html.html")));
    EXPECT_FALSE(project.removePackage(package));
    EXPECT_FALSE(project.setProperty("p", ScriptValue(1)));
    EXPECT_FALSE(package->includeFile(dir.path() + "/x/A.java"));
    EXPECT_FALSE(package->setProperty("q", ScriptValue(2)));
    // Each of the five refused changes, whether on the project or on its package, runs the
    // readOnly event once.
    EXPECT_EQ(hooks.events, QStringList(5, "readOnly"));
    // Saving fails and closing succeeds without a save event, which leaves the file's bytes as
    // before.
    EXPECT_FALSE(session.save());
    EXPECT_TRUE(session.close());
    EXPECT_EQ(hooks.events.last(), "close");
    EXPECT_FALSE(hooks.events.contains("save"));
    EXPECT_EQ(test::readBytes(path), before);
}

TEST_F(ProjectSessionTest, OpenRestoresEditorsReportsMissingFoldersAndKeepsTheirLists)
{
    const QString path = dir.path() + "/p.pxv";
    const QString opened = dir.write("src/A.java", "class A {}");
    ASSERT_TRUE(session.newProject(path));
    auto present = CXPackage::create("Java", dir.path() + "/src", "", "present", ".java.class");
    // Gone.java is excluded while it exists and removed after the close, while the absent
    // package's folder never exists.
    present->excludeFile(dir.path() + "/src/Gone.java");
    auto absent = CXPackage::create("Java", dir.path() + "/absent", "", "absent", ".java.class");
    absent->excludeFile(dir.path() + "/absent/Kept.java");
    session.current()->addPackage(present);
    session.current()->addPackage(absent);
    // Handed to the session when it saves on close, and expected back through restoreEditors on
    // open.
    hooks.editors = {{opened, EditorStateRecord{.firstRow = 3}}};
    const QString gone = dir.write("src/Gone.java", "class Gone {}");
    ASSERT_TRUE(session.close());
    QFile::remove(gone);

    output.clear();
    ASSERT_TRUE(session.openProject(path));
    ASSERT_EQ(hooks.restored.size(), 1u);
    EXPECT_EQ(hooks.restored[0].path, opened);
    EXPECT_EQ(hooks.restored[0].state.firstRow, 3);
    const QString messages = output.joined();
    EXPECT_TRUE(messages.contains("Warning: Source path \"" + dir.path() + "/absent\" not found for package \"absent\""))
        << messages.toStdString();
    EXPECT_TRUE(messages.contains("Item \"" + dir.path() + "/src/Gone.java\" not found for package \"present\""))
        << messages.toStdString();
    const auto &packages = session.current()->packages();
    ASSERT_EQ(packages.size(), 2u);
    // The missing excluded file is dropped from the present package's list, while the absent
    // package keeps its list because its source folder is missing.
    EXPECT_TRUE(packages[0]->fields().firstList.isEmpty());
    EXPECT_EQ(packages[1]->fields().firstList.paths(), QStringList{dir.path() + "/absent/Kept.java"});
    // Saved again while the folder is still missing, its list stays.
    ASSERT_TRUE(session.close());
    ASSERT_TRUE(session.openProject(path));
    EXPECT_EQ(session.current()->packages()[1]->fields().firstList.size(), 1);
}

TEST_F(ProjectSessionTest, AFileChangedByAnotherProgramIsNotOverwrittenWithoutAsking)
{
    const QString path = dir.path() + "/p.pxv";
    ASSERT_TRUE(session.newProject(path));
    // The pause lets the outside write land at a later file time.
    QThread::msleep(20);
    // These are the bytes the session writes for its empty project, used to check the final
    // overwrite.
    const QByteArray theirs = projectfile::write(ProjectContent(), dir.path(), registry) + "";
    {
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Append));
        other.write(QByteArray(4, '\0')); // still readable: trailing bytes are no damage
    }
    const QByteArray changed = test::readBytes(path);
    // The session sees the file changed, asks once, is refused, and leaves the other program's
    // bytes in place.
    EXPECT_FALSE(session.save());
    EXPECT_EQ(hooks.overwriteQuestions, 1);
    EXPECT_EQ(test::readBytes(path), changed);
    hooks.overwrite = true;
    // Once allowed, the save replaces the file with the session's own empty project.
    EXPECT_TRUE(session.save());
    EXPECT_EQ(test::readBytes(path), theirs);
}

} // namespace
} // namespace tovan
