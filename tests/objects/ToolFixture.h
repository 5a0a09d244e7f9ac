#pragma once

#include "objects/Process.h"
#include "objects/Tool.h"
#include "platform/Prompt.h"
#include "scripting/ScriptDispatcher.h"
#include "scripting/ScriptEnvironment.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tovan::test {

class AnsweringPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &, PromptButtons) override { return PromptAnswer::Ok; }
};

// Tool and process objects in a script environment of their own, called through their member tables as scripts
// call them; their output recorded.
class ToolFixture : public ::testing::Test
{
protected:
    ToolFixture() { registerClasses(environment); }

    static void registerClasses(ScriptEnvironment &environment)
    {
        environment.classes().add<CXTool>(CXTool::scriptClass());
        environment.classes().add<CXProcess>(CXProcess::scriptClass());
    }

    ScriptResult<ScriptValue> call(ScriptObject &object, const char *member, std::vector<ScriptValue> arguments = {})
    {
        return environment.dispatcher().dispatch(object, QString::fromLatin1(member), MemberAccess::Call, arguments);
    }
    void put(ScriptObject &object, const char *member, ScriptValue value)
    {
        environment.dispatcher().dispatch(object, QString::fromLatin1(member), MemberAccess::Put, std::span(&value, 1));
    }

    QString text() const { return output.lines().join(QString()); }
    // The pid a command line printed first, for looking at its process group.
    pid_t printedPid() const { return pid_t(output.lines().value(0).trimmed().toInt()); }
    // Serves events until the output holds `expected`; a guard against hanging, not a timing check.
    bool waitForText(const QString &expected, int seconds = 20) const
    {
        QDeadlineTimer deadline(seconds * 1000);
        while (!text().contains(expected) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return text().contains(expected);
    }
    bool waitForNoJobs(int seconds = 20)
    {
        QDeadlineTimer deadline(seconds * 1000);
        while (!environment.runningJobs().isEmpty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return environment.runningJobs().isEmpty();
    }

    // Writes a handler script below the Tools folder.
    QString writeScript(const QString &relative, const QByteArray &code)
    {
        return tools.write(relative, "!!script\n" + code + "!!/script\n");
    }

    ScratchDir tools;
    RecordingOutput output;
    AnsweringPrompt prompt;
    ScriptEnvironment environment{output, prompt, tools.path()};
};

} // namespace tovan::test
