/*
 * Parameterised tests run the same behaviours through the embedded Python and Perl engines. Each
 * Language row supplies one script body per behaviour. The tests check host member lookup, value
 * conversion both ways, error text with file and line, isolation of globals, stopping an endless
 * asynchronous run, restoring process state, and dispatch through the handler cache. SetUp skips a
 * row whose engine this build lacks.
 */
#include "ScriptFixture.h"

#include "scripting/ScriptHandlerCache.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <csignal>

using namespace tovan;
using namespace tovan::test;

namespace {

// The same behaviours, written in each embedded language: the engines must agree with each other and with the
// JavaScript one on what a script sees and what the IDE reports.
struct Language {
    const char *name;
    ScriptLanguage language;
    // Each snippet is a whole script body; `LINE` marks the line errors must be reported at.
    const char *members;      // Host members in any case, with and without the prefix; a property read and written
    const char *values;       // function echo(a, b, c, d, e): the arguments back as a tuple/list text, and kinds
    const char *objectError;  // a member error on the third line of the body
    const char *raised;       // function boom() raising "bad" on its second line
    const char *syntaxError;  // a syntax error on the second line of the body
    const char *globals;      // function peek() answering whether `other` is visible
    const char *other;        // defines `other`
    const char *endless;      // function DoCommand(): alert('running') then loop for ever, catching what it can
    const char *processState; // changes the working folder and the SIGINT and SIGPIPE handlers
    const char *arrays;       // passes a list where an Editor object is expected
    const char *raisedText;   // how the raised error reads
};

const Language languages[] = {
    {"python", ScriptLanguage::Python,
     "Host.alert('1')\nHost.ALERT('2')\nalert('3')\nAlert('4')\nHost.title = 'T'\nalert(Host.TITLE + title + Host.TYPE)\n",
     "def echo(a, b, c, d, e):\n    return repr((a, b, c, d, e))\n"
     "def kinds():\n    return 7\ndef half():\n    return 2.5\ndef yes():\n    return True\n"
     "def text():\n    return '\\u00e9t\\u00e9 \\U0001F600'\ndef nothing():\n    return None\n",
     "x = 1\ny = 2\nHost.getEditor('not a number')\n",
     "def boom():\n    raise ValueError('bad')\n",
     "x = 1\ny = (\n",
     "def peek():\n    return 'other' in globals()\n",
     "other = 1\n",
     "def DoCommand():\n    alert('running')\n    while True:\n        try:\n            pass\n        except:\n"
     "            pass\n",
     "import os, signal\nos.chdir('/')\nsignal.signal(signal.SIGINT, lambda s, f: None)\n"
     "signal.signal(signal.SIGPIPE, signal.SIG_DFL)\n",
     "Host.editorName([1, 2])\n",
     "Script Error:  ValueError: bad"},
    {"perl", ScriptLanguage::Perl,
     "$Host->alert('1');\n$Host->ALERT('2');\nalert('3');\nAlert('4');\n$Host->title('T');\n"
     "alert($Host->TITLE . title() . type());\n",
     "sub echo { return join(',', map { defined $_ ? $_ : 'undef' } @_); }\n"
     "sub kinds { return 7; }\nsub half { return 2.5; }\nsub yes { return !!1; }\n"
     "sub text { return \"\\x{e9}t\\x{e9} \\x{1F600}\"; }\nsub nothing { return undef; }\n",
     "my $x = 1;\nmy $y = 2;\n$Host->getEditor('not a number');\n",
     "sub boom {\n    die \"bad\";\n}\n",
     "my $x = 1;\nmy $y = (;\n",
     "sub peek { no strict 'refs'; return defined(${'main::other'}) ? 1 : 0; }\n",
     "our $other = 1;\n",
     "sub DoCommand {\n    alert('running');\n    while (1) { eval { 1 }; }\n}\n",
     "chdir('/');\n$SIG{INT} = sub { };\n$SIG{PIPE} = 'DEFAULT';\n",
     "$Host->editorName([1, 2]);\n",
     "Script Error:  bad"},
};

// Lets gtest print a parameter as its language name.
void PrintTo(const Language &language, std::ostream *out)
{
    *out << language.name;
}

class ScriptLanguagesTest : public ScriptFixture, public ::testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        if (!scriptLanguageBuiltIn(GetParam().language))
            GTEST_SKIP() << GetParam().name << " is not built in";
    }
    QString write(const QString &name, const char *body)
    {
        // The tag contains "!!", so writeScript uses this text as it stands instead of wrapping it
        // again.
        return writeScript(name, QByteArray("!!script language=") + GetParam().name + "\n" + body + "!!/script\n");
    }
    // `made` means the function was found and called, and `succeeded` means it finished without
    // error. Both are expected, and the recorded output is shown if either is false.
    ScriptValue result(CXScript &script, const char *function, std::span<const ScriptValue> arguments = {})
    {
        const ScriptCall call = script.call(QString::fromLatin1(function), arguments);
        EXPECT_TRUE(call.made && call.succeeded) << function << output.joined().toStdString();
        return call.result;
    }
};

