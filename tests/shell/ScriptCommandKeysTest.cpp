// Keys of script commands over real editor windows of the main window: which window carries which key, what a
// key press runs, and when changed keys take effect.
#include "app/DocumentTypeRegistry.h"
#include "app/KeyText.h"
#include "editor/ui/SourceEdit.h"
#include "editor_ui/KeyInput.h"
#include "objects/Application.h"
#include "objects/Command.h"
#include "objects/Host.h"
#include "platform/ScriptedPrompt.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/DocumentManager.h"
#include "shell/MainFrame.h"
#include "shell/ScriptCommandKeys.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDockWidget>
#include <QMenu>
#include <QLineEdit>
#include <QMdiArea>
#include <QThread>

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// Each command script reports its run, with the arguments its DoCommand received, as a script error line.
QByteArray reportingScript(const char *name, const char *extra = "")
{
    // The script's DoCommand throws an Error whose message is the name, " ran ", the id and the
    // data. For example, a call with 25000 and no data prints "format ran 25000 undefined". Any
    // `extra` functions go inside the same script markers.
    return QByteArray("!!script\nfunction DoCommand(id, data) { throw new Error('") + name
        + " ran ' + id + ' ' + data); }\n" + extra + "!!/script\n";
}

class ScriptCommandKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        types.registerStandardTypes(nullptr);
        // The host's classes are registered into the environment that runs every command script.
        CXHost::registerClasses(environment);
        tools.write("Format.script", reportingScript("format"));
        tools.write("Main.script", reportingScript("main"));
        // Vetoed's DoUpdate disables its command, so key presses bound to it never reach its
        // DoCommand.
        tools.write("Vetoed.script", reportingScript("vetoed", "function DoUpdate(state) { state.enable(false); }\n"));
        keys.attachMainWindow(frame);
        // Each editor window the manager adds later is attached too, so windows opened inside a
        // test carry their keys.
        QObject::connect(&documents, &DocumentManager::windowAdded, &keys,
                         [this](EditorWindow *window) { keys.attachEditorWindow(*window); });
        frame.show();
        frame.activateWindow();
        QCoreApplication::processEvents();
    }

    EditorWindow *open(const char *name)
    {
        EditorWindow *window = documents.openDocument(scratch.write(QLatin1String(name), "text\n"));
        // One event pass lets the new window settle before a test activates it or presses keys in
        // it.
        QCoreApplication::processEvents();
        return window;
    }
    // A key as the keyboard gives it to the focused widget: a window's editor or another widget.
    void press(QWidget *target, const char *keyText)
    {
        const QKeyCombination key = KeyText::parse(QLatin1String(keyText)).combination();
        // The output is cleared before every press, so each check sees only what that press ran.
        output.clear();
        pressKey(target, key.key(), key.keyboardModifiers());
    }
    void press(EditorWindow *window, const char *keyText) { press(&window->view(), keyText); }
    bool registered(const char *keyText, const char *script, const char *type)
    {
        // The accelerator is registered as not asynchronous, and its result is unwrapped into a
        // bool.
        return application->registerAccelerator(keyText, script, type, false).value();
    }

    ScratchDir scratch;
    ScratchDir tools;
    RecordingOutput output;
    QStringList answers;
    ScriptedPrompt prompt{answers, stderr};
    ScriptEnvironment environment{output, prompt, tools.path()};
    DocumentTypeRegistry types{scratch.file("Tools"), output};
    std::shared_ptr<CXApplication> application = std::make_shared<CXApplication>(environment, types);
    CMainFrame frame;
    QString rememberedDirectory;
    DocumentManager documents{types, frame.mdiArea(), EditorSetup{FileServices{output, prompt}, FileOptions{}},
                              rememberedDirectory};
    ScriptCommandKeys keys{types, environment};
};

TEST_F(ScriptCommandKeysTest, AWindowCarriesItsTypesKeysAndTheKeyRunsTheCommandScript)
{
    ASSERT_TRUE(registered("Ctrl+Alt+K", "Format", ".java"));
    ASSERT_TRUE(registered("F6", "Vetoed", ".java"));
    // A command made by a script, with its description and the value its DoCommand receives, on a key the editor
    // would otherwise take for moving the caret.
    const QString mainScript = tools.file("Main.script");
    // The command is built on Main.script with the description "Jumps" and the data "cookie",
    // which its DoCommand then receives as `data`.
    const auto jump = std::make_shared<CXCommand>(mainScript, mainScript, "Jumps", "", false, ScriptValue(QStringLiteral("cookie")));
    // Filing the command into the java type's commands must succeed before its key can be bound.
    ASSERT_FALSE(CXCommand::file(jump, types.typeForExtension("java")->commands()).isError());
    jump->setAccelerator("Ctrl+End");
    EditorWindow *java = open("A.java");
    EditorWindow *text = open("notes.txt");
    ASSERT_TRUE(java && text);

    documents.activate(*java);
    QCoreApplication::processEvents();
    press(java, "Ctrl+Alt+K");
    // A key bound through registerAccelerator gives DoCommand no data, so the data prints as
    // undefined.
    EXPECT_TRUE(output.joined().contains("format ran 25000 undefined")) << output.joined().toStdString();
    // DoUpdate disabled the command: it does not run.
    press(java, "F6");
    EXPECT_FALSE(output.joined().contains("vetoed ran")) << output.joined().toStdString();
    press(java, "Ctrl+End");
    // Ctrl+End runs the script command instead of moving the caret, and it passes the command's
    // "cookie" data.
    EXPECT_TRUE(output.joined().contains("main ran 25002 cookie")) << output.joined().toStdString();

    documents.activate(*text);
    QCoreApplication::processEvents();
    press(text, "Ctrl+Alt+K");
    // The java type's key has no effect in a text window: nothing runs, and the press leaves the
    // document unmodified.
    EXPECT_FALSE(output.joined().contains("ran")) << output.joined().toStdString();
    EXPECT_FALSE(text->document().isModified());
}

