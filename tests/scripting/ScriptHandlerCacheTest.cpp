/*
 * Exercises the environment's handler cache. It checks which entry points (OnNotify, DoCommand,
 * OnEvent, OnClick, DoUpdate) are found, when a script's global code reruns, and how relative,
 * absolute and personal paths resolve. It also covers what is reported for missing paths or
 * missing results, and how cached instances behave under invalidation, worker threads and cleanUp.
 * Most tests use hostsCreated to count how many script instances the cache built.
 */
#include "ScriptFixture.h"

#include "scripting/ScriptHandlerCache.h"

#include <QDir>

using namespace tovan;
using namespace tovan::test;

namespace {

class ScriptHandlerCacheTest : public ScriptFixture
{
protected:
    ScriptHandlerCache &cache() { return environment.handlers(); }
    // Passes the single text as a one-element argument span.
    bool notify(const QString &path, const QString &text)
    {
        const ScriptValue argument(text);
        return cache().onNotify(path, std::span(&argument, 1));
    }
};

TEST_F(ScriptHandlerCacheTest, GlobalCodeRunsOnceUntilTheScriptIsInvalidated)
{
    const QString path = writeScript("EventHandlers/onThing.script",
                                     "alert('global');\nfunction OnNotify(text) { alert('notify ' + text); }\n");
    // The relative path and the absolute path returned by writeScript reach the same cached
    // instance, so one host is created and the global code alerts only once.
    EXPECT_TRUE(notify(QStringLiteral("EventHandlers/onThing.script"), "a"));
    EXPECT_TRUE(notify(path, "b"));
    EXPECT_EQ(hostsCreated, 1);
    EXPECT_EQ(host()->alerts(), QStringList({"global", "notify a", "notify b"}));

    writeScript("EventHandlers/onThing.script", "alert('new global');\nfunction OnNotify(text) { alert('new ' + text); }\n");
    // Invalidating with backslash separators still drops the entry. The next call therefore builds
    // a new instance that runs the rewritten global code (hostsCreated becomes 2).
    cache().invalidate(QStringLiteral("EventHandlers\\onThing.script"));
    EXPECT_TRUE(notify(path, "c"));
    EXPECT_EQ(hostsCreated, 2);
    EXPECT_EQ(host()->alerts(), QStringList({"new global", "new c"}));
}

TEST_F(ScriptHandlerCacheTest, AScriptWithoutDoCommandIsLoadedAgainNextTime)
{
    const QString path = writeScript("command.script", "alert('loaded');\nfunction OnNotify() {}\n");
    // A script without DoCommand fails and is not kept, so the second call loads it again and
    // creates a second host.
    EXPECT_FALSE(cache().doCommand(path, 0, {}));
    EXPECT_FALSE(cache().contains(path));
    EXPECT_FALSE(cache().doCommand(path, 0, {}));
    EXPECT_EQ(hostsCreated, 2);

    writeScript("command.script", "function DoCommand(id, data) { alert('command ' + id + ' ' + data); }\n");
    // After the rewrite, both calls reuse one newly built instance (hostsCreated 3); the call
    // without data shows up in the script as undefined.
    EXPECT_TRUE(cache().doCommand(path, 5, ScriptValue(QStringLiteral("x"))));
    EXPECT_TRUE(cache().doCommand(path, 6, {}));
    EXPECT_EQ(hostsCreated, 3);
    EXPECT_EQ(host()->alerts(), QStringList({"command 5 x", "command 6 undefined"}));
    // The synchronous-command counter is back to 0 once both calls have returned.
    EXPECT_EQ(environment.synchronousCommands().load(), 0);
}

TEST_F(ScriptHandlerCacheTest, OnEventThatReturnsNothingIsReportedOnEveryCall)
{
    const QString path = writeScript("event.script", "function OnEvent(a, b) { if (a) return a == b; }\n");
    const ScriptValue same[] = {ScriptValue(QStringLiteral("x")), ScriptValue(QStringLiteral("x"))};
    // OnEvent("x", "x") returns true with no prompt.
    const HandlerResult handled = cache().onEvent(path, same);
    EXPECT_TRUE(handled.succeeded);
    EXPECT_EQ(handled.value, ScriptValue(true));
    EXPECT_TRUE(prompt.texts.isEmpty());

    // With no arguments `a` is undefined, the function returns nothing, and each of the two calls
    // raises its own prompt rather than only the first.
    for (int call = 0; call < 2; ++call) {
        const HandlerResult nothing = cache().onEvent(path, {});
        EXPECT_FALSE(nothing.value.toBool().value_or(false));
    }
    const QString message = "Error: the onEvent() function in script \"" + path
        + "\" did not return a result. \nonEvent() handlers must return true if they handled the event and false "
          "otherwise";
    EXPECT_EQ(prompt.texts, QStringList({message, message}));
}

TEST_F(ScriptHandlerCacheTest, OnClickAndOnNotifyAreLookedUpSeparately)
{
    const QString both = writeScript("both.script", "function OnNotify() { alert('notify'); }\n"
                                                    "function OnClick(line, association) { alert('click ' + line); "
                                                    "return true; }\n");
    EXPECT_TRUE(cache().onNotify(both, {}));
    // OnClick receives the line text; its true result comes back as the HandlerResult value.
    const HandlerResult click = cache().onClick(both, QStringLiteral("Foo.java:3"), host());
    EXPECT_TRUE(click.succeeded);
    EXPECT_EQ(click.value, ScriptValue(true));
    EXPECT_EQ(host()->alerts(), QStringList({"notify", "click Foo.java:3"}));

    const QString notifyOnly = writeScript("notify.script", "function OnNotify() { alert('wrong'); }\n");
    EXPECT_TRUE(cache().onNotify(notifyOnly, {}));
    // The script has OnNotify but no OnClick, so the click fails and nothing further is alerted.
    EXPECT_FALSE(cache().onClick(notifyOnly, QStringLiteral("line"), host()).succeeded);
    EXPECT_EQ(host()->alerts(), QStringList("wrong"));
}

TEST_F(ScriptHandlerCacheTest, PathsAreExactAndRelativeOnesBelongToTheToolsFolder)
{
    writeScript("Case.script", "function OnNotify() { alert('upper'); }\n");
    writeScript("case.script", "function OnNotify() { alert('lower'); }\n");
    // A same-named script in the current folder must not be taken.
    ScratchDir elsewhere;
    elsewhere.write("EventHandlers/x.script", "!!script\nfunction OnNotify() { alert('current folder'); }\n!!/script\n");
    writeScript("EventHandlers/x.script", "function OnNotify() { alert('tools'); }\n");
    // The current folder is switched to a folder holding a same-named EventHandlers/x.script. A
    // lookup that consulted the current folder would alert 'current folder' instead of 'tools'.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());

    QStringList seen;
    // Case.script and case.script stay distinct files. The forward-slash and leading-backslash
    // forms both resolve to the Tools copy and share one instance, giving 3 hosts for 4 paths.
    for (const char *path : {"Case.script", "case.script", "EventHandlers/x.script", "\\EventHandlers\\x.script"}) {
        EXPECT_TRUE(cache().onNotify(QString::fromLatin1(path), {})) << path;
        seen << host()->alerts().last();
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(seen, QStringList({"upper", "lower", "tools", "tools"}));
    EXPECT_EQ(hostsCreated, 3);
}

// The user's own Tools folder lies over the shipped one: a personal copy runs instead of the shipped script, also
// when a shipped script includes it, and what the user has no copy of still comes from the shipped folder.
TEST_F(ScriptHandlerCacheTest, PersonalCopiesRunInsteadOfShippedScripts)
{
    ScratchDir personal;
    // The shipped and personal folders are installed together; a personal file with the same
    // relative name takes precedence.
    environment.setTools(ToolsFolders(tools.path(), personal.path()));
    writeScript("Other.script", "function OnNotify() { alert('shipped other'); }\n");
    personal.write("Other.script", "!!script\nfunction OnNotify() { alert('personal other'); }\n!!/script\n");
    writeScript("Common.script", "function common() { return 'shipped common'; }\n");
    personal.write("Common.script", "!!script\nfunction common() { return 'personal common'; }\n!!/script\n");
    writeScript("Tool.script", "!!include \"Common.script\"\n!!script\nfunction OnNotify() { alert('shipped tool, ' + "
                               "common()); }\n!!/script\n");

    QStringList seen;
    // A leading slash is still read relative to the Tools folders, so "/Other.script" also finds
    // the personal copy.
    for (const char *path : {"Other.script", "/Other.script", "Tool.script"}) {
        EXPECT_TRUE(cache().onNotify(QString::fromLatin1(path), {})) << path;
        seen << host()->alerts().last();
    }
    EXPECT_EQ(seen, QStringList({"personal other", "personal other", "shipped tool, personal common"}));
    // Tool.script has no personal copy, so it resolves to the shipped file even though its include
    // came from the personal folder.
    EXPECT_EQ(cache().resolve("Tool.script"), tools.file("Tool.script"));
}

TEST_F(ScriptHandlerCacheTest, MissingPathsWarnAndRunNothing)
{
    // An empty path and a nonexistent one each produce their own warning line, and no script
    // instance is built.
    EXPECT_FALSE(cache().onNotify(QString(), {}));
    EXPECT_FALSE(cache().onNotify(QStringLiteral("nowhere.script"), {}));
    EXPECT_EQ(output.lines(), QStringList({"Warning: script path is empty - no script will be executed\r\n",
                                           "Warning: script path, \"nowhere.script\", is invalid - no script will be "
                                           "executed\r\n"}));
    EXPECT_EQ(hostsCreated, 0);
}

TEST_F(ScriptHandlerCacheTest, AFailingDoUpdateIsReportedOncePerLoad)
{
    const QString path = writeScript("update.script", "function DoUpdate(state) { null.x; }\n");
    for (int idle = 0; idle < 3; ++idle)
        EXPECT_FALSE(cache().doUpdate(path, host()));
    EXPECT_EQ(output.lines().filter("Script Error").size(), 1);
    // After invalidation the script is loaded again, and the next two failing calls add exactly
    // one more report.
    cache().invalidate(path);
    cache().doUpdate(path, host());
    cache().doUpdate(path, host());
    EXPECT_EQ(output.lines().filter("Script Error").size(), 2);
}

TEST_F(ScriptHandlerCacheTest, AnInstanceInvalidatedWhileItRunsFinishesTheCall)
{
    const QString path = writeScript("self.script", "function OnNotify() { alert('a'); alert('b'); return 1; }\n");
    ASSERT_TRUE(cache().onNotify(path, {})); // loaded and cached
    const std::shared_ptr<TestHost> running = host();
    // Each alert invalidates the script mid-call. The running call still completes both alerts,
    // but the instance is no longer cached afterwards.
    running->onAlert = [&] { cache().invalidate(path); };
    EXPECT_TRUE(cache().onNotify(path, {}));
    EXPECT_EQ(running->alerts(), QStringList({"a", "b", "a", "b"}));
    EXPECT_FALSE(cache().contains(path));
}

TEST_F(ScriptHandlerCacheTest, WorkerThreadsNeverUseAnEngineOfAnotherThread)
{
    const QString path = writeScript("shared.script", "var calls = 0;\nfunction OnNotify() { alert('call ' + ++calls); }\n");
    ASSERT_TRUE(cache().onNotify(path, {}));
    bool fromWorker = false;
    // The call from another thread must not reuse the instance built on the test thread, so a
    // second host is created. The following main-thread call then runs without any error output.
    std::thread([&] { fromWorker = cache().onNotify(path, {}); }).join();
    EXPECT_TRUE(fromWorker);
    EXPECT_EQ(hostsCreated, 2); // the worker got an instance of its own
    ASSERT_TRUE(cache().onNotify(path, {}));
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();
}

TEST_F(ScriptHandlerCacheTest, NothingRunsAfterCleanUp)
{
    const QString path = writeScript("late.script", "function OnNotify() { alert('late'); }\n");
    ASSERT_TRUE(cache().onNotify(path, {}));
    // After cleanUp, handler calls fail without building a new instance.
    environment.cleanUp();
    EXPECT_FALSE(cache().onNotify(path, {}));
    EXPECT_FALSE(cache().doCommand(path, 0, {}));
    EXPECT_EQ(hostsCreated, 1);
}

} // namespace
