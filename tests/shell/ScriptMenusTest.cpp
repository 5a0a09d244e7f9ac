// Script menus over a real menu bar: finding and making menus, items that run their commands by the path keys use,
// their update scripts, positions, the faults of the old positions and names, dynamic menus and menus of a type.
#include "app/DocumentTypeRegistry.h"
#include "objects/Command.h"
#include "objects/Host.h"
#include "objects/ValueMap.h"
#include "platform/Prompt.h"
#include "scripting/Script.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/ScriptMenu.h"
#include "shell/ScriptMenus.h"
#include "shell/ShellUiObjects.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// Answers every question with Ok, so a script that asks the user never waits on a dialog.
class NoPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &, PromptButtons) override { return PromptAnswer::Ok; }
};

// Builds a real menu bar and runs short scripts against it through hosts that share one globals
// map. Command scripts report back through that map, and ran() reads it.
class ScriptMenusTest : public ::testing::Test
{
protected:
    // Menus can only be found or placed once the standard types, the host classes and the host
    // factory exist, so they are set up before any script runs.
    ScriptMenusTest()
    {
        types.registerStandardTypes(nullptr);
        CXHost::registerClasses(environment);
        // Every script gets its own CXHost, but all of them share `globals` and `ui`. That is how
        // a command run from a menu item can leave a value that the test reads afterwards.
        environment.setHostFactory([this](CXScript &owner) {
            HostContext context{environment, globals};
            context.ui = &ui;
            return std::make_shared<CXHost>(owner, context);
        });
        // The bar starts as File, Search (with Find Next), Tools (with Stop) and Window. The tests
        // rely on this layout: a menu placed after Tools must land before Window, and Tools starts
        // with one item.
        menuBar.addMenu(QStringLiteral("&File"));
        QMenu *search = menuBar.addMenu(QStringLiteral("&Search"));
        search->addAction(QStringLiteral("Find &Next"));
        menuBar.addMenu(QStringLiteral("&Tools"))->addAction(QStringLiteral("Stop"));
        menuBar.addMenu(QStringLiteral("&Window"));
        // Each command script reports its run with its number and cookie.
        tools.write("Java/Compile.script", "!!script\nfunction DoCommand(id, data) { setGlobal('ran', 'compile ' + id "
                                           "+ ' ' + data); }\n!!/script\n");
        // Disables its item, checks it and renames it with its index. A test can therefore see at
        // once whether the update script ran when the menu opened.
        tools.write("Greyed.script", "!!script\nfunction DoCommand(id) { setGlobal('ran', 'greyed'); }\n"
                                     "function DoUpdate(ui) { ui.enable(false); ui.setCheck(1); "
                                     "ui.setText('Renamed ' + ui.index); }\n!!/script\n");
    }

