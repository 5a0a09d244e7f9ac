/*
 * Counts one worker on the job list from construction to destruction; a null list counts nothing.
 */
#include "ProcessContext.h"

namespace tovan {

WorkerScope::WorkerScope(std::shared_ptr<JobList> jobs) : m_jobs(std::move(jobs))
{
    if (m_jobs)
        m_jobs->workerStarted();
}

WorkerScope::~WorkerScope()
{
    if (m_jobs)
        m_jobs->workerFinished();
}

} // namespace tovan
