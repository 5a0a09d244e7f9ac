// Calls from worker threads to the user-interface thread: what runs first there, and on which thread.
#include "platform/UiThreadCall.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tovan::test {
namespace {

// A worker's call is preceded on the user-interface thread by the hook (which takes in what the worker handed
// over before the call); a call made on that thread itself runs at once.
TEST(UiThreadCallTest, TheHookRunsOnTheUserInterfaceThreadBeforeEachWorkersCall)
{
    QObject window;
    UiThreadCall uiThread(&window);
    QStringList order;
    uiThread.setBeforeEachCall([&] {
        order << (QThread::currentThread() == window.thread() ? QStringLiteral("hook") : QStringLiteral("hook elsewhere"));
    });
    std::atomic<bool> done = false;
    std::thread worker([&] {
        for (const char *name : {"first", "second"})
            uiThread.call([&order, name] { order << QString::fromLatin1(name); });
        done = true;
    });
    const QDeadlineTimer guard(30000);
    while (!done && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    uiThread.call([&] { order << QStringLiteral("here"); });
    EXPECT_EQ(order, QStringList({"hook", "first", "hook", "second", "here"}));
}

} // namespace
} // namespace tovan::test
