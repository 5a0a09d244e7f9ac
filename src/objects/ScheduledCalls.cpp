/*
 * Keeps scheduled script calls in a mutex-guarded std::list, whose elements never move, so each
 * timer's timeout lambda can find its call by address. schedule turns seconds into milliseconds
 * and arms a timer. On timeout, expire re-arms for any time left, runs the call at once, or marks
 * it due so that runDueHere runs it later on its engine's own thread.
 */
#include "ScheduledCalls.h"

#include <QTimer>

#include <algorithm>
#include <vector>

#include <cmath>
#include <limits>

namespace tovan {

ScheduledCalls::ScheduledCalls(QObject *parent) : QObject(parent)
{
}

ScheduledCalls::~ScheduledCalls()
{
    killAll();
}

bool ScheduledCalls::schedule(const ScriptValue &function, double seconds, const ScriptValue &value)
{
    const ScriptFunction callback(function);
    // Written as !(seconds >= 0) so that NaN is rejected along with negative durations.
    if (!callback.isFunction() || !(seconds >= 0))
        return false;
    const double milliseconds = seconds * 1000.0;
    // Very long waits are capped at half of qint64's maximum; otherwise 2.5 seconds gives
    // llround(2500.0) = 2500 ms.
    const qint64 remaining = milliseconds >= double(std::numeric_limits<qint64>::max() / 2)
                                 ? std::numeric_limits<qint64>::max() / 2
                                 : qint64(std::llround(milliseconds));
    std::lock_guard lock(m_mutex);
    Call &call = m_calls.emplace_back(Call{callback, value, remaining});
    arm(call);
    return true;
}

void ScheduledCalls::arm(Call &call)
{
    if (!call.timer) {
        call.timer = new QTimer(this);
        call.timer->setSingleShot(true);
        connect(call.timer, &QTimer::timeout, this, [this, target = &call] { expire(target); });
    }
    // A QTimer takes an int interval, so longer waits run in slices: 3,000,000,000 ms starts with
    // 2,147,483,647 and leaves 852,516,353 for the next arming from expire.
    const qint64 slice = std::min<qint64>(call.remainingMs, std::numeric_limits<int>::max());
    call.remainingMs -= slice;
    call.timer->start(int(slice));
}

void ScheduledCalls::expire(Call *target)
{
    std::unique_lock lock(m_mutex);
    // Matching by address also tells a fired timer whether its call still exists, since killAll or
    // runDueHere may have taken it off the list.
    const auto found = std::find_if(m_calls.begin(), m_calls.end(), [&](const Call &call) { return &call == target; });
    if (found == m_calls.end())
        return;
    if (found->remainingMs > 0) {
        arm(*found);
        return;
    }
    found->timer->deleteLater();
    found->timer = nullptr;
    // Calls of closed engines go; so does one whose engine is this thread's.
    m_calls.remove_if([](const Call &call) { return call.due && call.function.isDead(); });
    // Searched again because the removal above may have erased elements from the list.
    const auto current = std::find_if(m_calls.begin(), m_calls.end(), [&](const Call &call) { return &call == target; });
    if (current == m_calls.end())
        return;
    if (!current->function.canCallHere()) {
        current->due = true; // its worker runs it in its next wait
        return;
    }
    const Call ready = std::move(*current);
    m_calls.erase(current);
    // The lock is released before the call so that a callback calling schedule, which takes the
    // same non-recursive mutex, does not deadlock.
    lock.unlock();
    ready.function.call(std::span(&ready.value, 1));
}

void ScheduledCalls::killAll()
{
    std::lock_guard lock(m_mutex);
    for (Call &call : m_calls)
        if (call.timer) {
            call.timer->stop();
            call.timer->deleteLater();
        }
    m_calls.clear();
}

void ScheduledCalls::runDueHere()
{
    // Due calls are moved out under the lock and run after it is released, for the same reason as
    // in expire.
    std::vector<Call> ready;
    {
        std::lock_guard lock(m_mutex);
        for (auto call = m_calls.begin(); call != m_calls.end();) {
            if (call->due && call->function.canCallHere()) {
                ready.push_back(std::move(*call));
                call = m_calls.erase(call);
            } else {
                ++call;
            }
        }
    }
    for (const Call &call : ready)
        call.function.call(std::span(&call.value, 1));
}

int ScheduledCalls::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_calls.size());
}

} // namespace tovan
