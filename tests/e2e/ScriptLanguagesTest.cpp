/*
 * Runs one tool-script scenario in each embedded language through a value-parameterized test,
 * while the start-up onRestore handler runs a file of that language that fails to parse. Each case
 * supplies the tool text, the broken file and the error text expected after the tool's location.
 * The JavaScript start-up handler is the same in every case. A last test checks that a Python
 * onOpenFile handler gets the editor of the opened file.
 */
#include "TovanProcess.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::TovanProcess;

namespace {

QString located(const QString &path, int line, const QString &message)
{
    return QStringLiteral("File \"%1\" Line %2: %3").arg(path).arg(line).arg(message);
}

// One tool script per language, run with -exec: members in any case with and without the prefix, a list and a map
// iterated, then an error raised on line 9 of the file; the start-up script runs a file with a syntax error on line 3.
struct LanguageCase {
    // Becomes the test name's suffix through the instantiation's name generator and is what
    // PrintTo shows, so it must be a valid name part.
    const char *name;
    const char *tool;
    const char *syntax;
    // The message expected after the line-9 location: Python's carries the exception class, Perl's
    // only the die text.
    const char *raisedText;
};

const LanguageCase cases[] = {
    {"python",
     "!!script language=python\n"
     "def DoCommand(param):\n"
     "    fruit = Host.NEWLIST()\n"
     "    for name in ('pear', 'apple'):\n"
     "        fruit.addTail(name)\n"
     "    ages = newMap()\n"
     "    ages.define('ann', 7)\n"
     "    alert(param + ' ' + ','.join(fruit) + ' ' + ','.join(a.key + '=' + str(a.value) for a in ages))\n"
     "    raise RuntimeError('tool broke')\n"
     "!!/script\n",
     "!!script language=python\n"
     "def DoCommand(*arguments):\n"
     "    x = (\n"
     "!!/script\n",
     "Script Error:  RuntimeError: tool broke"},
    {"perl",
     "!!script language=perl\n"
     "sub DoCommand {\n"
     "    my $fruit = $Host->NEWLIST();\n"
     "    $fruit->addTail($_) for ('pear', 'apple');\n"
     "    my $ages = newMap();\n"
     "    $ages->define('ann', 7);\n"
     "    my $p = $ages->getHeadPosition(); my $entry = $ages->getNext($p);\n"
     "    Alert($_[0] . ' ' . $fruit->getHead() . ',' . $fruit->getTail() . ' ' . $entry->key . '=' . $entry->value);\n"
     "    die 'tool broke';\n"
     "}\n"
     "!!/script\n",
     "!!script language=perl\n"
     "sub DoCommand {\n"
     "    my $x = (;\n"
     "}\n"
     "!!/script\n",
     "Script Error:  tool broke"},
};

// The printer hook googletest finds by argument lookup, so failure messages show the language name
// instead of the struct's raw bytes.
void PrintTo(const LanguageCase &language, std::ostream *out)
{
    *out << language.name;
}

class ScriptLanguages : public ::testing::TestWithParam<LanguageCase>
{
};

TEST_P(ScriptLanguages, ExecRunsAToolScriptAndErrorsNameTheFileAndLine)
{
    TovanProcess tovan;
    const QString tool = tovan.writeBelowRoot("Tools/tool.script", GetParam().tool);
    const QString syntax = tovan.writeBelowRoot("Tools/syntax.script", GetParam().syntax);
    tovan.writeBelowRoot("Tools/EventHandlers/Startup/onRestore.script",
                         "!!script\nfunction OnNotify(text) { Host.run('syntax.script'); }\n!!/script\n");
    tovan.start({QStringLiteral("-exec"), QStringLiteral("tool.script"), QStringLiteral("-param=got")});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    // Both languages must produce the same prompt: the parameter, the list in insertion order, and
    // the single map entry as key=value.
    EXPECT_EQ(tovan.prompts(), QStringList({"got pear,apple ann=7"})) << tovan.standardOutput().toStdString();
    const QString output = tovan.standardOutput();
    EXPECT_TRUE(output.contains(located(tool, 9, QString::fromLatin1(GetParam().raisedText)))) << output.toStdString();
    EXPECT_TRUE(output.contains(located(syntax, 3, QStringLiteral("Script Error:")))) << output.toStdString();
    EXPECT_TRUE(output.contains(located(syntax, 0, QStringLiteral("Syntax Error found above"))))
        << output.toStdString();
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

// The name generator returns the case's name, giving test names that end in /python and /perl
// under the Embedded prefix.
INSTANTIATE_TEST_SUITE_P(Embedded, ScriptLanguages, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<LanguageCase> &info) { return info.param.name; });

// An event script written in Python fires like a JavaScript one: onOpenFile gets the editor of the opened file.
TEST(ScriptLanguagesEvents, PythonOnOpenFileFiresOnOpen)
{
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/EventHandlers/File/onOpenFile.script",
                         "!!script language=python\n"
                         "def OnNotify(editor):\n"
                         "    alert('open ' + editor.path + ' ' + str(editor.getLineCount()))\n"
                         "!!/script\n");
    const QString path = tovan.writeBelowRoot("Documents/notes.txt", "one\ntwo\n");
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    // The 2 is the line count of notes.txt, whose two lines end in a newline that adds no further
    // line.
    EXPECT_TRUE(tovan.waitForOutput(QStringLiteral("Prompt: open ") + path + QStringLiteral(" 2")))
        << tovan.standardOutput().toStdString();
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

} // namespace
