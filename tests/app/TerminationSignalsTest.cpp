/*
 * Checks that TerminationSignals turns SIGTERM and SIGINT into terminationRequested emissions seen
 * through the Qt event loop. It also checks that a second signal arriving before the first is
 * handled ends the process with status 128 plus the signal number, and that destroying the object
 * puts back default handling.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovan;

namespace {

// Runs the event loop until a request arrives; the deadline only keeps a broken build from hanging.
int nextRequest(TerminationSignals &termination)
{
    int received = 0;
    const auto connection = QObject::connect(&termination, &TerminationSignals::terminationRequested,
                                             [&](int number) { received = number; });
    const QDeadlineTimer deadline(30000);
    while (received == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // The lambda holds `received` by reference, so it is disconnected before that local goes away.
    QObject::disconnect(connection);
    return received;
}

} // namespace

TEST(TerminationSignals, BothSignalsBecomeRequestsAndRearmAsksAgain)
{
    TerminationSignals termination;
    std::raise(SIGTERM);
    EXPECT_EQ(nextRequest(termination), SIGTERM);
    // Each request is followed by rearm before the next raise, the order the signal-handling
    // object expects.
    termination.rearm();
    std::raise(SIGINT);
    EXPECT_EQ(nextRequest(termination), SIGINT);
    termination.rearm();
}

TEST(TerminationSignals, ASecondSignalWhileClosingEndsTheProcessAtOnce)
{
    TerminationSignals termination;
    // The process-ending case runs in a forked child, so the test runner itself survives it.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child never runs an event loop, so this request stays pending when the second signal
        // comes.
        std::raise(SIGTERM); // the request, not yet handled
        std::raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

TEST(TerminationSignals, DefaultHandlingReturnsWhenDestroyed)
{
    { TerminationSignals termination; }
    struct sigaction current = {};
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
