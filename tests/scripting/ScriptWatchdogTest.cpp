// Scripts on the user-interface thread are stopped when they keep it from its events too long; time spent in
// members that run the event loop does not count, and a termination signal stops such a script at once.
#include "ScriptFixture.h"

#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <unistd.h>

using namespace tovan;
using namespace tovan::test;

namespace {

class ScriptWatchdogTest : public ScriptFixture
{
protected:
    QStringList errorLines() const { return output.lines().filter(QStringLiteral("Script Error")); }
};

// Runs the event loop for a while, as a dialog or a synchronous tool run does.
void turnEventLoopFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

const QByteArray endlessCommand = "function DoCommand() {\n"
                                  "    var i = 0;\n"
                                  "    while (true) { ++i; }\n"
                                  "}\n";

TEST_F(ScriptWatchdogTest, AScriptThatKeepsTheEventLoopFromTurningIsStoppedWithAnError)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool inGlobalCode;
    };
    const Case cases[] = {
        {"endless entry point", endlessCommand, false},
        {"endless global code", "var i = 0;\nwhile (true) { ++i; }\nfunction DoCommand() {}\n", true},
    };
    environment.watchdog().setLimit(std::chrono::milliseconds(300));
    for (const Case &c : cases) {
        output.clear();
        const QString path = writeScript(QStringLiteral("endless.script"), c.body);
        auto script = loaded(path);
        script->prepare();
        if (!c.inGlobalCode)
            EXPECT_FALSE(script->call(QStringLiteral("DoCommand"), {}).succeeded) << c.name;
        const QStringList errors = errorLines();
        ASSERT_EQ(errors.size(), 1) << c.name << ": " << output.lines().join(u'|').toStdString();
        // The engine does not say where it stopped: the error names the file.
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("File \"%1\" Line 0: Script Error").arg(path)))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QStringLiteral("ran too long on the user-interface thread"))) << c.name;
        EXPECT_TRUE(errors[0].contains(QStringLiteral("asynchronous run"))) << c.name;
        EXPECT_FALSE(output.joined().contains(QStringLiteral("terminated by user"))) << c.name;
    }
}

TEST_F(ScriptWatchdogTest, ScriptsThatLetTheEventLoopTurnOrRunWithoutLimitGoOn)
{
    struct Case
    {
        const char *name;
        std::chrono::milliseconds limit;
        QByteArray body;
        std::chrono::milliseconds eventLoopPerAlert;
    };
    const Case cases[] = {
        // Four calls that each run the event loop for most of the limit: far longer than the limit in all.
        {"members that run the event loop", std::chrono::milliseconds(300),
         "function DoCommand() { for (var i = 0; i < 4; ++i) alert('wait'); return 1; }\n",
         std::chrono::milliseconds(250)},
        {"no limit", std::chrono::milliseconds(0),
         "function DoCommand() { var end = Date.now() + 600; while (Date.now() < end) {} return 1; }\n",
         std::chrono::milliseconds(0)},
    };
    for (const Case &c : cases) {
        output.clear();
        environment.watchdog().setLimit(c.limit);
        auto script = loaded(writeScript(QStringLiteral("patient.script"), c.body));
        script->prepare();
        host()->onAlert = [&] { turnEventLoopFor(c.eventLoopPerAlert); };
        const ScriptCall call = script->call(QStringLiteral("DoCommand"), {});
        EXPECT_TRUE(call.succeeded) << c.name << ": " << output.lines().join(u'|').toStdString();
        EXPECT_EQ(errorLines(), QStringList()) << c.name;
    }
}

TEST_F(ScriptWatchdogTest, ATerminationSignalStopsTheRunningScriptAndStillReachesTheEventLoop)
{
    TerminationSignals termination;
    QList<int> requested;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, [&](int number) { requested << number; });
    environment.watchdog().setLimit(std::chrono::milliseconds(0));
    auto script = loaded(writeScript(QStringLiteral("endless.script"), endlessCommand));
    script->prepare();
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(::getpid(), SIGTERM);
    });
    const ScriptCall call = script->call(QStringLiteral("DoCommand"), {});
    sender.join();
    EXPECT_FALSE(call.succeeded);
    EXPECT_EQ(output.lines(), QStringList("Script terminated by user\r\n"));
    QCoreApplication::processEvents();
    EXPECT_EQ(requested, QList<int>{SIGTERM});
}

} // namespace
