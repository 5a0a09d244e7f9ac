// The Application object's document-type and key-binding members, the Command and DocumentTemplate objects they
// hand out, over a real Tools folder, a real ActiveFileTypes.map and the registry of the standard document types.
#include "HostFixture.h"

#include "app/DocumentTypeRegistry.h"
#include "objects/Application.h"
#include "objects/Command.h"
#include "objects/DocumentTemplate.h"

#include <QFileInfo>

using namespace tovan;
using namespace tovan::test;

namespace {

// Every test expression passes through evaluate(text), so results are compared as text.
// String(undefined) gives "undefined", and a thrown error is caught and answered as "error: "
// followed by its description.
const QByteArray evaluator = "!!script\n"
                             "function evaluate(text) {\n"
                             "    try { return String(eval(text)); } catch (e) { return 'error: ' + e.description; }\n"
                             "}\n"
                             "!!/script\n";

class ApplicationTest : public HostFixture
{
protected:
    // Order matters: the standard types are registered before the Application object is built over
    // them. The classes are registered before that object is published as the shared Application
    // item the scripts reach.
    ApplicationTest()
    {
        types.registerStandardTypes(nullptr);
        CXApplication::registerClasses(environment);
        environment.setSharedObject(SharedItem::Application,
                                    std::make_shared<CXApplication>(environment, types, &mapFiles));
        // writeScript answers the script's path. command is compared with c.path and is used as
        // the key into command tables.
        command = writeScript("Commands/Format.script", "function DoCommand(id, data) {}\n");
        script = prepared(writeScript("evaluate.script", evaluator));
    }

    // Only a failure of the call itself fails the expectation, printing everything written to
    // output. Errors thrown inside the expression come back as text from the evaluator.
    QString evaluate(const QString &expression)
    {
        const ScriptValue argument[] = {ScriptValue(expression)};
        const ScriptCall call = script->call(QStringLiteral("evaluate"), argument);
        EXPECT_TRUE(call.succeeded) << output.joined().toStdString();
        return call.result.stringPayload();
    }

    // Answers null when the table has no entry for name or when its command is not a CXCommand.
    std::shared_ptr<CXCommand> filed(CommandTable &table, const QString &name)
    {
        const CommandTable::Entry *entry = table.find(name);
        return entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    }

    CommandTable &javaCommands() { return types.typeForExtension("java")->commands(); }

    // Built from the fixture's tools folder and output, and declared before command and script;
    // the constructor body relies on it being ready.
    DocumentTypeRegistry types{tools.file("Tools"), output};
    QString command;
    std::shared_ptr<CXScript> script;
};

// The cases run in order in one script whose globals persist, so the c made in the first case is
// the command the later cases change. The path case sends one backslash between x and y through
// two levels of escaping and expects it back as x\y.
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
    // After the cases the registry keeps the last assignment, '.txt'. The earlier 'java' was
    // answered as '.java', with the dot added.
    EXPECT_EQ(types.defaultExtension(), ".txt");
    // addCreateCustomType made exactly one chooser item, named by its first argument.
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
    // output is cleared before each refusal, so the check sees only that call's line with its \r\n
    // ending.
    for (const auto &c : refusals) {
        output.clear();
        EXPECT_EQ(evaluate("Application." + c.call), c.result) << c.call.toStdString();
        EXPECT_EQ(output.joined(), c.outputLine) << c.call.toStdString();
    }
    // None of the refusals filed a command in the java type's table.
    EXPECT_EQ(javaCommands().count(), 0);

    EXPECT_EQ(evaluate("Application.registerAccelerator('Ctrl+Alt+K', 'Commands/Format', '.java', true)"), "true");
    // With no filter the command goes to the main window's table, not to any type's table.
    EXPECT_EQ(evaluate("Application.registerAccelerator('Shift+F2', 'Commands/Format')"), "true");
    // The same script again for the same type: the one command takes the new key.
    EXPECT_EQ(evaluate("Application.registerAccelerator('F9', 'Commands/Format', 'java')"), "true");

