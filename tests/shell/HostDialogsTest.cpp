/*
 * Runs small scripts whose Host shows its dialogs through ShellHostDialogs, and checks what each
 * dialog hands back to the script. One test opens real modal Qt dialogs and acts on each from a
 * polling timer queued before the script runs. The other builds ShellHostDialogs over a
 * ScriptedPrompt, so each dialog takes the next entry of a parsed answer list instead. The host
 * factory reads the fixture's dialogs pointer each time a script gets its host, so repointing it
 * switches between the two modes.
 */
#include "ScriptMain.h"
#include "app/MapFile.h"
#include "objects/Collections.h"
#include "objects/FindObjects.h"
#include "objects/Host.h"
#include "objects/List.h"
#include "objects/ValueMap.h"
#include "platform/ScriptedPrompt.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/ScriptDialogs.h"
#include "shell/ShellHostDialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace tovan;
using namespace tovan::test;

namespace {

// Answers Ok to every question without showing anything, so the environment's own prompt never
// waits for a user.
class OkPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &, PromptButtons) override { return PromptAnswer::Ok; }
};

// Scripts whose Host shows its dialogs as real modal Qt dialogs, or answers them from a scripted list.
class HostDialogsTest : public ::testing::Test
{
protected:
    // The classes are registered before any script runs; each script's host shares the one globals
    // map and gets whatever dialogs points to when the host is made.
    HostDialogsTest()
    {
        registerCollectionClasses(environment.classes(), records);
        registerFindClasses(environment.classes());
        CXHost::registerClasses(environment);
        environment.setHostFactory([this](CXScript &owner) {
            return std::make_shared<CXHost>(owner, HostContext{environment, globals, nullptr, nullptr, nullptr, dialogs});
        });
    }

    // Runs `function main() { <body> }` and answers its result as text.
    QString run(const QByteArray &body)
    {
        // Every call writes the same file name, so only the latest body is run.
        const QString path = tools.write("dialog.script", "!!script\nfunction main() {\n" + body + "\n}\n!!/script\n");
        return callScriptMain(environment, path, {}, [this] { return output.joined(); }, QStringLiteral("<object>"));
    }

    // Acts on the next modal dialog once it is up, as the user would, then lets it close.
    template <typename Dialog>
    void answerNext(std::function<void(Dialog &)> act)
    {
        // The dialog is modal, so run() blocks inside it; the answer must be queued before run()
        // is called and found by polling every 10 ms. The timer has no parent and deletes itself
        // once it has acted.
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            // Until the dialog is up, or while a modal widget of another type is active, a tick
            // does nothing and polling goes on.
            if (!dialog)
                return;
            // Stopped before acting, so a tick arriving while the dialog closes cannot act on it
            // again.
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        });
        timer->start();
    }

    ScratchDir tools;
    RecordingOutput output;
    OkPrompt prompt;
    ObjectRecordRegistry records;
    std::shared_ptr<ValueMap> globals = std::make_shared<ValueMap>();
    // Holds the answer list of the scripted test.
    std::unique_ptr<ScriptedPrompt> scripted;
    // No scripted prompt here, so dialogs are shown for real.
    ShellHostDialogs realDialogs{[] { return nullptr; }, nullptr};
    // Read by the host factory at each run, not captured once.
    HostDialogs *dialogs = &realDialogs;
    // Declared last so that output, prompt and tools are already built when it takes them.
    ScriptEnvironment environment{output, prompt, tools.path()};
};

