#include "RunningJobList.h"

#include <algorithm>

namespace tovan {

void RunningJobList::add(JobPtr job)
{
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
}

bool RunningJobList::remove(const RunningJob &job)
{
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const JobPtr &entry) { return entry.get() == &job; });
        if (found == m_jobs.end())
            return false;
        m_jobs.erase(found);
    }
    notifyChanged();
    return true;
}

bool RunningJobList::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.empty();
}

std::size_t RunningJobList::count() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

RunningJobList::JobPtr RunningJobList::head() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.empty() ? nullptr : m_jobs.back();
}

bool RunningJobList::stopHead()
{
    // The reference keeps the job alive while it is stopped outside the lock, even when it unregisters meanwhile.
    const JobPtr job = head();
    if (!job)
        return false;
    job->stop();
    return true;
}

std::size_t RunningJobList::stopAll(std::chrono::milliseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (std::chrono::steady_clock::now() < deadline) {
        const JobPtr job = head();
        if (!job)
            return 0;
        job->stop();
        // A job that outlived its own bounded stop is given up on, so the loop moves to the next one.
        remove(*job);
    }
    std::size_t dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        dropped = m_jobs.size();
        m_jobs.clear();
    }
    if (dropped)
        notifyChanged();
    return dropped;
}

void RunningJobList::setChangedCallback(std::function<void()> callback)
{
    std::lock_guard lock(m_mutex);
    m_changed = std::move(callback);
}

void RunningJobList::notifyChanged()
{
    std::function<void()> changed;
    {
        std::lock_guard lock(m_mutex);
        changed = m_changed;
    }
    if (changed)
        changed();
}

} // namespace tovan
