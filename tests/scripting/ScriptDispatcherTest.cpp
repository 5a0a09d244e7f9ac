/*
 * Tests ScriptDispatcher against a TestHost without a script engine: a member is found by name in
 * any case and called, read or written according to the MemberAccess. Along the way arguments are
 * converted, optional ones fall back to defaults, and failures become errors with a code and a
 * fixed description. It also checks tracing of converted arguments to the output, and that members
 * needing the window run on the UI thread through UiThreadCall until the window is destroyed.
 */
#include "ScriptFixture.h"

#include "platform/UiThreadCall.h"
#include "scripting/ScriptDispatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace tovan;
using namespace tovan::test;

namespace {

class ScriptDispatcherTest : public ScriptFixture
{
protected:
    // Dispatches to the fixture's host through the environment's dispatcher; access defaults to a
    // plain call.
    ScriptResult<ScriptValue> call(const QString &name, std::vector<ScriptValue> arguments = {},
                                   MemberAccess access = MemberAccess::Call)
    {
        return environment.dispatcher().dispatch(*testHost, name, access, arguments);
    }
    QString text(const QString &name, std::vector<ScriptValue> arguments = {})
    {
        const ScriptResult<ScriptValue> result = call(name, std::move(arguments));
        // Folds an error into the returned text so each expectation compares one string.
        return result.isError() ? "error: " + result.error().description : result.value().stringPayload();
    }