    // Runs `body` as the function main of a script; its result as text.
    QString run(const QByteArray &body)
    {
        // The counter gives each call a fresh file name (Test1.script, Test2.script, ...), so no
        // run writes over the script of an earlier one.
        const QString path = tools.write(QStringLiteral("Test%1.script").arg(++m_scripts),
                                         "!!script\nfunction main() {\n" + body + "\n}\n!!/script\n");
        auto script = CXScript::create(environment);
        EXPECT_TRUE(script->load(path)) << output.joined().toStdString();
        script->prepare();
        const ScriptCall call = script->call(QStringLiteral("main"), {});
        EXPECT_TRUE(call.succeeded) << output.joined().toStdString();
        return ScriptArguments::toText(call.result).value_or(QStringLiteral("<none>"));
    }
    QString ran() const
    {
        // Answers an empty string while no command has set "ran".
        return ScriptArguments::toText(globals->get(QStringLiteral("ran")).value_or(ScriptValue())).value_or("");
    }
    QMenu *topMenu(const QString &title) const
    {
        // Compares the full text, "&" included, so "&Tools" finds the menu and "Tools" does not.
        for (QAction *action : menuBar.actions())
            if (action->text() == title)
                return action->menu();
        return nullptr;
    }
    QStringList titles(const QMenu &menu) const
    {
        QStringList texts;
        // Separators come out as "-", so a menu's layout can be compared as one list of strings.
        for (QAction *action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    // Members are built in declaration order. The folders and the output therefore exist before
    // the environment and the registry that take their paths, and `menus` and `ui` come after
    // everything they are given.
    ScratchDir tools;
    ScratchDir scratch;
    RecordingOutput output;
    NoPrompt prompt;
    std::shared_ptr<ValueMap> globals = std::make_shared<ValueMap>();
    ScriptEnvironment environment{output, prompt, tools.path()};
    DocumentTypeRegistry types{scratch.file("Tools"), output};
    QMenuBar menuBar;
    ScriptMenus menus{types, environment, menuBar};
    ShellUiObjects ui{environment, menus, nullptr, [] { return nullptr; }};
    int m_scripts = 0;
};

TEST_F(ScriptMenusTest, AScriptMenuItemRunsItsCommandAndShowsItsKey)
{
    // The first two items get command numbers 20000 and 20001, and the second names the same
    // script with a backslash. The C++ literal "\\\\" becomes one JavaScript backslash. The last
    // argument to appendItem is the data that DoCommand receives.
    EXPECT_EQ(run("var m = newMenu('&Java', '.main', 'Tools');\n"
                  "return m.appendItem('&Compile\\tF7', 'Java/Compile', 'Compiles', false, 'cookie') + ' '"
                  " + m.appendItem('Again', 'Java\\\\Compile', '', false, 'other', ':2') + ' ' + m.count;"),
              "20000 20001 2");
    // After Tools, before Window; found again by its name without "&", in any case.
    QStringList bar;
    for (QAction *action : menuBar.actions())
        bar << action->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Search", "&Tools", "&Java", "&Window"}));
    // getMenu ignores the "&" and the case ("java" finds "&Java"), and its name keeps the "&".
    EXPECT_EQ(run("return getMenu('java').count + ' ' + getMenu('Tools').name;"), "2 &Tools");

    QMenu *java = topMenu("&Java");
    ASSERT_TRUE(java);
    // Showing the menu first lets it refresh its items before their texts are checked.
    emit java->aboutToShow();
    EXPECT_EQ(java->actions().at(0)->text(), "&Compile\tF7");
    // Triggering the item calls DoCommand with its number and data, here 20000 and "cookie".
    java->actions().at(0)->trigger();
    EXPECT_EQ(ran(), "compile 20000 cookie");
    // Each item's command is filed under its number in the main window's commands, and the key
    // after the tab in its label becomes that command's accelerator.
    const auto *command = dynamic_cast<CXCommand *>(types.mainWindowCommands().find(20000)->command.get());
    ASSERT_TRUE(command);
    EXPECT_EQ(command->getAccelerator(), "F7");
    java->actions().at(1)->trigger();
    EXPECT_EQ(ran(), "compile 20001 other");
}

TEST_F(ScriptMenusTest, AnUpdateScriptGreysChecksAndRenamesItsItemAndHoldsTheCommandBack)
{
    // Tools already holds Stop, so Greyed becomes item 1. Its DoUpdate therefore writes "Renamed
    // 1".
    run("getMenu('Tools').appendItem('Greyed', 'Greyed');");
    QMenu *toolsMenu = topMenu("&Tools");
    emit toolsMenu->aboutToShow();
    QAction *item = toolsMenu->actions().at(1);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(item->text(), "Renamed 1");
    // The update script disabled the item, so sending its number runs nothing and "ran" stays
    // empty.
    menus.sendCommand(20000, nullptr);
    EXPECT_EQ(ran(), "");
}

TEST_F(ScriptMenusTest, InsertedItemsLandWhereTheirPositionSays)
{
    // A text position names the entry to insert after, whatever its case. A name that matches
    // nothing inserts at the top. A number is clamped among the entries: 99 with three entries
    // gives a|b|new|c, not the end.
    const struct {
        const char *position;
        const char *expected;
    } cases[] = {
        {"'a'", "a|new|b|c"},
        {"'C'", "a|b|c|new"},   // after the last entry appends
        {"'none'", "new|a|b|c"}, // no such entry: the top
        {"1", "a|new|b|c"},
        {"99", "a|b|new|c"},    // a number stays among the entries
        {"-4", "new|a|b|c"},
    };
    for (const auto &c : cases) {
        // removeAll clears Tools first, so each case starts from exactly a, b, c.
        run("var m = getMenu('Tools'); m.removeAll(); m.appendItem('a', 'Java/Compile', '', false, 0, 'a');"
            "m.appendItem('b', 'Java/Compile', '', false, 0, 'b'); m.appendItem('c', 'Java/Compile', '', false, 0, 'c');"
            "m.insertItem('new', 'Java/Compile', '', " + QByteArray(c.position) + ", false, 0, 'new');");
        EXPECT_EQ(titles(*topMenu("&Tools")).join(u'|'), c.expected) << c.position;
    }
    // With the menu empty, a position that names nothing still adds the item.
    run("var m = getMenu('Tools'); m.removeAll(); m.insertItem('only', 'Java/Compile', '', 'x');");
    EXPECT_EQ(titles(*topMenu("&Tools")).join(u'|'), "only");
    for (int count : {0, 1, 3})
        for (int position : {-1, 0, 2, 5}) {
            // insertionIndex always lands inside the menu: 0 for an empty one, otherwise from 0 to
            // count - 1. For example, count 3 and position 5 must answer at most 2.
            const int index = CXMenu::insertionIndex(position, count);
            EXPECT_TRUE(count == 0 ? index == 0 : index >= 0 && index < count) << count << " " << position;
        }
}

TEST_F(ScriptMenusTest, NamesAndPositionsThatNameNothingChangeNothing)
{
    // Each call names nothing, so each answers an empty value, false or -1 and removes nothing.
    // "stop " with its trailing space does not match Stop, and asking Tools for 'main' answers
    // Tools itself.
    EXPECT_EQ(run("var t = getMenu('Tools');"
                  "return [getMenu(''), t.getMenu(''), t.remove(-1), t.remove('stop '), t.count,"
                  " t.enable(12345, false), t.getItemLabel(-1), t.getMenu('main').name].join(',');"),
              ",,false,false,1,-1,,&Tools");
    EXPECT_EQ(titles(*topMenu("&Tools")), QStringList{"Stop"});
    // A script path must name an existing script: relative below the Tools folder, or absolute.
    const QByteArray missing = QFile::encodeName(tools.file("Gone.script"));
    // An absolute path to a script that does not exist throws, and the message quotes the path and
    // the method.
    EXPECT_EQ(run("try { getMenu('Tools').appendItem('x', '" + missing + "'); return 'added'; }"
                  " catch (e) { return e.message; }"),
              "Script path, \"" + QString::fromUtf8(missing) + "\", is not a valid path in call to method Menu.appendItem()");
    // A relative path that does not name a script under Tools is refused the same way.
    EXPECT_EQ(run("try { getMenu('Tools').insertItem('x', 'Readme.txt', '', 0); return 'added'; }"
                  " catch (e) { return e.message; }"),
              "Script path, \"Readme.txt\", is not a valid path in call to method Menu.insertItem()");
    // Neither refused call left an item behind.
    EXPECT_EQ(titles(*topMenu("&Tools")), QStringList{"Stop"});
}

TEST_F(ScriptMenusTest, BuiltInItemsAnswerToTheirNumbers)
{
    QAction *findNext = topMenu("&Search")->actions().at(0);
    // enable answers the item's state before the call: 1 while it is still enabled, then 0 after
    // it was disabled. The second call turns it back on.
    EXPECT_EQ(run("var s = getMenu('Search'); return s.enable(40066, false) + ' ' + s.enable(40066, true);"), "1 0");
    EXPECT_TRUE(findNext->isEnabled());
    int triggered = 0;
    QObject::connect(findNext, &QAction::triggered, [&] { ++triggered; });
    // A built-in number passed to sendCommand triggers the existing QAction, exactly once.
    menus.sendCommand(40066, nullptr);
    EXPECT_EQ(triggered, 1);
    // A key given to a built-in item files a wrapper that leaves running to the item.
    EXPECT_EQ(run("return getMenu('Search').setItemLabel('Find &Next\\tCtrl+Alt+N', 0);"), "true");
    const auto *wrapper = dynamic_cast<CXCommand *>(types.mainWindowCommands().find(40066)->command.get());
    ASSERT_TRUE(wrapper);
    EXPECT_TRUE(wrapper->isBuiltIn());
    EXPECT_EQ(wrapper->name(), "40066:buildin");
    EXPECT_EQ(wrapper->getAccelerator(), "Ctrl+Alt+N");
}

TEST_F(ScriptMenusTest, ADynamicMenuIsFilledAsItOpensAndOnceOnlyUntilForced)
{
    tools.write("Fill.script", "!!script\nvar fills = 0;\n"
                               "function OnInitAccelerators(name) { setGlobal('init', name); }\n"
                               "function OnUpdate(menu, dynamic) { ++fills; menu.appendItem('fill ' + fills, "
                               "'Java/Compile', '', false, 0, ':' + fills); setGlobal('dynamic', dynamic); }\n"
                               "!!/script\n");
    // Creating the dynamic menu calls OnInitAccelerators with its name at once, before it is ever
    // shown.
    run("setGlobal('menu', newDynamicMenu('Recent', '', getMenu('Tools'), 'Fill', true, true));");
    EXPECT_EQ(ScriptArguments::toText(*globals->get("init")).value_or(""), "Recent");
    // The dynamic menu sits in Tools right after Stop, at index 1.
    QMenu *recent = topMenu("&Tools")->actions().at(1)->menu();
    ASSERT_TRUE(recent);
    // Showing it twice fills it only once, so a single "fill 1" item remains.
    emit recent->aboutToShow();
    emit recent->aboutToShow();
    EXPECT_EQ(titles(*recent), QStringList{"fill 1"});
    // forceUpdate lets the next showing fill it again, and the old items are removed first.
    run("getGlobal('menu').forceUpdate();");
    emit recent->aboutToShow();
    EXPECT_EQ(titles(*recent), QStringList{"fill 2"}); // erased before each fill
}

TEST_F(ScriptMenusTest, ATypesMenuShowsWhileAWindowOfThatTypeIsActiveAndAMenuGoneIsInvalid)
{
    // A menu given a type stays hidden until showMenusOfType is passed that type.
    run("setGlobal('java', newMenu('Java Tools', 'java'));");
    QMenu *javaTools = topMenu("Java Tools");
    ASSERT_TRUE(javaTools);
    EXPECT_FALSE(javaTools->menuAction()->isVisible());
    menus.showMenusOfType(types.typeForExtension(".java"));
    EXPECT_TRUE(javaTools->menuAction()->isVisible());
    menus.showMenusOfType(types.typeForExtension(".txt"));
    EXPECT_FALSE(javaTools->menuAction()->isVisible());
    // Items in this menu get numbers from 25000, not from 20000 like the other menus.
    EXPECT_EQ(run("return getGlobal('java').appendItem('x', 'Java/Compile');"), "25000");

    // Once its QMenu is deleted, the script object reports valid as false and answers -1 for count
    // and for appendSeparator.
    delete javaTools;
    EXPECT_EQ(run("var m = getGlobal('java'); return m.valid + ' ' + m.count + ' ' + m.appendSeparator();"),
              "false -1 -1");
}

} // namespace
} // namespace tovan::test