    // Two registrations for .java left one command. It carries the key from the later call, F9,
    // and the test expects runAsync to be false.
    ASSERT_EQ(javaCommands().count(), 1);
    const auto java = filed(javaCommands(), command);
    ASSERT_TRUE(java);
    // The expected numbers differ by table: 25000 for the command in the java type's table, 20000
    // for the one in the main window's table.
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
    // Clears the rebuild flag of every table before each case, so the dirty list shows only what
    // that case marked.
    const auto allRebuilt = [this] {
        types.mainWindowCommands().acceleratorsRebuilt();
        for (const auto &type : types.types())
            type->commands().acceleratorsRebuilt();
    };
    // Lists "main" first, then each type's script type in registry order, joined by commas. An
    // empty string means no table is marked.
    const auto dirtyTables = [this] {
        QStringList dirty;
        if (types.mainWindowCommands().acceleratorsDirty())
            dirty << "main";
        for (const auto &type : types.types())
            if (type->commands().acceleratorsDirty())
                dirty << type->scriptType();
        return dirty.join(u',');
    };
    // '.java' and 'TXT' show the type is found with or without the dot and in either case. '.main'
    // names the main window's table. An unknown extension, or no argument, marks every type but
    // not the main table. A key set on an unfiled command marks nothing.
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

// Script-defined types: a bad filter is refused, an active one becomes a type that files match and the map records,
// and one switched off in the map file on disk makes no type while its object still comes back, finding none.
TEST_F(ApplicationTest, CreateDocumentTypeMakesTypesTheMapFileSwitchesOn)
{
    {
        // Written through a separate service on the same data folder and then released, so Ruby
        // file is switched off on disk before createDocumentType runs.
        MapFileService earlier(data.path(), output);
        earlier.activeFileTypesMap()->setValue("Ruby file", ScriptValue(false));
        earlier.releaseAll();
    }
    // Only one type is expected beyond this count: the filter without a leading dot is refused,
    // and Ruby file is switched off.
    const auto typeCount = types.types().size();
    const struct {
        QString expression;
        QString expected;
    } cases[] = {
        {"Application.createDocumentType('Python file', 'Python', 'Python Files (*.py)', 'py')",
         "error: Invalid filter parameter in call to Application.createDocumentType(). A filter must start with a '.'"},
        {"t = Application.createDocumentType('Python file', 'Python', 'Python Files (*.py)', '.py', 'text');"
         "[t.type, t.getFileType(), t.getFileTypeName()].join()",
         "DocumentTemplate,py,Python file"},
        {"t = Application.createDocumentType('Ruby file', 'Ruby', 'Ruby Files (*.rb)', '.rb');"
         "[t.type, t.getFileType(), t.getFileTypeName(), t.getCallbackFolder()].join()",
         "DocumentTemplate,,,"},
        {"Application.getDocumentTemplate('rb')", "undefined"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluate(c.expression), c.expected) << c.expression.toStdString();

    ASSERT_EQ(types.types().size(), typeCount + 1);
    // The upper-case .PY path still finds Python file, so the extension is matched regardless of
    // case.
    const CEditorMultiDocTemplate *python = types.bestMatch("/work/Tool.PY").type;
    ASSERT_TRUE(python);
    EXPECT_EQ(python->newFileName(), "Python file");
    EXPECT_EQ(python->editorClass(), "CTextEdit");
    EXPECT_TRUE(QFileInfo(python->handlerFolder()).isDir());
    EXPECT_EQ(types.typeForExtension("rb"), nullptr);

    // The fixture's maps are released and read again through a new service, so the values checked
    // are the ones on disk: Python file switched on, Ruby file still off.
    mapFiles.releaseAll();
    MapFileService later(data.path(), output);
    const auto activeTypes = later.activeFileTypesMap();
    EXPECT_EQ(activeTypes->lookup("Python file").toBool(), true);
    EXPECT_EQ(activeTypes->lookup("Ruby file").toBool(), false);
}

// A DocumentTemplate finds its type again at every call: by extension in any spelling, by name among types that
// share an extension or have none, and not at all for an extension no type takes.
TEST_F(ApplicationTest, DocumentTemplatesAnswerForTheTypeTheyStandFor)
{
    // Taken before the script runs, to compare with what the template answers as its callback
    // folder.
    const QString javaFolder = types.typeForExtension("java")->handlerFolder();
    // Python and Jython share .py, and Makefile has an empty extension. jython and make stay as
    // script globals for the cases below.
    evaluate("Application.createDocumentType('Python file', 'Python', 'Python Files (*.py)', '.py');"
             "jython = Application.createDocumentType('Jython file', 'Jython', 'Jython Files (*.py)', '.py');"
             "make = Application.createDocumentType('Makefile', 'Makefile', 'Makefiles', '')");
    // getDocumentTemplate('py') answers Python file, the first of the two .py types to be
    // registered. The list gives the standard types in registry order, then the three made here.
    const struct {
        QString expression;
        QString expected;
    } cases[] = {
        {"j = Application.getDocumentTemplate('.JAVA'); [j.type, j.getFileType(), j.getFileTypeName()].join()",
         "DocumentTemplate,java,Java file"},
        {"j.getCallbackFolder()", javaFolder},
        {"Application.getDocumentTemplate('py').getFileTypeName()", "Python file"},
        {"jython.getFileTypeName() + ' ' + jython.getFileType()", "Jython file py"},
        {"make.getFileTypeName() + ' [' + make.getFileType() + ']'", "Makefile []"},
        {"Application.getDocumentTemplate('')", "undefined"},
        {"Application.getDocumentTemplate('nothing')", "undefined"},
        {"l = Application.getDocumentTemplateList(); a = [];"
         "for (i = 0; i < l.count; i++) a.push(l.item(i).getFileTypeName()); a.join()",
         "Text file,Info file,Java file,Output file,Script file,HTML file,JavaScript file,VRML file,Python file,"
         "Jython file,Makefile"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluate(c.expression), c.expected) << c.expression.toStdString();

    // An object whose extension no type takes (as when its type is gone) answers empty for every member.
    const CXDocumentTemplate orphan(types, ".gone", "Java file");
    EXPECT_EQ(orphan.documentType(), nullptr);
    EXPECT_EQ(QStringList({orphan.fileType(), orphan.fileTypeName(), orphan.callbackFolder()}).join(u','), ",,");
}

} // namespace

TEST_F(ApplicationTest, AKeyTextThatNamesNoKeyIsRefused)
{
    EXPECT_EQ(evaluate("Application.registerAccelerator('Ctrl+Nothing', 'Commands/Format', '.java')"), "false");
    EXPECT_EQ(evaluate("Application.registerAccelerator('', 'Commands/Format', '.java')"), "false");
    // Both calls answered false, yet the java table is expected to hold the command afterwards,
    // with an empty key.
    const auto java = filed(javaCommands(), command);
    ASSERT_TRUE(java);
    EXPECT_TRUE(java->key().isEmpty());
}

TEST_F(ApplicationTest, WithoutTheMainWindowItsMembersAnswerFalseMinusOneOrNothing)
{
    // This fixture has no main window. Key code 65 is the only case here that makes
    // simulateKeyPress answer true.
    const struct {
        const char *expression;
        const char *expected;
    } cases[] = {
        {"showOutputPanel(false)", "false"},
        {"showWorkspacePanel(true)", "false"},
        {"selectWorkspaceTab(0)", "false"},
        {"getWorkspaceTabIndex()", "-1"},
        {"addWorkspaceTab('Src', '*.java', '/tmp')", "false"},
        {"getRegistryValue('HKEY_CLASSES_ROOT', 'x', '')", "undefined"},
        {"setRegistryValue('HKEY_CLASSES_ROOT', 'x', '', 'v')", "false"},
        {"getClipboardText()", "undefined"},
        {"getHotkey('Commands/Format')", ""},
        {"getHotkeyList().count", "0"},
        {"simulateKeyPress(0, false, false)", "false"}, // codes are 1 to 254
        {"simulateKeyPress(255, true, false)", "false"},
        {"simulateKeyPress(65, false, false)", "true"},
        {"isKeyDown(65)", "false"},
        {"getNextKey(10)", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluate(QStringLiteral("Application.") + c.expression), c.expected) << c.expression;
}

TEST_F(ApplicationTest, SmartKeyHandlersAreFiledWithTheirStoredActiveState)
{
    writeScript("Keys/Brace.script", "function OnKey() {}\n");
    // The stored state is keyed by the type's script type followed by the key, here "java" and
    // "{". It is set before registration so the handler picks it up.
    mapFiles.smartKeysActiveStateMap()->setValue(QStringLiteral("java{"), ScriptValue(false));
    EXPECT_EQ(evaluate("Application.registerSmartKeyHandler('.java', '{', 'Keys/Brace', 'Brace')"), "true");
    // '*' files the handler with every type that is neither a chooser item nor an output type, as
    // the loop below checks. The trailing false leaves it inactive.
    EXPECT_EQ(evaluate("Application.registerSmartKeyHandler('*', '(', 'Keys/Brace', 'Paren', false)"), "true");
    output.clear();
    EXPECT_EQ(evaluate("Application.registerSmartKeyHandler('.java', '[', 'Keys/None', 'None')"), "false");
    EXPECT_EQ(output.joined(), "Error: script path \"Keys/None\" is not valid in call to registerOnKeyHandler\r\n");

    const SmartKeyTable &java = types.typeForExtension(".java")->smartKeys();
    ASSERT_EQ(java.entries().size(), 2);
    EXPECT_EQ(java.find("{")->title, "Brace");
    EXPECT_FALSE(java.find("{")->active); // the stored choice, not the default
    EXPECT_EQ(java.find("{")->handlerPath, tools.file("Keys/Brace.script"));
    EXPECT_FALSE(java.find("(")->active);
    for (const auto &type : types.types())
        if (!type->isChooserItem() && !type->isOutputType())
            EXPECT_TRUE(type->smartKeys().find("(")) << type->scriptType().toStdString();
}

TEST_F(ApplicationTest, AScheduledCallRunsOnceWithItsValueUnlessKilledFirst)
{
    // main schedules a function that appends its value and ';' to the global calls, and answers
    // schedule's result.
    auto timed = prepared(writeScript("timed.script", "function main(seconds, value) {\n"
                                                      "    return Application.schedule(function (v) {"
                                                      " setGlobal('calls', getGlobal('calls', '') + v + ';'); },"
                                                      " seconds, value);\n"
                                                      "}\n"
                                                      "function kill() { Application.killScheduledEvents(); }\n"));
    const auto schedule = [&](ScriptValue seconds, int value) {
        const ScriptValue arguments[] = {seconds, ScriptValue(value)};
        // A result that is missing or not a boolean counts as false.
        return timed->call(QStringLiteral("main"), arguments).result.toBool().value_or(false);
    };
    const auto calls = [&] { return globals->get("calls").value_or(ScriptValue()).stringPayload(); };
    // A reference into the Application object's scheduler, kept alive by the shared Application
    // item.
    const auto &scheduled =
        std::dynamic_pointer_cast<CXApplication>(environment.sharedObject(SharedItem::Application))->scheduledCalls();

    // -1 seconds is refused. 1e12 is accepted and stays pending. 0.05 fires once, giving "7;" and
    // leaving only the 1e12 call pending.
    EXPECT_FALSE(schedule(ScriptValue(-1), 1));
    EXPECT_TRUE(schedule(ScriptValue(1e12), 2)); // far beyond one timer's reach: still waiting, never wrapped
    EXPECT_TRUE(schedule(ScriptValue(0.05), 7));
    EXPECT_TRUE(waitFor([&] { return !calls().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls(), "7;");
    EXPECT_EQ(scheduled.pendingCount(), 1);

    // A call scheduled right before the kill stops too.
    EXPECT_TRUE(schedule(ScriptValue(0), 8));
    // The call scheduled with 0 seconds is killed before events are processed. Nothing is pending
    // afterwards, and after 50 ms and another processEvents calls is still "7;".
    timed->call(QStringLiteral("kill"), {});
    EXPECT_EQ(scheduled.pendingCount(), 0);
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls(), "7;");
}