    std::shared_ptr<TestHost> testHost = std::make_shared<TestHost>();
};

TEST_F(ScriptDispatcherTest, ConversionErrorsCarryCode1000AndTheFixedMessages)
{
    const ScriptObjectPtr otherObject = std::make_shared<TestHost>();
    // A missing, empty or error-valued argument gives the "Invalid parameter" message. A value of
    // the wrong kind gives the conversion message, as do a non-numeric string, null and 3e12,
    // which is outside the integer range. An editor argument must be an Editor object, so neither
    // another host nor a string passes.
    const struct {
        const char *member;
        std::vector<ScriptValue> arguments;
        const char *message;
    } cases[] = {
        {"getEditor", {}, "Invalid parameter 1 in call to Host.getEditor()"},
        {"getEditor", {ScriptValue()}, "Invalid parameter 1 in call to Host.getEditor()"},
        {"getEditor", {ScriptValue::fromError(qint32(0x80020004))}, "Invalid parameter 1 in call to Host.getEditor()"},
        {"getEditor", {ScriptValue(QStringLiteral("abc"))},
         "Cannot comvert parameter 1 in call to Host.getEditor() to an integer"},
        {"getEditor", {ScriptValue::null()}, "Cannot comvert parameter 1 in call to Host.getEditor() to an integer"},
        {"getEditor", {ScriptValue(3e12)}, "Cannot comvert parameter 1 in call to Host.getEditor() to an integer"},
        {"alert", {}, "Invalid parameter 1 in call to Host.alert()"},
        {"alert", {ScriptValue(otherObject)}, "Cannot comvert parameter 1 in call to Host.alert() to a string"},
        {"editorName", {}, "Invalid parameter 1 in call to Host.editorName(). Expected Editor object."},
        {"editorName", {ScriptValue(otherObject)}, "Invalid parameter 1 in call to Host.editorName(). Expected Editor object."},
        {"editorName", {ScriptValue(QStringLiteral("first"))},
         "Invalid parameter 1 in call to Host.editorName(). Expected Editor object."},
    };
    for (const auto &c : cases) {
        const ScriptResult<ScriptValue> result = call(c.member, c.arguments);
        ASSERT_TRUE(result.isError()) << c.message;
        EXPECT_EQ(result.error().code, 1000);
        EXPECT_EQ(result.error().description, c.message);
    }
    // Conversion fails before the member runs, so no alert is recorded.
    EXPECT_TRUE(testHost->alerts().isEmpty());
}

TEST_F(ScriptDispatcherTest, ConvertsArgumentsAndFallsBackToDefaults)
{
    const ScriptValue missing = ScriptValue::missing();
    // With no arguments the defaults 7, yes and none apply. " 12 " converts with its spaces
    // ignored, 0 reads as no, and 5 becomes the label "5".
    EXPECT_EQ(text("describe"), "7/yes/none");
    EXPECT_EQ(text("describe", {ScriptValue(QStringLiteral(" 12 ")), ScriptValue(0), ScriptValue(5)}), "12/no/5");
    // Optional conversions that fail give the default rather than an error.
    EXPECT_EQ(text("describe", {ScriptValue(QStringLiteral("x")), ScriptValue(QStringLiteral("maybe")), missing}),
              "7/yes/none");
    EXPECT_EQ(text("describe", {ScriptValue(2.5), ScriptValue(QStringLiteral("FALSE")), ScriptValue(true)}),
              "2/no/true");
    // The string "0" converts to index 0, and the Editor returned is accepted when passed back.
    EXPECT_EQ(text("editorName", {call("getEditor", {ScriptValue(QStringLiteral("0"))}).value()}), "first");
    // Index 1 has no editor and returns an empty value, not an error.
    EXPECT_TRUE(call("getEditor", {ScriptValue(1)}).value().isEmpty());
}

TEST_F(ScriptDispatcherTest, FindsMembersWhateverTheirCase)
{
    for (const char *name : {"type", "Type", "TYPE"})
        EXPECT_EQ(text(name), "Host") << name;
    for (const char *name : {"alert", "Alert", "ALERT", "aLeRt"})
        EXPECT_FALSE(call(name, {ScriptValue(QString::fromLatin1(name))}).isError());
    EXPECT_EQ(testHost->alerts(), QStringList({"alert", "Alert", "ALERT", "aLeRt"}));
    // An unknown name returns MemberNotFoundCode.
    EXPECT_EQ(call("nothing").error().code, ScriptDispatcher::MemberNotFoundCode);
}

TEST_F(ScriptDispatcherTest, ReadOnlyPropertiesRefuseWritesAndReadWriteOnesTakeThem)
{
    // The read-only `count` and `type` properties and the `alert` method all refuse a write with
    // the same code and text.
    for (const char *name : {"count", "type", "alert"}) {
        const ScriptResult<ScriptValue> result = call(name, {ScriptValue(3)}, MemberAccess::Put);
        ASSERT_TRUE(result.isError()) << name;
        EXPECT_EQ(result.error().code, 61837);
        EXPECT_EQ(result.error().description, "Unable to write read-only property.");
    }
    // A write under the name `Title` reaches `title`; a write with no value fails with a message
    // that names the property without parentheses.
    EXPECT_FALSE(call("Title", {ScriptValue(QStringLiteral("new"))}, MemberAccess::Put).isError());
    EXPECT_EQ(call("title", {}, MemberAccess::Get).value().stringPayload(), "new");
    EXPECT_EQ(call("title", {}, MemberAccess::Put).error().description, "Invalid parameter 1 in call to Host.title");
}

TEST_F(ScriptDispatcherTest, TracesConversionsOnlyWhileTracingIsOn)
{
    // Tracing is off at first, so nothing is written.
    call("getEditor", {ScriptValue(QStringLiteral("3"))});
    call("describe", {ScriptValue::missing(), ScriptValue::missing(), ScriptValue(QStringLiteral("label"))});
    EXPECT_TRUE(output.lines().isEmpty());

    environment.dispatcher().setTracing(true);
    call("getEditor", {ScriptValue(QStringLiteral("3"))});
    call("describe", {ScriptValue::missing(), ScriptValue::missing(), ScriptValue(QStringLiteral("label"))});
    call("getEditor", {ScriptValue(QStringLiteral("x"))});
    // Only arguments that were passed and converted are traced: the missing ones and the failed
    // "x" leave no line. Strings are quoted, and each line ends in CRLF.
    EXPECT_EQ(output.lines(), QStringList({"Trace: Host.getEditor() parameter 1 = 3\r\n",
                                           "Trace: Host.describe() parameter 3 = \"label\"\r\n"}));
}

// Runs `work` on a worker thread while this (the UI) thread keeps its events flowing.
void runOnWorker(const std::function<void()> &work)
{
    // `done` is atomic so this thread sees the worker's write; the event loop keeps running in
    // slices of at most 10 ms so calls posted to this thread can run while the worker waits on
    // them.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
}

TEST_F(ScriptDispatcherTest, WindowMembersHopToTheUiThreadUntilTheWindowIsGone)
{
    auto window = std::make_unique<QObject>();
    UiThreadCall uiThread(window.get());
    // A separate dispatcher bound to this window, so the environment's own dispatcher is left
    // untouched.
    ScriptDispatcher dispatcher(environment.classes(), output, &uiThread);

    std::thread::id workerId;
    runOnWorker([&] {
        workerId = std::this_thread::get_id();
        EXPECT_FALSE(dispatcher.dispatch(*testHost, u"touchWindow", MemberAccess::Call).isError());
        // Members that need no window run where they are called.
        dispatcher.dispatch(*testHost, u"alert", MemberAccess::Call, std::vector{ScriptValue(QStringLiteral("w"))});
    });
    // `touchWindow` ran on this thread, not on the worker that called it.
    EXPECT_EQ(testHost->touchedOn, std::this_thread::get_id());
    EXPECT_NE(testHost->touchedOn, workerId);

    testHost->touchedOn = {};
    // Once the window is destroyed, `touchWindow` no longer runs and the call returns an empty
    // value without an error.
    window.reset();
    runOnWorker([&] {
        const ScriptResult<ScriptValue> result = dispatcher.dispatch(*testHost, u"touchWindow", MemberAccess::Call);
        EXPECT_TRUE(!result.isError() && result.value().isEmpty());
    });
    EXPECT_EQ(testHost->touchedOn, std::thread::id());
}

} // namespace
