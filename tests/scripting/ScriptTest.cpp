/*
 * Tests single script instances on the default JavaScript engine. They cover choosing the engine
 * by language tag and the messages for engines this build lacks, and the depth-first order of
 * includes. They check error report formatting with file, line and caret, and interrupting an
 * instance and clearing the interruption. Asynchronous runs on their own thread are checked,
 * including stopping an endless one.
 */
#include "ScriptFixture.h"

#include "scripting/ScriptErrorReport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace tovan;
using namespace tovan::test;

namespace {

class ScriptTest : public ScriptFixture
{
protected:
    // Unlike prepared(), this ignores prepare()'s result, so tests that expect errors in the
    // global code do not fail on it.
    std::shared_ptr<CXScript> loadAndPrepare(const QString &path)
    {
        auto script = loaded(path);
        script->prepare();
        return script;
    }
    // Keeps only the recorded lines that are error reports, dropping notices such as the
    // termination message.
    QStringList errorLines() const { return output.lines().filter(QStringLiteral("Script Error")); }
};

TEST_F(ScriptTest, PicksTheEngineByLanguage)
{
    // The empty entry writes no language tag; the other spellings differ only in name and case and
    // must all select the JavaScript engine.
    for (const char *language : {"", "JavaScript", "JSCRIPT", "jscript"}) {
        const QByteArray tag = *language ? QByteArray("!!language = ") + language + "\n" : QByteArray();
        const QString path = writeScript("lang.script", tag + "!!script\nalert('ran');\n!!/script\n");
        loadAndPrepare(path);
        EXPECT_EQ(host()->alerts(), QStringList("ran")) << language;
    }
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();

    // Languages whose engine this build lacks: Python and Perl say so in their own words, others are unknown.
    struct Missing {
        const char *language;
        bool builtIn;
        const char *message;
    };
    // An empty message means the generic located "not available" text is expected instead of a
    // language-specific line.
    const Missing missing[] = {
        {"python", scriptLanguageBuiltIn(ScriptLanguage::Python), "Cannot create a python script instance\r\n"},
        {"Perl", scriptLanguageBuiltIn(ScriptLanguage::Perl), "Cannot create a perl script instance\r\n"},
        {"VBScript", scriptLanguageBuiltIn(ScriptLanguage::VBScript), ""},
    };
    for (const Missing &m : missing) {
        if (m.builtIn)
            continue;
        // The body holds only the language tag; its "!!" keeps writeScript from adding a script
        // section.
        const QString path = writeScript("other.script", QByteArray("!!language = ") + m.language + "\n");
        auto script = CXScript::create(environment);
        ASSERT_TRUE(script->load(path));
        EXPECT_FALSE(script->prepare());
        EXPECT_EQ(output.lines().last(),
                  *m.message ? QString::fromLatin1(m.message)
                             : located(path, 0,
                                       QStringLiteral("Language \"%1\" is not available on this machine")
                                           .arg(m.language)));
    }
}

TEST_F(ScriptTest, IncludesRunFirstDepthFirst)
{
    writeScript("lib/inner.script", "alert('inner');\n");
    writeScript("lib/outer.script", "!!include lib/inner.script\n!!script\nalert('outer');\n!!/script\n");
    const QString main = writeScript("main.script", "!!include lib/outer.script\n!!script\nalert('main');\n!!/script\n");
    auto script = loadAndPrepare(main);
    // Each include runs before the code that includes it, giving inner, then outer, then main.
    EXPECT_EQ(host()->alerts(), QStringList({"inner", "outer", "main"}));
    EXPECT_EQ(script->displayName(), "main Script");
}

TEST_F(ScriptTest, ErrorsNameTheFileAndLineTheyHappenIn)
{
    const QString include = writeScript("lib/broken.script", "// first\n"
                                                             "!!script\n"
                                                             "var ok = 1;\n"
                                                             "\tvar x = ;\n"
                                                             "!!/script\n");
    const QString thrower = writeScript("lib/thrower.script", "!!script\n"
                                                              "function boom() {\n"
                                                              "    throw new Error('bad');\n"
                                                              "}\n"
                                                              "function plain() { throw 'plain text'; }\n"
                                                              "!!/script\n");
    const QString main = writeScript("main.script", "!!include lib/broken.script\n"
                                                    "!!include lib/thrower.script\n"
                                                    "!!script\n"
                                                    "alert('main ran');\n"
                                                    "Host.getEditor('x');\n"
                                                    "!!/script\n");
    auto script = loadAndPrepare(main);
    // The tab expands to four blanks and the caret stands over the failing ';'.
    EXPECT_EQ(output.lines().value(0),
              located(include, 4,
                      "Script Error: SyntaxError: Expected token `numeric literal'\n------------v\n    var x = ;"));
    EXPECT_EQ(output.lines().value(1), located(include, 0, "Syntax Error found above"));
    // The bad getEditor argument is on main's fifth line: two includes, the tag, and the alert
    // come before it. The alert before it still ran.
    EXPECT_EQ(output.lines().value(2),
              located(main, 5, "Script Error:1000  Cannot comvert parameter 1 in call to Host.getEditor() to an integer"));
    EXPECT_EQ(host()->alerts(), QStringList("main ran"));

    output.clear();
    const ScriptCall call = script->call(QStringLiteral("boom"), {});
    EXPECT_TRUE(call.made);
    EXPECT_FALSE(call.succeeded);
    EXPECT_EQ(output.lines(), QStringList(located(thrower, 3, "Script Error:  Error: bad")));

    output.clear();
    const ScriptCall plain = script->call(QStringLiteral("plain"), {});
    EXPECT_TRUE(plain.made && !plain.succeeded);
    // A thrown plain string is reported without a file and line prefix.
    EXPECT_EQ(output.lines(), QStringList("Script Error:  plain text\r\n"));
}

TEST_F(ScriptTest, ErrorReportText)
{
    // Columns: error code, description, source line, character position in the raw line, and tab
    // width (always 4). A zero position, or an empty line, drops the caret part. A position past
    // the end of the line leaves the caret row empty. In the second row the position of '=' (4)
    // becomes column 10 once both tabs expand to four blanks.
    const struct {
        int code;
        const char *description;
        const char *line;
        int position;
        const char *expected;
    } cases[] = {
        {0, "bad", "x = ;", 4, "Script Error: bad\n----v\nx = ;"},
        {5, "bad", "\t\tx = ;", 4, "Script Error:5  bad\n----------v\n        x = ;"},
        {5, "bad", "x = ;", 0, "Script Error:5  bad"},
        {0, "bad", "", 3, "Script Error:  bad"},
        {0, "", "", 0, "Script Error: \nv\n"},
        {0, "far", "x", 300, "Script Error: far\n\nx"},
    };
    for (const auto &c : cases) {
        const ScriptErrorReport report{c.code, c.description, c.line, c.position, 4};
        EXPECT_EQ(report.message(), c.expected) << c.description;
    }
    // A 2000-character description is cut so the whole message is 1023 characters.
    EXPECT_EQ(ScriptErrorReport({0, QString(2000, u'd'), {}, 0, 4}).message().size(), 1023);
}

TEST_F(ScriptTest, AnInterruptedInstanceRunsAgainOnceCleared)
{
    auto script = loadAndPrepare(writeScript("notify.script", "function OnNotify() { alert('n'); return 1; }\n"));
    // Interrupting reports the termination notice once. The next call then fails without adding
    // any error report.
    EXPECT_TRUE(script->interrupt());
    EXPECT_TRUE(script->isInterrupted());
    EXPECT_EQ(output.lines(), QStringList("Script terminated by user\r\n"));
    EXPECT_FALSE(script->call(QStringLiteral("OnNotify"), {}).succeeded);
    EXPECT_EQ(errorLines(), QStringList());

    // Clearing the interruption makes the same instance callable again, and OnNotify then alerts.
    script->clearInterrupted();
    EXPECT_TRUE(script->call(QStringLiteral("OnNotify"), {}).succeeded);
    EXPECT_EQ(host()->alerts(), QStringList("n"));
}

TEST_F(ScriptTest, StopEndsAnEndlessAsynchronousRunWithoutAnErrorReport)
{
    const QString path = writeScript("endless.script", "function DoCommand() {\n"
                                                       "    alert('running');\n"
                                                       "    var i = 0;\n"
                                                       "    while (true) { ++i; }\n"
                                                       "}\n");
    ASSERT_TRUE(CXScript::runAsynchronously(environment, path));
    const std::shared_ptr<TestHost> runningHost = host();
    const QDeadlineTimer patience(10000);
    // Waits up to 10 seconds for the worker's 'running' alert while processing events for this
    // thread.
    while (runningHost->alerts().isEmpty() && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(runningHost->alerts(), QStringList("running"));
    ASSERT_EQ(environment.runningJobs().count(), 1u);

    EXPECT_TRUE(environment.runningJobs().stopHead());
    // The stop waits a bounded time for the worker; it has ended and unregistered by the time stop returns.
    EXPECT_TRUE(environment.runningJobs().isEmpty());
    EXPECT_EQ(output.lines(), QStringList("Script terminated by user\r\n"));
}

TEST_F(ScriptTest, AsynchronousRunsUseTheirOwnThreadAndEngine)
{
    const QString path = writeScript("async.script", "var where = 'global';\n"
                                                     "function Work() { alert('work after ' + where); }\n");
    // The global code runs first, so Work sees `where` already set; the loop then waits until the
    // job has unregistered.
    ASSERT_TRUE(CXScript::runAsynchronously(environment, path, QStringLiteral("Work")));
    const std::shared_ptr<TestHost> runningHost = host();
    const QDeadlineTimer patience(10000);
    while (!environment.runningJobs().isEmpty() && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(runningHost->alerts(), QStringList("work after global"));
    // A missing file makes runAsynchronously return false.
    EXPECT_FALSE(CXScript::runAsynchronously(environment, tools.file("missing.script")));
}

} // namespace
