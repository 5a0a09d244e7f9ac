/*
 * Test scaffolding for the scripting tests. It provides a prompt that records what it is asked, a
 * marker object that counts its live instances, an editor object, and a host object whose methods
 * and properties are exposed to scripts through a ScriptClass table. ScriptFixture registers these
 * classes in its ScriptEnvironment and installs a host factory that builds a fresh TestHost per
 * call and remembers the latest one. It also offers helpers to write, load and prepare scripts.
 * The latest host and the creation count are guarded by a mutex or atomic because the factory can
 * also run on worker threads.
 */
#pragma once

#include "platform/OutputSink.h"
#include "platform/Prompt.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
// Joins the items with `", "` and wraps the result in quotes and brackets, so {"a", "b"} prints as
// ["a", "b"]; an empty list prints as [""].
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral("\", \"")).prepend(u'"').append(u'"').toStdString() << ']';
}

namespace tovan::test {


class RecordingPrompt final : public Prompt
{
public:
    // Keeps every text in order and answers Ok whatever buttons were asked for, so tests can
    // compare `texts` to see which messages a script or handler raised.
    PromptAnswer ask(const QString &text, PromptButtons) override
    {
        texts << text;
        return PromptAnswer::Ok;
    }
    QStringList texts;
};

// An object that holds a resource: the tests count the live ones.
class TestMarker final : public ScriptObject
{
public:
    // The atomic counter lets construction and destruction on any thread keep `live` consistent.
    TestMarker() { ++live; }
    ~TestMarker() override { --live; }
    QString typeName() const override { return QStringLiteral("Marker"); }
    static inline std::atomic<int> live = 0;
};

class TestEditor final : public ScriptObject
{
public:
    explicit TestEditor(QString name) : name(std::move(name)) {}
    QString typeName() const override { return QStringLiteral("Editor"); }
    QString name;
};

// A small Host: enough members to exercise every conversion, both property kinds and the UI-thread hop.
class TestHost final : public ScriptObject
{
public:
    QString typeName() const override { return QStringLiteral("Host"); }

    // The alert is stored under the lock, but onAlert runs only after the lock is released, so a
    // callback that reads alerts() or count() does not block on the non-recursive mutex.
    void alert(const QString &message)
    {
        {
            std::lock_guard lock(m_mutex);
            m_alerts << message;
        }
        if (onAlert)
            onAlert();
    }
    QStringList alerts() const
    {
        std::lock_guard lock(m_mutex);
        return m_alerts;
    }
    // Only index 0 yields an Editor named "first"; every other index yields an empty ScriptValue.
    ScriptValue getEditor(int index) const
    {
        return index == 0 ? ScriptValue(ScriptObjectPtr(std::make_shared<TestEditor>(QStringLiteral("first"))))
                          : ScriptValue();
    }
    // With every argument left to the defaults in scriptClass() this gives "7/yes/none";
    // describe(3, false, "x") gives "3/no/x".
    QString describe(int number, bool flag, const QString &label) const
    {
        return QStringLiteral("%1/%2/%3").arg(number).arg(flag ? "yes" : "no", label);
    }
    QString editorName(const std::shared_ptr<TestEditor> &editor) const { return editor->name; }
    ScriptValue newMarker() const { return ScriptValue(ScriptObjectPtr(std::make_shared<TestMarker>())); }
    // Records the id of the calling thread; the class table marks this method onUiThread, so tests
    // can check which thread actually ran it.
    void touchWindow() { touchedOn = std::this_thread::get_id(); }
    // Reads through alerts(), so it takes the mutex and counts a consistent snapshot.
    int count() const { return int(alerts().size()); }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    static const ScriptClass &scriptClass();
    static void registerClasses(ScriptEnvironment &environment);