TEST_F(HostDialogsTest, RealDialogsOpenAndAnswer)
{
    // Queued first, so it is waiting when prompt() blocks; the typed text replaces the default
    // first.
    answerNext<PromptDialog>([](PromptDialog &dialog) {
        EXPECT_EQ(dialog.text(), "first");
        dialog.findChild<QLineEdit *>()->setText("typed");
        dialog.accept();
    });
    EXPECT_EQ(run("return prompt('Name?', 'first');"), "typed");

    // Add... asks the edit function; items without text stay out; the lines stay sorted.
    answerNext<ListManagerDialog>([](ListManagerDialog &dialog) {
        // The edit function turns the empty text of the new item into fig; the script's own empty
        // item is left out, so sorted lines read apple,fig,pear.
        dialog.add();
        dialog.accept();
    });
    EXPECT_EQ(run("var l = newList(); l.addTail('pear'); l.addTail(''); l.addTail('apple');"
                  "var r = editList('Fruit', 'Edit', l, null, function (t) { return t == '' ? 'fig' : t; });"
                  "var n = []; for (var i = 0; i < r.count; ++i) n.push(r.item(i)); return n.join(',');"),
              "apple,fig,pear");

    // Reordering keeps the items themselves.
    answerNext<ListManagerDialog>([](ListManagerDialog &dialog) {
        // Row 2 holds 3; two moves up bring it to the top, giving 3,1,2, and typeof shows the
        // numbers were kept as numbers.
        dialog.findChild<QListWidget *>()->setCurrentRow(2);
        dialog.move(-1);
        dialog.move(-1);
        dialog.accept();
    });
    EXPECT_EQ(run("var l = newList(); l.addTail(1); l.addTail(2); l.addTail(3);"
                  "var r = reorderList('Order', 'Move', l);"
                  "var n = []; for (var i = 0; i < r.count; ++i) n.push(typeof r.item(i) + r.item(i)); return n.join(',');"),
              "number3,number1,number2");

    // One choice at a time; the action of a line renames it and replaces the item.
    answerNext<ChooseOptionsDialog>([](ChooseOptionsDialog &dialog) {
        // Checking row 2 after row 1 leaves only row 2 checked, and the preset true for row 0 is
        // cleared as well, giving false,false,true.
        dialog.setChecked(1, true);
        dialog.setChecked(2, true);
        // The action has already run on checking: the row reads c! and l.item(2) ends as c! too.
        EXPECT_EQ(dialog.findChild<QListWidget *>()->item(2)->text(), "c!");
        dialog.accept();
    });
    EXPECT_EQ(run("var l = newList(); l.addTail('a'); l.addTail('b'); l.addTail('c');"
                  "var checked = newList(); checked.addTail(true);"
                  "var f = function (i, item) { return item + '!'; };"
                  "var actions = newList(); actions.addTail(f); actions.addTail(f); actions.addTail(f);"
                  "var r = chooseOptions('Pick', 'One', l, checked, actions, false);"
                  "return [r.item(0), r.item(1), r.item(2), l.item(2)].join(',');"),
              "false,false,true,c!");

    // Values from a drop-down, an action and plain text go back into the value list.
    answerNext<PropertyListDialog>([](PropertyListDialog &dialog) {
        auto *table = dialog.findChild<QTableWidget *>();
        // Index 1 of the drop-down is blue; the button of row 1 runs the function with Size and 1,
        // giving Size1; row 2 had no value and takes the typed text.
        qobject_cast<QComboBox *>(table->cellWidget(0, 1))->setCurrentIndex(1);
        table->cellWidget(1, 1)->findChild<QPushButton *>()->click();
        table->item(2, 1)->setText("typed");
        dialog.accept();
    });
    EXPECT_EQ(run("var p = newList(); p.addTail('Colour'); p.addTail('Size'); p.addTail('Name');"
                  "var v = newList(); v.addTail('red'); v.addTail('1');"
                  "var choices = newList(); choices.addTail('red'); choices.addTail('blue');"
                  "var a = newList(); a.addTail(choices); a.addTail(function (name, value) { return name + value; });"
                  "if (!editProperties('Props', 'Edit', 'Property', 'Value', p, v, a)) return 'cancelled';"
                  "return [v.item(0), v.item(1), v.item(2)].join(',');"),
              "blue,Size1,typed");

    // Single choice in a sorted list answers the item itself.
    answerNext<ListChoiceDialog>([](ListChoiceDialog &dialog) {
        auto *list = dialog.findChild<QListWidget *>();
        // Row 0 reads No Value and the rows after it are sorted a, b, so row 2 is b.
        EXPECT_EQ(list->item(0)->text(), "No Value");
        list->setCurrentRow(2);
        dialog.accept();
    });
    EXPECT_EQ(run("var l = newList(); l.addTail('b'); l.addTail('a'); l.addTail(newList());"
                  "return chooseFromList('Which?', l, null, false);"),
              "b");

    // A page's "return:" link closes the dialog with its answer.
    const QString page = tools.write("page.html", "<html><head><title>Question</title></head><body>"
                                                  "<a href=\"return:yes\">Yes</a></body></html>");
    answerNext<HtmlDialog>([](HtmlDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Question");
        EXPECT_TRUE(dialog.browser()->toPlainText().contains("Yes"));
        // Emitting anchorClicked acts like a click on the link; the text after return: becomes the
        // answer.
        emit dialog.browser()->anchorClicked(QUrl("return:yes"));
    });
    EXPECT_EQ(run("return showHTMLDialog('" + page.toUtf8() + "', '', 'dialogWidth:300px');"), "yes");

    answerNext<FindChoiceDialog>([](FindChoiceDialog &dialog) {
        EXPECT_EQ(dialog.choice().findWhat, "preset");
        dialog.findChild<QLineEdit *>()->setText("wanted");
        // The first checkbox is Match case, so caseSensitive comes back false.
        dialog.findChild<QCheckBox *>()->setChecked(false); // Match case
        dialog.accept();
    });
    EXPECT_EQ(run("var f = chooseFindParameters('Find', 'preset'); return f.key + ' ' + f.caseSensitive;"),
              "wanted false");

    // A failing callback is reported, and the dialog goes on.
    answerNext<ListManagerDialog>([](ListManagerDialog &dialog) {
        dialog.add();
        dialog.accept();
    });
    EXPECT_EQ(run("var r = editList('t', 'm', newList(), null, function () { throw new Error('no more'); });"
                  "return r.count;"),
              "0");
    // The thrown error goes to the output with a CRLF end, and editList still answers the list,
    // empty here.
    EXPECT_EQ(output.lines().last(), "Script Error:  Error: no more\r\n");

    // A rejected path dialog answers undefined.
    answerNext<PathEditDialog>([](PathEditDialog &dialog) { dialog.reject(); });
    EXPECT_EQ(run("return editDirectoryPath('Folder', 'Where?', '/tmp') === undefined;"), "true");
}

