#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tovan {

// An event that stays set until it is reset. A worker that is busy at the moment it is set still sees it at its
// next wait, which a momentary pulse would let it miss (the shutdown request must never be missed).
class ManualResetEvent
{
public:
    void set();
    void reset();
    bool isSet() const;

    // Returns true as soon as the event is set, false when the timeout passes first.
    bool wait(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};

} // namespace tovan
