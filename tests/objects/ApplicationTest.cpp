// The Application object's document-type and key-binding members and the Command objects they file, over a real
// Tools folder and the registry of the standard document types.
#include "HostFixture.h"

#include "app/DocumentTypeRegistry.h"
#include "objects/Application.h"
#include "objects/Command.h"

using namespace tovan;
using namespace tovan::test;

namespace {

const QByteArray evaluator = "!!script\n"
                             "function evaluate(text) {\n"
                             "    try { return String(eval(text)); } catch (e) { return 'error: ' + e.description; }\n"
                             "}\n"
                             "!!/script\n";

class ApplicationTest : public HostFixture
{
protected:
    ApplicationTest()
    {
        types.registerStandardTypes(nullptr);
        environment.classes().add<CXApplication>(CXApplication::scriptClass());
        environment.setSharedObject(SharedItem::Application, std::make_shared<CXApplication>(environment, types));
        command = writeScript("Commands/Format.script", "function DoCommand(id, data) {}\n");
        script = prepared(writeScript("evaluate.script", evaluator));
    }

    QString evaluate(const QString &expression)
    {
        const ScriptValue argument[] = {ScriptValue(expression)};
        const ScriptCall call = script->call(QStringLiteral("evaluate"), argument);
        EXPECT_TRUE(call.succeeded) << output.joined().toStdString();
        return call.result.stringPayload();
    }

    std::shared_ptr<CXCommand> filed(CommandTable &table, const QString &name)
    {
        const CommandTable::Entry *entry = table.find(name);
        return entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    }

    CommandTable &javaCommands() { return types.typeForExtension("java")->commands(); }

    DocumentTypeRegistry types{tools.file("Tools"), output};
    QString command;
    std::shared_ptr<CXScript> script;
};

TEST_F(ApplicationTest, CommandMembersAndTheApplicationsOwnValues)
{
    const struct {
        QString expression;
        QString expected;
    } cases[] = {
        {"c = newCommand('Commands/Format', 'Formats', 'Format it'); "
         "[c.type, c.path == '" + command + "', c.description, c.toolTip, c.runAsync, c.valid].join()",
         "Command,true,Formats,Format it,false,true"},
        {"newCommand('Commands/None')", "undefined"},
        {"c.description = 'Other'; c.runAsync = true; c.path = 'x\\\\y'; [c.description, c.runAsync, c.path].join()",
         "Other,true,x\\y"},
        {"[c.setAccelerator('Ctrl+Alt+K'), c.getAccelerator()].join()", "true,Ctrl+Alt+K"},
        {"[c.setAccelerator('Menu item\\tShift+F7'), c.getAccelerator()].join()", "true,Shift+F7"},
        {"[c.setAccelerator('Ctrl+Nothing'), c.getAccelerator()].join()", "false,"},
        {"Application.type + ' ' + Application.name", "Application Tovan"},
        {"Application.defaultFileType = 'java'; Application.defaultFileType", ".java"},
        {"Application.defaultFileType = '.txt'; Application.defaultFileType", ".txt"},
        {"Application.addNewMenuDialogItem('a/b', 'x.script')",
         "error: Invalid item name parameter in call to Application.addNewMenuDialogItem(). A name names a folder "
         "of its own and may not contain \"/\", \"\\\" or \"..\""},
        {"Application.addCreateCustomType('Applet', 'Applet/onCreate.script')", "undefined"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluate(c.expression), c.expected) << c.expression.toStdString();
    EXPECT_EQ(types.defaultExtension(), ".txt");
    ASSERT_EQ(types.chooserItems().size(), 1u);
    EXPECT_EQ(types.chooserItems().front()->newFileName(), "Applet");
}

TEST_F(ApplicationTest, RegisterAcceleratorFilesOneCommandPerScriptAndType)
{
    const struct {
        QString call;
        QString result;
        QString outputLine;
    } refusals[] = {
        {"registerAccelerator('Ctrl+K', 'Commands/Format', '.j*')", "false",
         "Application.registerAccelerator() does not accept a wildcard filter parameter.\r\n"},
        {"registerAccelerator('Ctrl+K', 'Commands/None', '.java')", "false",
         "Cannot open script \"Commands/None\" in call to Application.registerAccelerator()\r\n"},
        {"registerAccelerator('Ctrl+K', 'Commands/Format', '.nothing')", "false",
         "Error: no file type \".nothing\" in call to Application.registerAccelerator()\r\n"},
    };
    for (const auto &c : refusals) {
        output.clear();
        EXPECT_EQ(evaluate("Application." + c.call), c.result) << c.call.toStdString();
        EXPECT_EQ(output.joined(), c.outputLine) << c.call.toStdString();
    }
    EXPECT_EQ(javaCommands().count(), 0);

    EXPECT_EQ(evaluate("Application.registerAccelerator('Ctrl+Alt+K', 'Commands/Format', '.java', true)"), "true");
    EXPECT_EQ(evaluate("Application.registerAccelerator('Shift+F2', 'Commands/Format')"), "true");
    // The same script again for the same type: the one command takes the new key.
    EXPECT_EQ(evaluate("Application.registerAccelerator('F9', 'Commands/Format', 'java')"), "true");

    ASSERT_EQ(javaCommands().count(), 1);
    const auto java = filed(javaCommands(), command);
    ASSERT_TRUE(java);
    EXPECT_EQ(java->number(), 25000);
    EXPECT_EQ(java->key(), KeyText::parse("F9"));
    EXPECT_FALSE(java->runAsync());
    const auto main = filed(types.mainWindowCommands(), command);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->number(), 20000);
    EXPECT_EQ(main->getAccelerator(), "Shift+F2");
}

TEST_F(ApplicationTest, KeyChangesAndUpdateAcceleratorsMarkTheTablesForRebuilding)
{
    EXPECT_EQ(evaluate("Application.registerAccelerator('F9', 'Commands/Format', '.java')"), "true");
    const auto allRebuilt = [this] {
        types.mainWindowCommands().acceleratorsRebuilt();
        for (const auto &type : types.types())
            type->commands().acceleratorsRebuilt();
    };
    const auto dirtyTables = [this] {
        QStringList dirty;
        if (types.mainWindowCommands().acceleratorsDirty())
            dirty << "main";
        for (const auto &type : types.types())
            if (type->commands().acceleratorsDirty())
                dirty << type->scriptType();
        return dirty.join(u',');
    };
    const struct {
        QString script;
        QString dirty;
    } cases[] = {
        {"Application.updateAccelerators('.java')", "java"},
        {"Application.updateAccelerators('TXT')", "txt"},
        {"Application.updateAccelerators('.main')", "main"},
        {"Application.updateAccelerators('.none')", "txt,info,java,output,script,html,js,wrl"},
        {"Application.updateAccelerators()", "txt,info,java,output,script,html,js,wrl"},
        {"newCommand('Commands/Format').setAccelerator('F3')", ""},
    };
    for (const auto &c : cases) {
        allRebuilt();
        evaluate(c.script);
        EXPECT_EQ(dirtyTables(), c.dirty) << c.script.toStdString();
    }
    // A filed command whose key changes, here or by a script that still holds it, marks its own table.
    allRebuilt();
    filed(javaCommands(), command)->setAccelerator("Ctrl+F9");
    EXPECT_EQ(dirtyTables(), "java");
}

} // namespace
