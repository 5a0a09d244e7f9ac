// Host's editors over the real document manager and editor windows.
#include "NoFileDialogs.h"
#include "ScriptMain.h"
#include "app/DocumentTypeRegistry.h"
#include "app/MapFileService.h"
#include "objects/Collections.h"
#include "objects/Editor.h"
#include "objects/Host.h"
#include "objects/ValueMap.h"
#include "platform/ScriptedPrompt.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/DocumentManager.h"
#include "shell/FileChooser.h"
#include "shell/FileCommands.h"
#include "shell/MainFrame.h"
#include "shell/ShellHostDialogs.h"
#include "shell/ShellHostServices.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// Posted deletions are sent first, so windows already closed with deleteLater are not counted.
int liveEditorWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        count += qobject_cast<EditorWindow *>(widget) != nullptr;
    return count;
}

class ShellHostServicesTest : public ::testing::Test
{
protected:
    // Wires the script host to the real file commands, map files and dialogs, with the frame
    // shown. Editors opened by scripts are then real windows in its MDI area.
    ShellHostServicesTest()
    {
        types.registerStandardTypes(nullptr);
        frame.show();
        // Collection classes need the map files' object records, so they are registered before any
        // script is created.
        registerCollectionClasses(environment.classes(), mapFiles.objectRecords());
        CXHost::registerClasses(environment);
        environment.setHostFactory([this](CXScript &owner) {
            return std::make_shared<CXHost>(owner, HostContext{environment, globals, &mapFiles, nullptr, &services,
                                                               &dialogs});
        });
    }

    QString run(const QByteArray &body)
    {
        // Each script carries a data block named sample.java, and main receives the scratch folder
        // as `dir`.
        const QString path = scratch.write("Tools/t.script", "!!data sample.java\nclass Sample {\n}\n!!/data\n"
                                                             "!!script\nfunction main(dir) {\n" + body + "\n}\n!!/script\n");
        const ScriptValue argument[] = {ScriptValue(scratch.path())};
        return callScriptMain(environment, path, argument, [this] { return output.joined(); });
    }

    ScratchDir scratch;
    RecordingOutput output;
    ScriptedPrompt prompt{{}, nullptr};
    NoFileDialogs chooser;
    CMainFrame frame;
    DocumentTypeRegistry types{scratch.file("Tools"), output};
    QString rememberedDirectory;
    // The document manager opens editors in the frame's MDI area, and FileCommands and the
    // services below go through it.
    DocumentManager documents{types, frame.mdiArea(), EditorSetup{FileServices{output, prompt}, FileOptions{}},
                              rememberedDirectory};
    FileCommands files{documents, chooser};
    MapFileService mapFiles{scratch.file("Data"), output};
    ShellHostDialogs dialogs{[] { return nullptr; }, &prompt};
    ShellHostServices services{files, mapFiles, scratch.file("Data"), dialogs, {}};
    std::shared_ptr<ValueMap> globals = std::make_shared<ValueMap>();
    ScriptEnvironment environment{output, prompt, scratch.file("Tools")};
};

// getData is called three times. Each time it gives a hidden editor holding the block's text.
TEST_F(ShellHostServicesTest, DataBlocksOpenInHiddenEditorsThatGoWithTheirLastHolder)
{
    const int before = liveEditorWindows();
    EXPECT_EQ(run("var texts = [];"
                  "for (var i = 0; i < 3; ++i) { var e = getData('sample.java'); texts.push(e.copy(0) + e.visible); }"
                  "return texts.join('|');"),
              "class Sample {false|class Sample {false|class Sample {false");
    // Once the script is gone, no editor window is left and none is listed.
    EXPECT_EQ(liveEditorWindows(), before);
    EXPECT_TRUE(files.editorWindows().isEmpty());
}

TEST_F(ShellHostServicesTest, EditorsOpenByPathExtensionOrNothing)
{
    // newEditor on a path that does not exist creates the file, folders included. Passing true
    // shows the editor, and it becomes the active one.
    EXPECT_EQ(run("var made = newEditor(dir + '/made/A.java', true);"
                  "return [made.name, made.visible, getEditor(0).name, getActiveEditor().name].join('|');"),
              "A.java|true|A.java|A.java");
    EXPECT_TRUE(QFileInfo(scratch.file("made/A.java")).isFile());
    // An unknown extension (.pxv) gives undefined and creates no file, and a .txt ending after it
    // is accepted. openEditor gives undefined for a missing file or a folder, and a bare extension
    // makes an editor with an empty path.
    EXPECT_EQ(run("return [newEditor(dir + '/p.pxv') === undefined, newEditor(dir + '/p.pxv.txt').name,"
                  " openEditor(dir + '/none.txt') === undefined, openEditor(dir) === undefined,"
                  " newEditor('.java', true).path === ''].join('|');"),
              "true|p.pxv.txt|true|true|true");
    EXPECT_FALSE(QFileInfo::exists(scratch.file("p.pxv")));
    // Editors opened by the earlier run are still open here. The test expects a shown editor at
    // index 1 and none at index 2.
    EXPECT_EQ(run("return getEditor(1).visible + ' ' + (getEditor(2) === undefined);"), "true true");
}

// Editor.save writes the document as the Save command does, unless its file is read-only.
TEST_F(ShellHostServicesTest, EditorSaveWritesTheDocumentUnlessItsFileIsReadOnly)
{
    // Each case opens a file containing "on disk" and edits it in memory. It then saves through
    // the script: a writable file gets the new text, while a read-only one keeps its bytes and
    // stays modified.
    const struct
    {
        const char *name;
        bool readOnly;
        QByteArray expectedOnDisk;
        const char *modifiedAfter;
    } cases[] = {
        {"writable", false, "edited\n", "false"},
        {"read-only", true, "on disk\n", "true"},
    };
    for (const auto &c : cases) {
        const QString path = scratch.write(QStringLiteral("%1.txt").arg(QLatin1String(c.name)), "on disk\n");
        EditorWindow *window = files.openFile(path);
        ASSERT_TRUE(window) << c.name;
        // The editor's text changes and it is marked modified, so save has something to write.
        window->document().lines().assign("edited");
        window->document().setModified(true);
        // The read-only flag is set on the document, not on the file on disk.
        window->document().setReadOnly(c.readOnly);
        EXPECT_EQ(run("var editor = getActiveEditor(); editor.save(); return String(editor.isModified());"),
                  QLatin1String(c.modifiedAfter))
            << c.name;
        EXPECT_EQ(readBytes(path), c.expectedOnDisk) << c.name;
    }
}

} // namespace
} // namespace tovan::test
