#include "TovanProcess.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"

#include <QDir>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::readBytes;
using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;
using tovan::test::waitUntil;

namespace {

// Event scripts in the sandbox's Tools tree that tell, through a message box, what they were called with.
void writeRecordingScripts(const TovanProcess &tovan)
{
    const auto write = [&](const char *relative, const char *body) {
        tovan.writeBelowRoot(QStringLiteral("Tools/EventHandlers/") + QLatin1StringView(relative),
                             QByteArray("!!script\n") + body + "\n!!/script\n");
    };
    write("File/onPreOpenFile.script",
          "function OnEvent(path) { alert('preopen ' + path); return path.indexOf('blocked') >= 0; }");
    write("File/onOpenFile.script",
          "function OnNotify(editor) { alert('open ' + editor.path + ' ' + editor.getLineCount()); }");
    write("File/onSaveFile.script",
          "function OnNotify(editor, autoSave) { alert('save ' + editor.name + ' ' + autoSave + ' '"
          " + editor.copy(0, 0, 0, 9)); }");
    write("Text file/onSaveFile.script",
          "function OnNotify(editor, autoSave) { alert('text saved ' + editor.name + ' ' + autoSave); }");
    write("File/onPostSaveFile.script", "function OnNotify(editor, autoSave) { alert('post save ' + editor.name); }");
    write("File/onCloseFile.script", "function OnNotify(editor) { alert('close ' + editor.path); }");
}

} // namespace

// Opening a file from the command line, typing into it, saving with Ctrl+S and closing the IDE run the event scripts
// in order, each with the editor of the file and the documented arguments.
TEST(ScriptEvents, OpenSaveAndCloseFireTheirScripts)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    writeRecordingScripts(tovan);
    const QString path = tovan.writeBelowRoot("Documents/notes.txt", "one\ntwo\n");
    tovan.showOn(display.name());
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();

    const QList<QStringList> steps = {
        VirtualDisplay::focusStep("^Tovan"),
        {"type", "--delay", "10", "new "},
        {"key", "ctrl+s"},
    };
    QString error;
    ASSERT_TRUE(display.xdotoolSteps(steps, &error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return readBytes(path) == "new one\ntwo\n"; })) << readBytes(path).toStdString();
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);

    EXPECT_EQ(tovan.prompts().join(u'\n').toStdString(), QStringList({
                                   "preopen " + path,
                                   "open " + path + " 2",
                                   "save notes.txt false new one",
                                   "text saved notes.txt false",
                                   "post save notes.txt",
                                   "close " + path,
                               }).join(u'\n').toStdString());
    EXPECT_FALSE(tovan.standardOutput().contains(QStringLiteral("Script Error"))) << tovan.standardOutput().toStdString();
}

// The pre-open script's true keeps the file from being opened: no editor, no open script, no backup copy.
TEST(ScriptEvents, PreOpenScriptCanRefuseAFile)
{
    TovanProcess tovan;
    writeRecordingScripts(tovan);
    const QString path = tovan.writeBelowRoot("Documents/blocked.txt", "text\n");
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);

    EXPECT_EQ(tovan.prompts().join(u'\n').toStdString(), ("preopen " + path).toStdString());
    EXPECT_TRUE(QDir(tovan.rootPath("Ide/Data/Temp")).entryList(QDir::Files).isEmpty());
}
