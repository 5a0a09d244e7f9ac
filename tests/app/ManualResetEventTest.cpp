/*
 * Tests ManualResetEvent: set() wakes a thread already waiting, a set() made before a worker
 * starts waiting is still seen, and wait() times out both before set() and after reset(). Waits
 * that should succeed are bounded at 60s, so a broken event fails the test instead of hanging it,
 * and 1ms is used where a timeout is expected.
 */
#include "platform/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tovan;
using namespace std::chrono_literals;

TEST(ManualResetEvent, AWorkerThatWasBusyStillSeesTheEvent)
{
    ManualResetEvent shutdown;
    std::atomic<bool> sawIt = false;
    std::atomic<bool> mayWait = false;
    std::thread worker([&] {
        // The worker spins until after set(), so wait() starts on an event that is already set and
        // must return true without being woken.
        while (!mayWait) // busy when the event is set
            std::this_thread::yield();
        sawIt = shutdown.wait(60s);
    });
    shutdown.set();
    mayWait = true;
    worker.join();
    EXPECT_TRUE(sawIt);
    EXPECT_TRUE(shutdown.isSet());
}

TEST(ManualResetEvent, SetWakesAWaitingWorker)
{
    ManualResetEvent event;
    std::atomic<bool> woke = false;
    std::thread worker([&] { woke = event.wait(60s); });
    event.set();
    worker.join();
    EXPECT_TRUE(woke);
}

TEST(ManualResetEvent, WaitTimesOutUntilSetAndAfterReset)
{
    ManualResetEvent event;
    EXPECT_FALSE(event.wait(1ms));
    event.set();
    event.reset();
    // reset() clears the state set() left, so the second 1ms wait must time out again.
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.wait(1ms));
}
