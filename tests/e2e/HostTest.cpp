/*
 * Runs the program with -exec on a script that calls the members of each Host family and reports
 * them in one alert, answering the script's dialogs from a preset list. The script's `work`
 * parameter is filled with a scratch folder, so every file the script makes lands there. A second
 * script, started as a worker from the first, raises a prompt of its own and hands its answer back
 * through a global. The test reads the echoed prompts and compares each " # "-separated result
 * with its expected text, then checks the detached program's file and ends the process with
 * SIGTERM.
 */
#include "TovanProcess.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using tovan::test::TovanProcess;
using tovan::test::waitUntil;

namespace {

// The script run with -exec: each Host member family answers into one line of results, shown at the end in one
// message box (" # " between the results, line breaks written as \n) that the test reads from the echoed prompts.
const char hostScript[] = R"(!!param greeting = hello
!!param work = %1
!!data sample.java
class Sample {
}
!!/data
!!script
function attempt(f) {
    try { return String(f()); } catch (e) { return 'error: ' + e.description; }
}
function texts(list) {
    var n = [];
    for (var i = 0; i < list.count; ++i) n.push(list.item(i));
    return n.join(';');
}
function DoCommand() {
    var dir = getParameter('work');
    var r = [];
    r.push('values ' + [getParameter('greeting'), appName, Host.type, setGlobal('g', 3) && GETGLOBAL('g'),
                        encodeHex(66, 1)].join('|'));
    r.push('strings ' + [replaceInString('abcd', 1, 2, 'X'),
                         attempt(function () { return replaceInString('ab', -1, 1, 'x'); }),
                         searchInString('xyz', 'z').value,
                         attempt(function () { return searchInString('a', 'a', -2); }),
                         attempt(function () { return searchInString('a', '(', 0); })].join('|'));
    var data = getData('sample.java');
    r.push('data ' + [data.getLineCount(), data.copy(0), data.visible].join('|'));
    var made = newEditor(dir + '/made/new.txt', true);
    r.push('editors ' + [made.name, made.visible, getEditor(0).name, newEditor(dir + '/p.pxv') === undefined,
                         newEditor(dir + '/p.pxv.txt', false).name, openEditor(dir + '/none.txt') === undefined,
                         attempt(function () { return getEditor(); })].join('|'));
    var list = newList(); list.addTail('b'); list.addTail('a'); list.addTail('c');
    r.push('dialogs ' + [prompt('Name?', 'x'), confirm('Sure?'), chooseFromList('Pick one', list, null, false),
                         texts(chooseOptions('Options', 'Check', list)), texts(editList('Edit', 'Lines', list)),
                         attempt(function () { return editList('Edit', 'Lines'); })].join('|'));
    run('asyncDialog', true);
    for (var i = 0; i < 400 && getGlobal('fromWorker') === undefined; ++i)
        wait(25);
    r.push('worker ' + getGlobal('fromWorker'));
    r.push('files ' + [pathExists(dir + '/made'), getDirectoryFiles(dir + '/made', '*.txt;*').count,
                       newFile(dir + '\\made\\new.txt').exists(), execute('/usr/bin/touch', dir + '/touched;x')].join('|'));
    r.push('maps ' + [attempt(function () { return getMapFile('x.txt'); }),
                      attempt(function () { return run('missing'); }),
                      attempt(function () { return newPackage('Cobol', dir + '/pkg'); }), pathExists(dir + '/pkg')
                     ].join('|'));
    alert(r.join(' # ').replace(/\n/g, '\\n'));
}
!!/script
)";

TEST(HostEndToEnd, ExecScriptReachesEveryMemberFamily)
{
    TovanProcess tovan;
    // The script creates made/new.txt, p.pxv.txt and touched;x below this folder, so it must exist
    // before the program starts.
    const QString dir = tovan.scratchPath("work");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Fills the script's "!!param work = %1" with the folder, which the script reads back through
    // getParameter('work').
    tovan.writeBelowRoot("Tools/host.script", QString::fromUtf8(hostScript).arg(dir).toUtf8());
    // Started by run('asyncDialog', true); the main script polls getGlobal('fromWorker') up to 400
    // times at 25 ms, about 10 seconds, before it writes the worker result.
    tovan.writeBelowRoot("Tools/asyncDialog.script",
                         "!!script\nfunction DoCommand() { setGlobal('fromWorker', prompt('From a worker?')); }\n"
                         "!!/script\n");
    // Consumed by the dialogs in the order the prompts check lists them: "=1" picks index 1 of the
    // list b, a, c, which is "a", and "=0;2" checks the first and third options, giving
    // true;false;true.
    tovan.setPromptAnswers({"=Ann", "yes", "=1", "=0;2", "=z;a", "=worker answer"});
    tovan.start({QStringLiteral("-exec"), QStringLiteral("host.script")});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    // Only the final alert starts with "values ", so its arrival means every step, the worker's
    // prompt included, has run.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList prompts = tovan.prompts();
        return std::any_of(prompts.cbegin(), prompts.cend(),
                           [](const QString &text) { return text.startsWith(QStringLiteral("values ")); });
    })) << tovan.standardOutput().toStdString();

    const QStringList prompts = tovan.prompts();
    // The worker's prompt comes sixth because run('asyncDialog') follows the dialogs line in the
    // script.
    EXPECT_EQ(prompts.mid(0, 6), QStringList({"Name?", "Sure?", "Pick one", "Check", "Lines", "From a worker?"}));
    // The alert is the last prompt; splitting it on " # " gives one entry per r.push, in push
    // order.
    const QStringList results = prompts.last().split(QStringLiteral(" # "));
    // Error texts come from the script's catch handler as "error: " plus e.description. The
    // getMapFile message held a newline before x.txt, which the alert's replace turned into the
    // two characters \n, written "\\n" here.
    const QStringList expected = {
        "values hello|Tovan|Host|3|B",
        "strings aXd|error: Invalid parameter 2 in call to Host.replaceInString()|2|"
        "error: Invalid parameter 3 in call to Host.searchInString()|"
        "error: Invalid regular expression in searchInString()",
        "data 3|class Sample {|false",
        "editors new.txt|true|new.txt|true|p.pxv.txt|true|error: Invalid parameter 1 in call to Host.getEditor()",
        "dialogs Ann|true|a|true;false;true|a;z|error: Invalid parameter 3 in call to editList(). Expected List object.",
        "worker worker answer",
        "files true|2|true|true",
        "maps error: Parameter 1 \"\\nx.txt\" in call to getMapFile() is not a .map file|error: Cannot open script \""
            + tovan.rootPath("Tools/missing.script")
            + "\" in call to Host.run()|error: Package type, \"Cobol\", is not a valid type in call to "
              "Host.newPackage()|false",
    };
    // value() yields an empty string past the end, so a short alert fails at each missing index
    // instead of reading out of range.
    for (int index = 0; index < expected.size(); ++index)
        EXPECT_EQ(results.value(index), expected[index]) << index;
    // The program was started detached: its file appears once it has run.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(dir + "/touched;x"); }));
    // Any script failure would be echoed as "Script Error", even one that left the alert text
    // intact.
    EXPECT_FALSE(tovan.standardOutput().contains(QStringLiteral("Script Error")))
        << tovan.standardOutput().toStdString();
    // Asks the program to quit; waitForExit must then see it end.
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
}

} // namespace