TEST_F(HostDialogsTest, ScriptedAnswersReachEveryDialog)
{
    // Entries are used one per dialog in the order of the cases below: =2;0 picks items 2 and 0 of
    // a,b,c, giving c,a; =2;0;1 reorders to c,a,b. ok keeps the default first and cancel answers
    // undefined. There are 13 entries for 14 cases, so the final chooseFile finds none left and
    // answers undefined.
    scripted = std::make_unique<ScriptedPrompt>(
        ScriptedPrompt::parseAnswers("=typed, ok, cancel, =2;0, =b;new, =2;0;1, =1, =x;y, =/tmp/a;/tmp/b, "
                                     "=/usr/bin/env;-i, =done, =a(b, =x+;y"),
        nullptr);
    // From here on the factory hands new hosts this object instead of realDialogs.
    ShellHostDialogs scriptedDialogs{[] { return nullptr; }, scripted.get()};
    dialogs = &scriptedDialogs;
    // Builds the list a,b,c and a texts helper that joins a result's items with commas.
    const QByteArray list = "var l = newList(); l.addTail('a'); l.addTail('b'); l.addTail('c');"
                            "function texts(r) { var n = []; for (var i = 0; i < r.count; ++i) n.push(r.item(i));"
                            " return n.join(','); }";
    const struct {
        QByteArray body;
        QString expected;
    } cases[] = {
        {"return prompt('Name?', 'first');", "typed"},
        {"return prompt('Name?', 'first');", "first"},
        {"return prompt('Name?', 'first') === undefined;", "true"},
        {list + "return texts(chooseFromList('Which?', l));", "c,a"},
        {list + "return texts(editList('t', 'm', l));", "b,new"},
        {list + "return texts(reorderList('t', 'm', l));", "c,a,b"},
        {list + "return texts(chooseOptions('t', 'm', l));", "false,true,false"},
        {"var p = newList(); p.addTail('A'); p.addTail('B'); var v = newList();"
         "return editProperties('t', 'm', 'P', 'V', p, v, newList()) + ':' + v.item(0) + v.item(1);",
         "true:xy"},
        {"var r = chooseFiles('Open', 'All', '*'); return r.item(0).path + ',' + r.item(1).name;", "/tmp/a,b"},
        {"var a = chooseApplication('Program?'); return a.key + ' ' + a.value;", "/usr/bin/env -i"},
        {"return showHTMLDialog('/nowhere.html');", "done"},
        {"try { chooseFindParameters('Find', '', true, false, true); } catch (e) { return e.description; }",
         "Invalid regular expression in chooseFindParameters()"},
        {"var f = chooseReplaceParameters('Replace', 'old', 'new', false); return f.key + ' ' + f.caseSensitive;",
         "x+ false"},
        {"return chooseFile('Open', 'All', '*') === undefined;", "true"},
    };
    // The cases must stay in the order of the answer list, since each run takes the next entry.
    for (const auto &testCase : cases)
        EXPECT_EQ(run(testCase.body), testCase.expected) << testCase.body.toStdString();
}

} // namespace