TEST_F(ScriptCommandKeysTest, TheTypesKeyWinsOverTheSameMainWindowKey)
{
    ASSERT_TRUE(registered("Ctrl+Alt+K", "Format", ".java"));
    // The same key is also bound for the main window, so the java window's binding must override
    // it rather than add to it.
    ASSERT_TRUE(registered("Ctrl+Alt+K", "Main", ".main"));
    EditorWindow *text = open("notes.txt");
    EditorWindow *java = open("A.java");

    const struct {
        EditorWindow *window;
        const char *ran;
    } cases[] = {{java, "format ran 25000"}, {text, "main ran 20000"}, {java, "format ran 25000"}};
    for (const auto &c : cases) {
        documents.activate(*c.window);
        QCoreApplication::processEvents();
        press(c.window, "Ctrl+Alt+K");
        EXPECT_TRUE(output.joined().contains(c.ran)) << c.ran << ": " << output.joined().toStdString();
        // Exactly one " ran " line per press proves that one command, not both, handled the key.
        EXPECT_EQ(output.lines().filter(" ran ").size(), 1) << output.joined().toStdString();
    }
}

TEST_F(ScriptCommandKeysTest, TheOutputPanelCarriesTheOutputTypesKeys)
{
    ASSERT_TRUE(registered("F8", "Format", ".output"));
    auto *panel = new QDockWidget(&frame);
    auto *inside = new QLineEdit(panel);
    panel->setWidget(inside);
    frame.addDockWidget(Qt::BottomDockWidgetArea, panel);
    // The dock is attached as the output panel, so the output type's keys act only while focus is
    // inside it.
    keys.attachOutputPanel(*panel);
    EditorWindow *java = open("A.java");

    press(java, "F8");
    // The same key pressed in an editor window runs nothing.
    EXPECT_FALSE(output.joined().contains("format ran")) << output.joined().toStdString();
    inside->setFocus();
    QCoreApplication::processEvents();
    press(inside, "F8");
    EXPECT_TRUE(output.joined().contains("format ran 25000")) << output.joined().toStdString();
}

TEST_F(ScriptCommandKeysTest, AChangedKeyTakesEffectAtTheNextKeyPress)
{
    ASSERT_TRUE(registered("F5", "Format", ".java"));
    EditorWindow *java = open("A.java");
    press(java, "F5");
    EXPECT_TRUE(output.joined().contains("format ran 25000")) << output.joined().toStdString();

    // Rebinding the script's command moves it to the new key, in this window and in one opened later.
    ASSERT_TRUE(registered("Ctrl+F5", "Format", ".java"));
    // The old window and a window opened after the rebinding must both drop F5 and take Ctrl+F5.
    for (EditorWindow *window : {java, open("B.java")}) {
        documents.activate(*window);
        QCoreApplication::processEvents();
        press(window, "F5");
        EXPECT_FALSE(output.joined().contains("format ran")) << output.joined().toStdString();
        press(window, "Ctrl+F5");
        EXPECT_TRUE(output.joined().contains("format ran 25000")) << output.joined().toStdString();
    }
}

