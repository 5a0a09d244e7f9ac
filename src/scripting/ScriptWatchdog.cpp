#include "ScriptWatchdog.h"

#include "platform/TerminationSignals.h"
#include "scripting/Script.h"

#include <QCoreApplication>
#include <QThread>

namespace tovan {

namespace {

using Clock = std::chrono::steady_clock;

// How often the watching thread looks while a script runs: the limit is kept to about this much, and a signal is
// acted on within it.
constexpr std::chrono::milliseconds lookInterval{50};

bool onUserInterfaceThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

ScriptWatchdog::ScriptWatchdog()
{
    // Pulses must be served by the user-interface thread's event loop, whichever thread made the environment.
    if (const QCoreApplication *application = QCoreApplication::instance())
        m_pulseReceiver.moveToThread(application->thread());
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ScriptWatchdog::setLimit(std::chrono::milliseconds limit)
{
    std::lock_guard lock(m_mutex);
    m_limit = std::max(limit, std::chrono::milliseconds(0));
}

std::chrono::milliseconds ScriptWatchdog::limit() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}

QString ScriptWatchdog::overrunDescription(std::chrono::milliseconds limit)
{
    const auto seconds = std::chrono::duration<double>(limit).count();
    return QStringLiteral("The script ran too long on the user-interface thread (%1 s without letting it respond) and "
                          "was stopped; a script that takes this long should use an asynchronous run")
        .arg(seconds);
}

ScriptWatchdog::Watch::Watch(ScriptWatchdog &watchdog, CXScript &script)
{
    if (!onUserInterfaceThread())
        return;
    m_watchdog = &watchdog;
    watchdog.enter(script);
}

ScriptWatchdog::Watch::~Watch()
{
    if (m_watchdog)
        m_watchdog->leave();
}

void ScriptWatchdog::enter(CXScript &script)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_running.empty()) {
            m_lastTurn = Clock::now();
            m_signalsSeen = TerminationSignals::receivedCount();
        }
        m_running.push_back({script.weak_from_this(), false});
        startThread();
    }
    m_changed.notify_all();
}

void ScriptWatchdog::leave()
{
    std::lock_guard lock(m_mutex);
    m_running.pop_back();
    // The script that ends returns to a caller on the same thread, which has not let the loop turn either; it
    // starts counting afresh rather than inheriting the stopped script's time.
    m_lastTurn = Clock::now();
}

void ScriptWatchdog::startThread()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { watch(); });
}

void ScriptWatchdog::postPulse()
{
    m_pulsePending = true;
    QMetaObject::invokeMethod(
        &m_pulseReceiver,
        [this] {
            std::lock_guard lock(m_mutex);
            m_pulsePending = false;
            m_lastTurn = Clock::now();
        },
        Qt::QueuedConnection);
}

void ScriptWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        if (m_running.empty()) {
            m_changed.wait(lock);
            continue;
        }
        Running &innermost = m_running.back();
        std::shared_ptr<CXScript> toStop;
        bool byUser = false;
        const unsigned received = TerminationSignals::receivedCount();
        if (received != m_signalsSeen) {
            m_signalsSeen = received;
            toStop = innermost.script.lock();
            byUser = true;
        } else if (m_limit.count() > 0 && !innermost.stopped && Clock::now() - m_lastTurn >= m_limit) {
            toStop = innermost.script.lock();
        }
        if (toStop) {
            innermost.stopped = true;
            const std::chrono::milliseconds limit = m_limit;
            // The script writes its note and may take its own lock: not under this one.
            lock.unlock();
            if (byUser)
                toStop->interrupt();
            else
                toStop->interruptWithError(overrunDescription(limit));
            lock.lock();
            continue;
        }
        if (!m_pulsePending)
            postPulse();
        m_changed.wait_for(lock, lookInterval);
    }
}

} // namespace tovan
