#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tovan {

class CXScript;

// Keeps synchronous scripts from freezing the user-interface thread. While a script runs there, a thread of its own
// measures how long the event loop has not turned: it posts a pulse to the user-interface thread and sees when it
// is served. Members that run the event loop (a synchronous tool run, a wait, a dialog) serve the pulses, so their
// time does not count. Past the limit the innermost such script is stopped, and its Script Error says why. A
// termination signal that arrives while a script runs there stops that script first, so that the close request
// behind the signal can be served.
class ScriptWatchdog
{
public:
    ScriptWatchdog();
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog &) = delete;
    ScriptWatchdog &operator=(const ScriptWatchdog &) = delete;

    // Zero: no limit.
    void setLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds limit() const;

    // Marks a script as running for as long as it lives; does nothing off the user-interface thread.
    class Watch
    {
    public:
        Watch(ScriptWatchdog &watchdog, CXScript &script);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        ScriptWatchdog *m_watchdog = nullptr;
    };

    // The Script Error text of a script stopped after running this long.
    static QString overrunDescription(std::chrono::milliseconds limit);

private:
    struct Running
    {
        std::weak_ptr<CXScript> script;
        bool stopped = false;
    };

    void enter(CXScript &script);
    void leave();
    void watch();
    void postPulse();
    void startThread();

    QObject m_pulseReceiver; // lives on the user-interface thread; pulses posted to it are served by its event loop
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Running> m_running; // innermost last
    std::chrono::milliseconds m_limit{10000};
    std::chrono::steady_clock::time_point m_lastTurn;
    unsigned m_signalsSeen = 0;
    bool m_pulsePending = false;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace tovan