TEST_P(ScriptLanguagesTest, HostMembersAnswerInAnyCaseWithAndWithoutThePrefix)
{
    prepared(write("members.script", GetParam().members));
    // The last alert concatenates the title read as Host.TITLE, the title read bare, and the
    // host's type name, giving "T" + "T" + "Host".
    EXPECT_EQ(host()->alerts(), QStringList({"1", "2", "3", "4", "TTHost"}));
    EXPECT_EQ(host()->title(), "T");
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();
}

TEST_P(ScriptLanguagesTest, ValuesCrossInBothDirections)
{
    auto script = prepared(write("values.script", GetParam().values));
    EXPECT_EQ(result(*script, "kinds"), ScriptValue(7));
    EXPECT_EQ(result(*script, "half"), ScriptValue(2.5));
    EXPECT_EQ(result(*script, "yes"), ScriptValue(true));
    EXPECT_EQ(result(*script, "text"), ScriptValue(QStringLiteral(u"\u00e9t\u00e9 \U0001F600")));
    EXPECT_TRUE(result(*script, "nothing").isEmpty());
    const ScriptValue arguments[] = {ScriptValue(3), ScriptValue(0.5), ScriptValue(false),
                                     ScriptValue(QStringLiteral(u"\u00fc")), ScriptValue()};
    const QString echoed = result(*script, "echo", arguments).stringPayload();
    // Python returns the tuple's repr. The Perl echo joins with commas, where false becomes an
    // empty field and the empty value arrives as undef.
    const QString expected = GetParam().language == ScriptLanguage::Python
                                 ? QStringLiteral(u"(3, 0.5, False, '\u00fc', None)")
                                 : QStringLiteral(u"3,0.5,,\u00fc,undef");
    EXPECT_EQ(echoed, expected);
}

TEST_P(ScriptLanguagesTest, ErrorsNameTheScriptFileAndItsLine)
{
    // The code starts on line 2 of each file, after the tag.
    const QString objectError = write("object.script", GetParam().objectError);
    prepared(objectError);
    EXPECT_EQ(output.lines(),
              QStringList(located(objectError, 4,
                                  "Script Error:1000  Cannot comvert parameter 1 in call to Host.getEditor() to an "
                                  "integer")));

    output.clear();
    const QString raised = write("raised.script", GetParam().raised);
    auto script = prepared(raised);
    const ScriptCall call = script->call(QStringLiteral("boom"), {});
    EXPECT_TRUE(call.made);
    EXPECT_FALSE(call.succeeded);
    EXPECT_EQ(output.lines(), QStringList(located(raised, 3, GetParam().raisedText)));

    output.clear();
    const QString syntax = write("syntax.script", GetParam().syntaxError);
    auto broken = CXScript::create(environment);
    ASSERT_TRUE(broken->load(syntax));
    broken->prepare();
    ASSERT_EQ(output.lines().size(), 2) << output.joined().toStdString();
    EXPECT_TRUE(output.lines().value(0).startsWith(located(syntax, 3, "Script Error:")))
        << output.lines().value(0).toStdString();
    EXPECT_EQ(output.lines().value(1), located(syntax, 0, "Syntax Error found above"));

    output.clear();
    prepared(write("arrays.script", GetParam().arrays));
    EXPECT_EQ(output.lines(),
              QStringList(located(tools.file("arrays.script"), 2,
                                  "Script Error:1000  Invalid parameter 1 in call to Host.editorName(). Expected "
                                  "Editor object.")));
}

