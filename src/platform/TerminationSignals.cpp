/*
 * Turns SIGTERM and SIGINT into one byte each, holding the signal number, written into a
 * non-blocking pipe. A socket notifier on the constructing thread drains the pipe and emits
 * terminationRequested. The globals hold the pipe's write end, a pending flag that the first
 * signal sets and rearm clears, and a count of every signal received.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tovan {

namespace {

// A signal handler can reach no object; these two are all it needs, and only one instance sets them.
std::atomic<int> g_writeEnd{-1};
std::atomic<bool> g_requestPending{false};
std::atomic<unsigned> g_received{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "touched from a signal handler");

constexpr int handledSignals[] = {SIGTERM, SIGINT};

// The first signal sets the pending flag and writes. Any later signal before rearm exits at once.
// errno is saved around the write so the interrupted code does not see it change.
extern "C" void onTerminationSignal(int number)
{
    g_received.fetch_add(1);
    if (g_requestPending.exchange(true))
        _exit(128 + number);
    // Signal numbers fit in one byte, so readPipe gets back the same number.
    const unsigned char byte = static_cast<unsigned char>(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd.load(), &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (int number : handledSignals)
        sigaction(number, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(g_writeEnd.load() == -1);
    // When the pipe cannot be made, no handler is installed and m_pipe stays at -1, which the
    // destructor checks.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_requestPending = false;
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    setHandler(onTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (m_pipe[0] < 0)
        return;
    // The default dispositions come back before the write end is cleared and closed, so no handler
    // writes to a closed descriptor.
    setHandler(SIG_DFL);
    g_writeEnd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::rearm()
{
    g_requestPending = false;
}

unsigned TerminationSignals::receivedCount()
{
    return g_received.load();
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // Reads until the non-blocking pipe is empty and emits once per byte.
    while (::read(m_pipe[0], &byte, 1) == 1)
        emit terminationRequested(byte);
}

} // namespace tovan
