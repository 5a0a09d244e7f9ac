// The Preferences command over real editor windows, a real preferences map and real scripts: the event script is
// offered the command first, the built-in dialog edits the six profile preferences, and line numbers can be turned
// on in every editor window.
#include "NoFileDialogs.h"
#include "app/DocumentTypeRegistry.h"
#include "app/MapFileService.h"
#include "app/Preferences.h"
#include "editor/ui/SourceEdit.h"
#include "platform/ScriptedPrompt.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/DocumentManager.h"
#include "shell/FileCommands.h"
#include "shell/MainFrame.h"
#include "shell/PreferencesCommand.h"
#include "shell/PreferencesDialog.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// This is how the timer answers the modal dialog in each case: it expects no dialog, or it ticks
// line numbers and then accepts or cancels.
enum class Dialog { NotExpected, TickLineNumbersAndAccept, TickLineNumbersAndCancel };

TEST(PreferencesCommandTest, TheScriptGoesFirstAndTheDialogTurnsLineNumbersOn)
{
    struct Case
    {
        const char *name;
        QByteArray script; // none: no event script
        bool mapSaysLineNumbers;
        Dialog dialog;
        bool lineNumbersAfter;
    };
    // The map's value shows only when the script handles the command. In that case line numbers
    // are on with no dialog, because the map says so. In every case with a dialog the map starts
    // off, so the dialog alone decides.
    const Case cases[] = {
        {"dialog accepted", {}, false, Dialog::TickLineNumbersAndAccept, true},
        {"dialog cancelled", {}, false, Dialog::TickLineNumbersAndCancel, false},
        {"handled by the script: the map is read", "function OnEvent() { return true; }\n", true, Dialog::NotExpected,
         true},
        {"declined by the script", "function OnEvent() { return false; }\n", false, Dialog::TickLineNumbersAndAccept,
         true},
    };
    // Each case builds its own scratch folder, frame, documents, map service and scripts, so
    // nothing carries from one case to the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        RecordingOutput output;
        ScriptedPrompt prompt{{}, nullptr};
        NoFileDialogs chooser;
        CMainFrame frame;
        DocumentTypeRegistry types{scratch.file("Tools"), output};
        types.registerStandardTypes(nullptr);
        QString rememberedDirectory;
        DocumentManager documents{types, frame.mdiArea(), EditorSetup{FileServices{output, prompt}, FileOptions{}},
                                  rememberedDirectory};
        FileCommands files{documents, chooser};
        // The Data folder is created before the map service that reads it is built.
        QDir().mkpath(scratch.file("Data"));
        MapFileService mapFiles{scratch.file("Data"), output};
        ScriptEnvironment environment{output, prompt, scratch.file("Tools")};
        Preferences preferences;
        // An event script exists only when the case gives one. It is wrapped in the script markers
        // and placed under EventHandlers/Preferences in the Tools folder.
        if (!c.script.isEmpty())
            scratch.write("Tools/EventHandlers/Preferences/onPreferences.script", "!!script\n" + c.script + "!!/script\n");
        // The map's value is set before the command runs, so that a script-handled run has
        // something to apply.
        mapFiles.preferencesMap()->setValue(QStringLiteral("Show Line Numbers"), c.mapSaysLineNumbers);
        EditorWindow *open = files.openFile(scratch.write("a.txt", "text\n"));
        ASSERT_TRUE(open);

        // The last argument supplies the frame as the parent widget for the dialog.
        PreferencesCommand command({preferences, mapFiles, environment.handlers(), scratch.file("Tools"), documents,
                                    [&] { return static_cast<QWidget *>(&frame); }});
        int changes = 0;
        QObject::connect(&command, &PreferencesCommand::changed, [&] { ++changes; });
        bool dialogShown = false;
        // The event script may turn the event loop before the dialog opens: keep looking until it is there.
        QTimer answer;
        // The timer polls every 5 ms, and each poll checks whether the preferences dialog is the
        // active modal widget.
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<PreferencesDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            dialogShown = true;
            // The first box, Show Line Numbers, starts unticked, matching the map's false value in
            // every case that shows the dialog.
            EXPECT_FALSE(dialog->box(0).isChecked());
            EXPECT_EQ(dialog->box(0).text(), QStringLiteral("Show &Line Numbers"));
            dialog->box(0).click();
            // The dialog is answered inside its own event loop, which is what lets `command.run()`
            // return.
            c.dialog == Dialog::TickLineNumbersAndAccept ? dialog->accept() : dialog->reject();
        });
        answer.start();
        command.run();
        // The timer is stopped here as well, because it keeps polling after the run when no dialog
        // opened.
        answer.stop();

        EXPECT_EQ(dialogShown, c.dialog != Dialog::NotExpected);
        EXPECT_EQ(preferences.showLineNumbers, c.lineNumbersAfter);
        EXPECT_EQ(open->view().showsLineNumbers(), c.lineNumbersAfter);
        // A window opened after the command follows the new setting too, not only the windows
        // already open.
        EXPECT_EQ(files.openFile(scratch.write("b.txt", "text\n"))->view().showsLineNumbers(), c.lineNumbersAfter);
        // The map agrees, so the next synchronisation keeps the choice.
        EXPECT_EQ(mapFiles.preferencesMap()->lookup(QStringLiteral("Show Line Numbers")).toBool(), c.lineNumbersAfter);
        // `changed` fires once when the dialog is accepted or the script handles the command, and
        // never on a cancel.
        EXPECT_EQ(changes, c.dialog == Dialog::TickLineNumbersAndCancel ? 0 : 1);
    }
}

} // namespace
} // namespace tovan::test
