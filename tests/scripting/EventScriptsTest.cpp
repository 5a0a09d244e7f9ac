/*
 * Tests for the event scripts run on file and document-type events. The fixture makes every script
 * share one TestHost and gives each document a TestEditor that carries the document's path. The
 * scripts written by `writeRecorder` each alert their base name followed by their arguments, so
 * `calls()` lists the event order with the arguments. Tests either drive a DocumentFile through
 * read, save and close, or call FileEventScripts and DocumentTypeEventScripts directly, then
 * compare the call list, output lines and prompt texts.
 */
#include "ScriptFixture.h"

#include "editor/DocumentFile.h"
#include "editor/SourceDoc.h"
#include "scripting/DocumentTypeEventScripts.h"
#include "scripting/FileEventScripts.h"
#include "scripting/ScriptHandlerCache.h"

#include <QDirIterator>

using namespace tovan;
using namespace tovan::test;

namespace {

// Every event script writes what it was given through one shared Host, and the documents' Editor objects carry
// their document's path, so the tests read the order of the calls and their arguments from one list.
class EventScriptsTest : public ScriptFixture
{
protected:
    EventScriptsTest()
    {
        // Returning the same host for every script puts all alerts into one list, whatever order
        // the scripts run in.
        environment.setHostFactory([this](CXScript &) { return sharedHost; });
        environment.setEditorFactory(
            [](CSourceDoc &document) { return std::make_shared<TestEditor>(document.path()); });
    }

    // A script that alerts its event name and arguments; editors show as their path, and `result` is returned.
    void writeRecorder(const QString &relative, const char *entryPoint, const QByteArray &result = {})
    {
        // For example, "EventHandlers/File/onSaveFile.script" gives "onSaveFile", the first word
        // of each recorded call.
        const QByteArray name = QFileInfo(relative).completeBaseName().toUtf8();
        // With `result` "false", the generated function ends with `return false;`. An empty
        // `result` adds no return statement, so the script returns nothing.
        writeScript(relative, "function " + QByteArray(entryPoint) + "() {\n"
                              "  var parts = ['" + name + "'];\n"
                              "  for (var i = 0; i < arguments.length; ++i)\n"
                              "    parts.push(arguments[i] && arguments[i].type == 'Editor' ? editorName(arguments[i])"
                              " : String(arguments[i]));\n"
                              "  alert(parts.join(' '));\n"
                              + (result.isEmpty() ? QByteArray() : "  return " + result + ";\n") + "}\n");
    }

    QStringList calls() const { return sharedHost->alerts(); }