TEST_P(ScriptLanguagesTest, ScriptsDoNotSeeEachOthersGlobals)
{
    auto first = prepared(write("first.script", GetParam().globals));
    auto second = prepared(write("second.script", GetParam().other));
    // `other` is defined by the second script's instance, yet peek in the first instance still
    // answers false.
    EXPECT_EQ(result(*first, "peek").toBool(), false);
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();
}

TEST_P(ScriptLanguagesTest, StopEndsAnEndlessAsynchronousRunWithoutAnErrorReport)
{
    const QString path = write("endless.script", GetParam().endless);
    ASSERT_TRUE(CXScript::runAsynchronously(environment, path));
    std::shared_ptr<TestHost> runningHost;
    const QDeadlineTimer patience(10000);
    // The host appears only once the worker has built its instance, and the loop then waits for
    // the 'running' alert. Processing events lets work queued for this thread run, and the
    // 10-second deadline ends the wait on a failure.
    while (!(runningHost = host()) || runningHost->alerts().isEmpty()) {
        ASSERT_FALSE(patience.hasExpired()) << output.joined().toStdString();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // stopHead returns only after the job has ended. The list is therefore already empty, and only
    // the termination notice is output, without any error report.
    ASSERT_EQ(environment.runningJobs().count(), 1u);
    EXPECT_TRUE(environment.runningJobs().stopHead());
    EXPECT_TRUE(environment.runningJobs().isEmpty());
    EXPECT_EQ(output.lines(), QStringList("Script terminated by user\r\n"));
}

TEST_P(ScriptLanguagesTest, TheIdesFolderAndSignalHandlersOutliveTheScript)
{
    const QString before = QDir::currentPath();
    // The current handlers are captured so they can be compared with the ones after the script has
    // changed them.
    struct sigaction interrupt = {};
    struct sigaction pipe = {};
    sigaction(SIGINT, nullptr, &interrupt);
    sigaction(SIGPIPE, nullptr, &pipe);

    prepared(write("process.script", GetParam().processState));
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();
    // After the script has run, the working folder and both signal handlers are the same as before
    // it.
    EXPECT_EQ(QDir::currentPath(), before);
    struct sigaction now = {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, interrupt.sa_handler);
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, pipe.sa_handler);
}

TEST_P(ScriptLanguagesTest, EventScriptsRunThroughTheHandlerCache)
{
    const QString path = write("onThing.script", GetParam().language == ScriptLanguage::Python
                                                     ? "def OnEvent(text):\n    return len(text) > 3\n"
                                                     : "sub OnEvent { return length($_[0]) > 3 ? 1 : 0; }\n");
    // "long text" has 9 characters, so 9 > 3 is handled; "ab" has 2 characters, so it is not.
    for (const auto &[text, handled] : {std::pair{"long text", true}, std::pair{"ab", false}}) {
        const ScriptValue argument{QString::fromLatin1(text)};
        const HandlerResult outcome = environment.handlers().onEvent(path, std::span(&argument, 1));
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.value.toBool(), handled) << text;
    }
}

// The name generator labels each instance by language, so gtest names end in /python or /perl.
INSTANTIATE_TEST_SUITE_P(Embedded, ScriptLanguagesTest, ::testing::ValuesIn(languages),
                         [](const ::testing::TestParamInfo<Language> &info) { return info.param.name; });

} // namespace
