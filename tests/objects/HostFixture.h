#pragma once

#include "app/MapFileService.h"
#include "objects/Collections.h"
#include "objects/FindObjects.h"
#include "objects/Host.h"
#include "objects/OpenIndexFiles.h"
#include "objects/ValueMap.h"
#include "platform/Prompt.h"
#include "platform/UiThreadCall.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tovan::test {

// Message boxes answered OK (Yes for questions), remembering their texts and whether each was shown on the test's main thread.
class HostRecordingPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &text, PromptButtons buttons) override
    {
        std::lock_guard lock(m_mutex);
        m_texts << text;
        m_onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    QStringList texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }
    std::vector<bool> onMainThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_onMainThread;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_texts;
    std::vector<bool> m_onMainThread;
};

// Scripts in a scratch Tools folder whose Host objects reach real map and index files in a scratch Data folder and
// a main-thread window for the hops of worker scripts. Without application services or dialogs.
class HostFixture : public ::testing::Test
{
protected:
    HostFixture()
    {
        registerCollectionClasses(environment.classes(), mapFiles.objectRecords());
        registerFindClasses(environment.classes());
        CXHost::registerClasses(environment);
        environment.setHostFactory([this](CXScript &owner) {
            return std::make_shared<CXHost>(owner, HostContext{environment, globals, &mapFiles, &indexFiles});
        });
    }

    QString writeScript(const QString &relative, const QByteArray &body)
    {
        const QByteArray text = body.startsWith("!!") ? body : "!!script\n" + body + "!!/script\n";
        return tools.write(relative, text);
    }

    std::shared_ptr<CXScript> prepared(const QString &path)
    {
        auto script = CXScript::create(environment);
        EXPECT_TRUE(script->load(path)) << output.joined().toStdString();
        script->prepare();
        return script;
    }

    // Keeps the main thread's events flowing (worker scripts hop to it) until the condition holds or time is up.
    static bool waitFor(const std::function<bool()> &condition)
    {
        const QDeadlineTimer deadline(20000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }

    ScratchDir tools;
    ScratchDir data;
    RecordingOutput output;
    HostRecordingPrompt prompt;
    MapFileService mapFiles{data.path(), output};
    OpenIndexFiles indexFiles{data.path(), output};
    std::shared_ptr<ValueMap> globals = std::make_shared<ValueMap>();
    QObject window;
    UiThreadCall uiThread{&window};
    // Last, so that it goes first: its workers may still use the members above.
    ScriptEnvironment environment{output, prompt, tools.path(), &uiThread};
};

} // namespace tovan::test
