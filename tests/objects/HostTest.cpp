/*
 * Drives the Host members from scripts written into the fixture's scratch Tools folder. The shared
 * evaluator script evals an expression with the Host members in scope and answers text or an error
 * description, so each result and error message is compared as a string. Other tests run scripts
 * both in place and on worker threads through the running-jobs list, using waitFor to keep the
 * main thread serving worker hops. They also list directories into File objects, and start
 * programs with arguments that no shell reads.
 */
#include "HostFixture.h"

#include "objects/List.h"

#include <QDir>
#include <QFileInfo>

using namespace tovan;
using namespace tovan::test;

namespace {

// A script whose `evaluate(text)` runs an expression with the Host members as globals and answers its value as
// text, or "error: " and the description of the error it raised.
const QByteArray evaluator = "!!param name = value\n"
                             "!!script\n"
                             "function evaluate(text) {\n"
                             "    try { return String(eval(text)); } catch (e) { return 'error: ' + e.description; }\n"
                             "}\n"
                             "!!/script\n";

class HostTest : public HostFixture
{
protected:
    // Passes the expression as the one argument of `evaluate`. If the call fails, the captured
    // output is printed. The string payload is the script's String() result or its "error: " text.
    QString evaluate(std::shared_ptr<CXScript> &script, const QString &expression)
    {
        const ScriptValue argument[] = {ScriptValue(expression)};
        const ScriptCall call = script->call(QStringLiteral("evaluate"), argument);
        EXPECT_TRUE(call.succeeded) << output.joined().toStdString();
        return call.result.stringPayload();
    }
};

TEST_F(HostTest, MembersAnswerValuesAndRaiseTheirErrors)
{
    auto script = prepared(writeScript("evaluate.script", evaluator));
    const QString tools = environment.tools().shipped();
    // getParameter is case sensitive. encodeHex pads with NUL characters, and the four-byte case
    // shows the order in which its bytes come out. replaceInString('abcdef', 1, 2, 'XY') swaps the
    // two characters from index 1, giving aXYdef; a range past the end answers undefined, and a
    // negative value raises an error. searchInString answers the match as key and its index as
    // value, counting ä as one character. getMapFile adds ".map" when it is missing, so 'Prefs'
    // and 'Prefs.map' are one file. newAssociation's value 2 and two empty counts join to "200".
    const struct {
        QString expression;
        QString expected;
    } cases[] = {
        {"type + ' ' + appName + ' ' + appVersion", "Host Tovan 280"},
        {"getParameter('name')", "value"},
        {"getParameter('Name')", "undefined"},
        {"getData('missing.java')", "undefined"},
        {"encodeHex(65, 1)", "A"},
        {"encodeHex(65, 2) === 'A\\u0000'", "true"},
        {"encodeHex(0x41424344, 4)", "DCBA"},
        {"replaceInString('abcdef', 1, 2, 'XY')", "aXYdef"},
        {"replaceInString('abc', 2, 5, 'x')", "undefined"},
        {"replaceInString('abc', -1, 1, 'x')", "error: Invalid parameter 2 in call to Host.replaceInString()"},
        {"replaceInString('abc', 0, -1, 'x')", "error: Invalid parameter 3 in call to Host.replaceInString()"},
        {"replaceInString('abc', 'one', 1, 'x')",
         "error: Cannot comvert parameter 2 in call to Host.replaceInString() to an integer"},
        {"var m = searchInString('hello world', 'o'); m.key + '@' + m.value", "o@4"},
        {"searchInString('hello world', 'o', 5).value", "7"},
        {"searchInString('abc', 'a', 0).value", "0"},
        {"searchInString('abc', 'a', 3)", "undefined"},
        {"searchInString('ABC', 'b', 0, false).value", "1"},
        {"searchInString('\\u00e4bc', 'c').value", "2"},
        {"searchInString('abc', 'b', -1)", "error: Invalid parameter 3 in call to Host.searchInString()"},
        {"searchInString('abc', '[', 0)", "error: Invalid regular expression in searchInString()"},
        {"getRelativePath('/a/b/c.txt', '/a')", "b/c.txt"},
        {"getRelativePath('b/c.txt', '/a')", ""},
        {"pathExists('" + tools + "') + ' ' + pathExists('" + tools + "/none')", "true false"},
        {"getGlobal('missing', 7)", "7"},
        {"setGlobal('k', 5) && getGlobal('k')", "5"},
        {"getGlobalMap().lookup('k')", "5"},
        {"removeGlobal('k') + ' ' + removeGlobal('k')", "true false"},
        {"setGlobal()", "error: Invalid parameter 1 in call to Host.setGlobal()"},
        {"getEditor('x')", "error: Cannot comvert parameter 1 in call to Host.getEditor() to an integer"},
        {"getMapFile('Prefs').add('a', 1); getMapFile('Prefs.map').lookup('a')", "1"},
        {"getMapFile('x.txt')", "error: Parameter 1 \"\nx.txt\" in call to getMapFile() is not a .map file"},
        {"getIndexFile('x.txt')", "error: Parameter 1 \"\nx.txt\" in call to getIndexFile() is not an .index file"},
        {"getIndexFile('Topics').type", "IndexFile"},
        {"getLayout('page.txt')", "error: Parameter 1 \"\npage.txt\" in call to getLayout() is not a .layout file"},
        {"newLayout('page.layout')", "undefined"},
        {"'' + newAssociation('k', 2).value + newList().count + newMap().count", "200"},
        {"newTool().type + newProcess().type", "ToolProcess"},
        {"newFile('\\\\tmp\\\\x.java').fileType", "java"},
        {"editList('t', 'm', 5)", "error: Invalid parameter 3 in call to editList(). Expected List object."},
        {"chooseOptions('t', 'm')",
         "error: Invalid parameter 3 in call to Host.chooseOptions(). Expected List object."},
        {"prompt('asked')", "undefined"},
        {"run('nosuch')", "error: Cannot open script \"" + tools + "/nosuch.script\" in call to Host.run()"},
        {"run('evaluate.txt')", "error: Cannot open script \"" + tools + "/evaluate.txt\" in call to Host.run()"},
        {"newPackage('Bogus', '" + tools + "/pkg')",
         "error: Package type, \"Bogus\", is not a valid type in call to Host.newPackage()"},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(evaluate(script, testCase.expression), testCase.expected) << testCase.expression.toStdString();
    // The package type is refused before any folder is made.
    EXPECT_FALSE(QFileInfo::exists(tools + "/pkg"));
    // The trailing backslash on the source folder is accepted, and both folders are created.
    EXPECT_EQ(evaluate(script, "typeof newPackage('java', '" + tools + "/src\\\\', '" + tools + "/out')"), "object");
    EXPECT_TRUE(QFileInfo(tools + "/src").isDir() && QFileInfo(tools + "/out").isDir());
}

TEST_F(HostTest, RunsScriptsSynchronouslyAsynchronouslyAndAsObjects)
{
    // Each DoCommand run of Lib/sub adds one to the global 'ran', so the count shows how many runs
    // finished.
    writeScript("Lib/sub.script", "function DoCommand(id, data) { setGlobal('ran', getGlobal('ran', 0) + 1); }\n"
                                  "function twice(n) { return 2 * n; }\n");
    auto script = prepared(writeScript("main.script", evaluator));
    // A run without the second argument finishes before returning, so 'ran' is already 1.
    EXPECT_EQ(evaluate(script, "run('Lib/sub')"), "true");
    EXPECT_EQ(globals->get("ran"), ScriptValue(1));
    // A backslash separator and the ".script" extension name the same script as 'Lib/sub'.
    EXPECT_EQ(evaluate(script, "typeof getScriptObject('Lib\\\\sub.script')"), "object");
    // With true, the failure to open is also written to the output. The next assertion reads that
    // output line.
    EXPECT_EQ(evaluate(script, "getScriptObject('Lib/none', true)"), "undefined");
    EXPECT_EQ(output.lines().last(),
              "Cannot open script \"" + environment.tools().shipped() + "/Lib/none.script\" in call to Host.getScriptObject()\r\n");
    EXPECT_EQ(evaluate(script, "getScriptObject('Lib/none', false)"), "undefined");

    // An asynchronous run sees the same globals from its worker thread.
    EXPECT_EQ(evaluate(script, "run('Lib/sub', true)"), "true");
    EXPECT_TRUE(waitFor([&] { return globals->get("ran") == ScriptValue(2); }));
}

TEST_F(HostTest, WorkerWaitsEndOnStopAndExitAsksOnTheUserInterfaceThread)
{
    // The worker sets 'waiting' and then waits far longer than the test lasts, so only the stop
    // can end it.
    const QString path = writeScript("worker.script", "function DoCommand() { setGlobal('waiting', true); wait(600000);"
                                                      " setGlobal('after', true); }\n");
    ASSERT_TRUE(CXScript::runAsynchronously(environment, path));
    ASSERT_TRUE(waitFor([&] { return globals->contains("waiting"); }));
    // Stopping the head job ends the wait. The script goes no further, so 'after' is never set and
    // the job list empties.
    environment.runningJobs().stopHead();
    EXPECT_TRUE(waitFor([&] { return environment.runningJobs().isEmpty(); }));
    EXPECT_FALSE(globals->contains("after"));

    // exit shows its message through the prompt and ends the script before setGlobal runs.
    const QString exiting = writeScript("exit.script", "function DoCommand() { exit('Leaving now'); setGlobal('after', 1); }\n");
    ASSERT_TRUE(CXScript::runAsynchronously(environment, exiting));
    EXPECT_TRUE(waitFor([&] { return environment.runningJobs().isEmpty(); }));
    EXPECT_EQ(prompt.texts(), QStringList{"Leaving now"});
    // The prompt was shown once, on the main thread, even though a worker asked for it.
    EXPECT_EQ(prompt.onMainThread(), std::vector<bool>{true});
    EXPECT_FALSE(globals->contains("after"));
}

TEST_F(HostTest, ListsDirectoryFilesOncePerMatchingPattern)
{
    ScratchDir tree;
    tree.write("A.java", "");
    tree.write("notes.txt", "");
    tree.write("sub/B.java", "");
    auto script = prepared(writeScript("files.script", evaluator));
    // Sorts the item names, so order in the list doesn't matter. An empty answer splits into an
    // empty list.
    auto names = [&](const QString &call) {
        QStringList found = evaluate(script, "var l = " + call + "; var n = []; for (var i = 0; i < l.count; ++i)"
                                                                 " n.push(l.item(i).name); n.sort().join(' ')")
                                .split(u' ', Qt::SkipEmptyParts);
        return found;
    };
    const QString root = tree.path();
    // Patterns are split at ';', and each lists its own matches. So A.java comes once for "*.java"
    // and once for "*", and notes.txt once. With recursion, sub/B.java is added. An empty pattern
    // finds nothing, and a missing folder answers undefined.
    EXPECT_EQ(names("getDirectoryFiles('" + root + "', '*.java;*', false)"),
              QStringList({"A.java", "A.java", "notes.txt"}));
    EXPECT_EQ(names("getDirectoryFiles('" + root + "', '*.java', true)"), QStringList({"A.java", "B.java"}));
    EXPECT_EQ(names("getDirectoryFiles('" + root + "', '', true)"), QStringList());
    EXPECT_EQ(names("getDirectories('" + root + "')"), QStringList{"sub"});
    EXPECT_EQ(evaluate(script, "getDirectoryFiles('" + root + "/none', '*', true)"), "undefined");
    // A trailing slash on the folder is accepted. With one match, findNextFile answers false.
    EXPECT_EQ(evaluate(script, "var f = findFirstFile('" + root + "/', '*.java'); var n = [f.getFile().name];"
                               " n.push(findNextFile(f)); n.join(' ')"),
              "A.java false");
    EXPECT_EQ(evaluate(script, "findFirstFile('" + root + "', '*', true).getFile().name"), "sub");
    EXPECT_EQ(evaluate(script, "findNextFile('x')"),
              "error: Invalid parameter 1 in call to Host.findNextFile(). Expected FindFile object.");
}

TEST_F(HostTest, ExecuteStartsTheProgramWithArgumentsNoShellReads)
{
    ScratchDir target;
    auto script = prepared(writeScript("exec.script", evaluator));
    const QString dir = target.path();
    // Quotes group an argument; "$(...)" and ";" stay literal characters of the file names.
    EXPECT_EQ(evaluate(script, "execute('/usr/bin/touch', '\"" + dir + "/with space\" " + dir + "/x$(id);y')"), "true");
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(dir + "/x$(id);y"); }));
    EXPECT_TRUE(QFileInfo::exists(dir + "/with space"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 2);
    // A program that doesn't exist makes execute answer false.
    EXPECT_EQ(evaluate(script, "execute('" + dir + "/no-such-program', '')"), "false");
    // The 'open' verb runs the program given as the third argument on the path. The 'print' verb
    // answers false.
    EXPECT_EQ(evaluate(script, "shellExecute('open', '" + dir + "/made', '/usr/bin/touch')"), "true");
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(dir + "/made"); }));
    EXPECT_EQ(evaluate(script, "shellExecute('print', 'x')"), "false");
}

} // namespace
