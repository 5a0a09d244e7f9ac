/*
 * A mutex-guarded flag with a condition variable: set() wakes every waiter, reset() wakes none,
 * and wait() rechecks the flag, so an already set event returns at once.
 */
#include "ManualResetEvent.h"

namespace tovan {

void ManualResetEvent::set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

void ManualResetEvent::reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool ManualResetEvent::isSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

bool ManualResetEvent::wait(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_set; });
}

} // namespace tovan