// A bound key comes before the menus' shortcuts; where nothing binds it, or the command's update script disables
// it, the menu's command has it as before.
TEST_F(ScriptCommandKeysTest, ABoundKeyComesBeforeTheMenusShortcut)
{
    int saves = 0;
    QAction *save = frame.topLevelMenu(QStringLiteral("&File")).addAction(QStringLiteral("&Save"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(save, &QAction::triggered, [&saves] { ++saves; });
    ASSERT_TRUE(registered("Ctrl+S", "Format", ".java"));
    // The text type's binding goes to Vetoed, whose disabled state must hand Ctrl+S back to the
    // menu.
    ASSERT_TRUE(registered("Ctrl+S", "Vetoed", ".txt"));
    EditorWindow *java = open("A.java");
    EditorWindow *text = open("notes.txt");

    documents.activate(*java);
    QCoreApplication::processEvents();
    press(java, "Ctrl+S");
    EXPECT_TRUE(output.joined().contains("format ran 25000")) << output.joined().toStdString();
    // The java binding took the key, so the menu's Save did not fire.
    EXPECT_EQ(saves, 0);
    documents.activate(*text);
    QCoreApplication::processEvents();
    press(text, "Ctrl+S");
    EXPECT_FALSE(output.joined().contains(" ran ")) << output.joined().toStdString();
    EXPECT_EQ(saves, 1);
    // The ".info" type has no binding for Ctrl+S, so the menu's shortcut fires again.
    press(open("other.info"), "Ctrl+S");
    EXPECT_EQ(saves, 2);
}

// A key press asks the command's update script once, before it runs the command.
TEST_F(ScriptCommandKeysTest, AKeyPressAsksTheUpdateScriptOnce)
{
    // `updates` lives at script level and counts the DoUpdate calls. DoCommand reports that count
    // through its error message.
    tools.write("Counted.script", "!!script\nvar updates = 0;\nfunction DoUpdate(state) { ++updates; }\n"
                                  "function DoCommand(id, data) { throw new Error('asked ' + updates); }\n!!/script\n");
    ASSERT_TRUE(registered("Ctrl+Alt+K", "Counted", ".java"));
    EditorWindow *java = open("A.java");
    documents.activate(*java);
    QCoreApplication::processEvents();
    press(java, "Ctrl+Alt+K");
    // "asked 1" means exactly one update check happened before the command ran on this press.
    EXPECT_TRUE(output.joined().contains("asked 1")) << output.joined().toStdString();
}

// Keys as keyboards report them: Shift+Tab comes as Backtab, a symbol typed with Shift comes as the symbol with the
// Shift, whether the binding names the symbol ("Ctrl+!") or the key it is on ("Alt+Shift+2").
TEST_F(ScriptCommandKeysTest, KeysMatchAsTheKeyboardReportsThem)
{
    tools.write("Third.script", reportingScript("third"));
    ASSERT_TRUE(registered("Shift+Tab", "Format", ".java"));
    ASSERT_TRUE(registered("Ctrl+!", "Main", ".java"));
    ASSERT_TRUE(registered("Alt+Shift+2", "Third", ".java"));
    EditorWindow *java = open("A.java");
    documents.activate(*java);
    QCoreApplication::processEvents();

    output.clear();
    // Shift+Tab arrives as Backtab with Shift and must still match the "Shift+Tab" binding.
    pressKey(&java->view(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(output.joined().contains("format ran 25000")) << output.joined().toStdString();
    output.clear();
    // The event carries the "!" text with Ctrl and Shift, as a keyboard sends a shifted symbol.
    pressKey(&java->view(), Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("!"));
    EXPECT_TRUE(output.joined().contains("main ran 25001")) << output.joined().toStdString();
    output.clear();
    pressKey(&java->view(), Qt::Key_At, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("@"));
    EXPECT_TRUE(output.joined().contains("third ran 25002")) << output.joined().toStdString();
    // The first line is still "text", so none of the three presses typed anything into the
    // document.
    EXPECT_EQ(java->document().lines().lineAt(0)->text(), QByteArrayView("text"));
}

// The main window's keys reach its floating docks, not the dialogs it opens.
TEST_F(ScriptCommandKeysTest, TheMainWindowsKeysReachItsFloatingDocksButNotItsDialogs)
{
    ASSERT_TRUE(registered("F9", "Main", ".main"));
    auto *dock = new QDockWidget(&frame);
    auto *inDock = new QLineEdit(dock);
    dock->setWidget(inDock);
    frame.addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The dock floats in a window of its own, yet it still counts as part of the main window for
    // its keys.
    dock->setFloating(true);
    dock->show();
    // The dialog is never shown; the key is sent straight to its line edit, which must not run the
    // main window's command.
    QDialog dialog(&frame);
    auto *inDialog = new QLineEdit(&dialog);

    press(inDock, "F9");
    EXPECT_TRUE(output.joined().contains("main ran 20000")) << output.joined().toStdString();
    press(inDialog, "F9");
    EXPECT_FALSE(output.joined().contains("main ran")) << output.joined().toStdString();
}

TEST_F(ScriptCommandKeysTest, AnAsynchronousCommandRunsItsDoCommandWithoutArguments)
{
    // The last argument makes the command asynchronous, so its run shows up only after the key
    // press returns.
    ASSERT_TRUE(application->registerAccelerator("Ctrl+Alt+K", "Format", ".java", true).value());
    EditorWindow *java = open("A.java");
    documents.activate(*java);
    QCoreApplication::processEvents();
    press(java, "Ctrl+Alt+K");
    // Output is polled for up to 20 seconds, processing events and sleeping briefly between
    // checks, until the run is reported.
    const QDeadlineTimer deadline(20000);
    while (!output.joined().contains("format ran") && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // An asynchronous run passes DoCommand neither an id nor data, so both print as undefined.
    EXPECT_TRUE(output.joined().contains("format ran undefined undefined")) << output.joined().toStdString();
}

} // namespace
} // namespace tovan::test