    std::function<void()> onAlert;
    std::thread::id touchedOn;

private:
    mutable std::mutex m_mutex;
    QStringList m_alerts;
    QString m_title = QStringLiteral("untitled");
};

// The table is built once as a function-local static and shared by every environment. Each entry
// binds the script-visible name, the name used in error messages (for example "Host.getEditor()"),
// the member pointer, and one converter per parameter.
inline const ScriptClass &TestHost::scriptClass()
{
    using namespace param;
    static const ScriptClass hostClass({
        method<TestHost>(QStringLiteral("alert"), QStringLiteral("Host.alert()"), &TestHost::alert, RequiredString{}),
        method<TestHost>(QStringLiteral("getEditor"), QStringLiteral("Host.getEditor()"), &TestHost::getEditor,
                         RequiredInt{}),
        method<TestHost>(QStringLiteral("describe"), QStringLiteral("Host.describe()"), &TestHost::describe,
                         OptionalInt{7}, OptionalBool{true}, OptionalString{QStringLiteral("none"), true}),
        method<TestHost>(QStringLiteral("editorName"), QStringLiteral("Host.editorName()"), &TestHost::editorName,
                         RequiredObject<TestEditor>{QStringLiteral("Editor")}),
        method<TestHost>(QStringLiteral("newMarker"), QStringLiteral("Host.newMarker()"), &TestHost::newMarker),
        method<TestHost>(QStringLiteral("touchWindow"), QStringLiteral("Host.touchWindow()"), &TestHost::touchWindow)
            .onUiThread(),
        readOnly<TestHost>(QStringLiteral("count"), &TestHost::count),
        readWrite<TestHost>(QStringLiteral("title"), QStringLiteral("Host.title"), &TestHost::title,
                            &TestHost::setTitle, RequiredString{}),
    });
    return hostClass;
}

// The editor and marker classes expose no members. Their tables are statics so they outlive any
// environment they are added to.
inline void TestHost::registerClasses(ScriptEnvironment &environment)
{
    static const ScriptClass editorClass({});
    static const ScriptClass markerClass({}, ScriptClass::Options{true});
    environment.classes().add<TestHost>(scriptClass());
    environment.classes().add<TestEditor>(editorClass);
    environment.classes().add<TestMarker>(markerClass);
}

// A Tools folder with scripts, an environment whose scripts each get a TestHost, and what they wrote.
class ScriptFixture : public ::testing::Test
{
protected:
    // The classes are registered before the factory is installed, so the first host a script gets
    // already has its class known.
    ScriptFixture()
    {
        TestHost::registerClasses(environment);
        // Each call counts itself and publishes the new host under hostMutex before returning it,
        // so host() sees the most recently created instance even if the factory ran on a worker.
        environment.setHostFactory([this](CXScript &) {
            auto host = std::make_shared<TestHost>();
            ++hostsCreated;
            std::lock_guard lock(hostMutex);
            lastHost = host;
            return host;
        });
    }

    // Writes a script file below the Tools folder: `!!script` around the body unless it has tags of its own.
    QString writeScript(const QString &relative, const QByteArray &body)
    {
        // Any "!!" in the body passes it through verbatim. Otherwise, for example, "alert(1);\n"
        // becomes "!!script\nalert(1);\n!!/script\n".
        const QByteArray text = body.contains("!!") ? body : "!!script\n" + body + "!!/script\n";
        return tools.write(relative, text);
    }

    // A script instance that has read its file.
    std::shared_ptr<CXScript> loaded(const QString &path)
    {
        auto script = CXScript::create(environment);
        // EXPECT rather than ASSERT lets the test go on with the failed script; the recorded
        // output is attached to explain the failure.
        EXPECT_TRUE(script->load(path)) << output.joined().toStdString();
        return script;
    }

    // A script instance that has read its file and run its global code without an error.
    std::shared_ptr<CXScript> prepared(const QString &path)
    {
        auto script = loaded(path);
        EXPECT_TRUE(script->prepare()) << output.joined().toStdString();
        return script;
    }

    static QString located(const QString &path, int line, const QString &message)
    {
        return QStringLiteral("File \"%1\" Line %2: %3").arg(path).arg(line).arg(message);
    }

    ScratchDir tools;
    RecordingOutput output;
    RecordingPrompt prompt;
    // Returns the host of the most recently created script instance, or null before any has been
    // created.
    std::shared_ptr<TestHost> host()
    {
        std::lock_guard lock(hostMutex);
        return lastHost;
    }

    // Atomic because the host factory can run on a worker thread while the test thread reads it.
    std::atomic<int> hostsCreated = 0;
    std::mutex hostMutex;
    std::shared_ptr<TestHost> lastHost;
    // Last, so that it goes first: its workers may still write to the members above.
    ScriptEnvironment environment{output, prompt, tools.path()};
};

} // namespace tovan::test
