#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tovan {

// Something the Stop command can end: an asynchronous script run or a child process.
class RunningJob
{
public:
    virtual ~RunningJob() = default;
    // Asks the job to end and waits a bounded time for it to do so.
    virtual void stop() = 0;
};

// The process-wide list of stoppable jobs, newest first, under one lock. The lock is never held while a job is
// stopped or while anyone waits, so a job that ends by itself can always unregister.
class RunningJobList
{
public:
    using JobPtr = std::shared_ptr<RunningJob>;

    void add(JobPtr job);
    // False when the job was not (or no longer) registered, so a stop and a natural end never unregister twice.
    bool remove(const RunningJob &job);
    bool isEmpty() const;
    std::size_t count() const;
    JobPtr head() const;

    // Stops the newest job; false when there is none.
    bool stopHead();
    // The exit path: stops the newest job until the list is empty or the time is used up; jobs that did not end
    // are dropped from the list, so exit never waits on them. Returns how many were left unstopped at the deadline.
    std::size_t stopAll(std::chrono::milliseconds budget);

    // Told (on the thread that changed it) whenever a job leaves the list, so the Stop command can update.
    void setChangedCallback(std::function<void()> callback);

private:
    void notifyChanged();

    mutable std::mutex m_mutex;
    std::vector<JobPtr> m_jobs; // newest last
    std::function<void()> m_changed;
};

} // namespace tovan
