/*
 * Registers a running process's stop action in the script environment's shared running-job list.
 * enter wraps the stop function in a job, adds it to the list and returns an entry that removes
 * that job again on leave or when destroyed; worker start and finish notices go straight to the
 * environment.
 */
#include "RunningJobEntries.h"

#include "scripting/ScriptEnvironment.h"

namespace tovan {

namespace {

class StopFunctionJob final : public RunningJob
{
public:
    explicit StopFunctionJob(std::function<void()> stop) : m_stop(std::move(stop)) {}
    void stop() override { m_stop(); }

private:
    std::function<void()> m_stop;
};

class ListEntry final : public JobList::Entry
{
public:
    ListEntry(RunningJobList &list, std::shared_ptr<RunningJob> job) : m_list(list), m_job(std::move(job)) {}
    // Dropping the entry is enough to take its job off the list.
    ~ListEntry() override { leave(); }
    bool leave() override { return m_list.remove(*m_job); }

private:
    RunningJobList &m_list;
    std::shared_ptr<RunningJob> m_job;
};

} // namespace

std::unique_ptr<JobList::Entry> RunningJobEntries::enter(std::function<void()> stop)
{
    auto job = std::make_shared<StopFunctionJob>(std::move(stop));
    m_environment.runningJobs().add(job);
    return std::make_unique<ListEntry>(m_environment.runningJobs(), std::move(job));
}

void RunningJobEntries::workerStarted() { m_environment.workerStarted(); }

void RunningJobEntries::workerFinished() { m_environment.workerFinished(); }

} // namespace tovan