    std::shared_ptr<TestHost> sharedHost = std::make_shared<TestHost>();
    // Built after the fixture's `environment`, on which it depends.
    FileEventScripts fileEvents{environment};
};

TEST_F(EventScriptsTest, OpenSaveAndCloseRunTheGlobalAndTypeScriptsInOrderWithTheirArguments)
{
    for (const char *name : {"onOpenFile", "onSaveFile", "onPostSaveFile", "onCloseFile"})
        writeRecorder(QStringLiteral("EventHandlers/File/%1.script").arg(name), "OnNotify");
    for (const char *name : {"onPreSaveFile", "onSaveFile", "onCloseFile"})
        writeRecorder(QStringLiteral("EventHandlers/Java file/%1.script").arg(name), "OnNotify");
    // This is the only recorder with a return value. Its OnEvent answers false.
    writeRecorder(QStringLiteral("EventHandlers/Java file/onPreprocess.script"), "OnEvent", "false");

    ScratchDir files;
    const QString path = files.write("A.java", "class A {}\n");
    CSourceDoc document(48);
    document.setDocumentType({QStringLiteral("Java file"), QStringLiteral("CJavaSourceEdit"), QStringLiteral(".java")});
    // Routing events through `fileEvents` is what makes the read, save and close calls below run
    // the scripts.
    DocumentFile file(document, FileServices{output, prompt, nullptr, nullptr, &fileEvents, {}}, FileOptions{});
    file.setEditorVisible(true);

    ASSERT_TRUE(file.read(path));
    // The `true` passed to `save` appears as the extra argument of each save-related call below.
    ASSERT_EQ(file.save(true), DocumentFile::SaveResult::Saved);
    file.close();

    // For the same event, the global script runs before the document type's script. On save, the
    // global onSaveFile runs before writing and the type's runs after onPreSaveFile.
    EXPECT_EQ(calls(), QStringList({
                           "onOpenFile " + path,
                           "onSaveFile " + path + " true",    // the global script before writing
                           "onPreSaveFile " + path + " true",
                           "onSaveFile " + path + " true",    // the type's script after writing
                           "onPreprocess " + path,
                           "onPostSaveFile " + path + " true",
                           "onCloseFile " + path,
                           "onCloseFile " + path + " undefined",
                       }));
    EXPECT_TRUE(output.lines().isEmpty()) << output.lines().join(u'\n').toStdString();
    EXPECT_TRUE(prompt.texts.isEmpty());
}

TEST_F(EventScriptsTest, MissingScriptsAreSilentlyTheBuiltInBehaviour)
{
    ScratchDir files;
    const QString path = files.write("notes.txt", "text\n");
    CSourceDoc document(48);
    document.setDocumentType({QStringLiteral("Text file"), {}, QStringLiteral(".txt")});
    DocumentFile file(document, FileServices{output, prompt, nullptr, nullptr, &fileEvents, {}}, FileOptions{});
    file.setEditorVisible(true);

    // With no scripts present, the pre-open event reports not handled.
    EXPECT_FALSE(fileEvents.onPreOpenFile(path));
    ASSERT_TRUE(file.read(path));
    ASSERT_EQ(file.save(), DocumentFile::SaveResult::Saved);
    EXPECT_FALSE(fileEvents.onReadOnlyStatusChanged(document));
    file.close();

    EXPECT_TRUE(output.lines().isEmpty()) << output.lines().join(u'\n').toStdString();
    EXPECT_TRUE(prompt.texts.isEmpty());
    // Every step below succeeds with no alerts, no output and no prompts.
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(EventScriptsTest, TheTypeConfigureScriptReplacesTheGlobalOneAndSeesTheFirstCharacters)
{
    writeRecorder(QStringLiteral("EventHandlers/File/onConfigureEditor.script"), "OnNotify");
    writeRecorder(QStringLiteral("EventHandlers/Java file/onConfigureEditor.script"), "OnNotify");
    CSourceDoc java(48);
    java.setPath(QStringLiteral("/p/A.java"));
    java.setDocumentType({QStringLiteral("Java file"), {}, QStringLiteral(".java")});
    CSourceDoc plain(48);
    plain.setPath(QStringLiteral("/p/notes"));

    // The Java document runs only its type's script. `plain` has no document type, so it gets the
    // global script. The second argument is the text passed in.
    fileEvents.onConfigureEditor(java, "package p;");
    fileEvents.onConfigureEditor(plain, "plain");

    EXPECT_EQ(calls(), QStringList({"onConfigureEditor /p/A.java package p;", "onConfigureEditor /p/notes plain"}));
}

TEST_F(EventScriptsTest, OnEventResultsDecideAsBooleans)
{
    // `complaint` marks the case where a message box is expected for a script that returned
    // nothing.
    const struct { const char *result; bool expected; bool complaint; } cases[] = {
        {"true", true, false},
        {"false", false, false},
        {"1", true, false},
        {"'yes'", false, false},     // not a boolean: not handled
        {"", false, true},          // nothing returned: the message box, not handled
        {"undefinedName", false, false}, // the script fails: not handled
    };
    CSourceDoc document(48);
    document.setPath(QStringLiteral("/p/A.java"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        writeRecorder(QStringLiteral("EventHandlers/File/onPreOpenFile.script"), "OnEvent", c.result);
        writeRecorder(QStringLiteral("EventHandlers/File/onReadOnlyStatusChanged.script"), "OnEvent", c.result);
        // Clearing the handler cache makes the rewritten scripts load fresh for each case.
        environment.handlers().clear();
        prompt.texts.clear();

        EXPECT_EQ(fileEvents.onPreOpenFile(QStringLiteral("/p/A.java")), c.expected);
        EXPECT_EQ(fileEvents.onReadOnlyStatusChanged(document), c.expected);
        // When nothing is returned, each of the two events shows one message box, so two prompt
        // texts are expected.
        EXPECT_EQ(prompt.texts.size(), c.complaint ? 2 : 0) << prompt.texts.join(u'\n').toStdString() << output.joined().toStdString();
    }
}

TEST_F(EventScriptsTest, DocumentTypeScriptsDecideFileNewAndDefaultDirectories)
{
    using Outcome = DocumentTypeScripts::CreationOutcome;
    DocumentTypeEventScripts typeEvents(environment);
    const QString creation = QStringLiteral("/EventHandlers/Text file/onCreate.script");
    // No creation script exists yet, so the outcome is NotRun.
    EXPECT_EQ(typeEvents.runCreationScript(creation), Outcome::NotRun);

    // false means GoOn, true or any other returned value means Handled, and a thrown error means
    // NotRun.
    const struct { const char *body; Outcome expected; } cases[] = {
        {"return false;", Outcome::GoOn},
        {"return true;", Outcome::Handled},
        {"return 'made';", Outcome::Handled},
        {"throw new Error('broken');", Outcome::NotRun},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        // `mid(1)` drops the leading slash, giving the path relative to the tools folder that
        // `writeScript` expects.
        writeScript(creation.mid(1), "function OnEvent() { " + QByteArray(c.body) + " }\n");
        // Invalidating just this script makes the next call load the new body.
        environment.handlers().invalidate(creation);
        EXPECT_EQ(typeEvents.runCreationScript(creation), c.expected);
    }

    EXPECT_EQ(typeEvents.defaultDirectory(QStringLiteral("open file"), QStringLiteral(".java")), std::nullopt);
    writeScript("EventHandlers/Directory/onDefaultDirectory.script",
                "var used = '';\n"
                "function OnEvent(reason, text) { return reason == 'open file' ? '/src/' + text + used : false; }\n"
                "function OnNotify(path) { used = path; }\n");
    // The script returns false for any reason other than 'open file', which surfaces as no
    // directory.
    EXPECT_EQ(typeEvents.defaultDirectory(QStringLiteral("save file"), QStringLiteral(".java")), std::nullopt);
    // This runs OnNotify, which stores "/last" in the script's `used` variable. That variable
    // persists into the next OnEvent call.
    typeEvents.directoryUsed(QStringLiteral("/last"));
    // The result is '/src/' + 'java' + '/last' = "/src/java/last".
    EXPECT_EQ(typeEvents.defaultDirectory(QStringLiteral("open file"), QStringLiteral("java")),
              QStringLiteral("/src/java/last"));
}

TEST_F(EventScriptsTest, ShippedEventScriptsLoadCleanlyAndEveryOnEventAnswersExplicitly)
{
    // The shipped tools are found under the source tree named by TOVAN_SOURCE_DIR.
    const QString shippedTools = qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/dist/Tools");
    ScriptEnvironment shipped(output, prompt, shippedTools);
    QDirIterator scripts(shippedTools + QStringLiteral("/EventHandlers"), {QStringLiteral("*.script")}, QDir::Files,
                         QDirIterator::Subdirectories);
    int onEvents = 0;
    while (scripts.hasNext()) {
        const QString path = scripts.next();
        SCOPED_TRACE(path.toStdString());
        const auto script = CXScript::create(shipped);
        ASSERT_TRUE(script->load(path));
        ASSERT_TRUE(script->prepare());
        // Scripts without OnEvent are only checked to load and prepare.
        if (!script->hasFunction(QStringLiteral("OnEvent")))
            continue;
        ++onEvents;
        const ScriptValue arguments[] = {ScriptValue(QStringLiteral("open file")), ScriptValue(QStringLiteral(".java"))};
        const ScriptCall call = script->call(QStringLiteral("OnEvent"), arguments);
        EXPECT_TRUE(call.succeeded);
        EXPECT_FALSE(call.result.isEmpty()); // an explicit answer, never the "did not return a result" box
    }
    // At least one shipped script must define OnEvent, so the loop cannot pass without checking
    // anything.
    EXPECT_GT(onEvents, 0);
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();
}

} // namespace
