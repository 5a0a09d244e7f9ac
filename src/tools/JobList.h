#pragma once

#include <functional>
#include <memory>

namespace tovan {

// The running-job list as child processes see it: the Stop command ends the newest entry. The scripting layer owns
// the list (asynchronous scripts share it) and implements this at start-up.
class JobList
{
public:
    // One job's place in the list, held by the job.
    class Entry
    {
    public:
        virtual ~Entry() = default;
        // Takes the job out of the list; false when it had already left, so only one side cleans up after it.
        virtual bool leave() = 0;
    };

    virtual ~JobList() = default;
    // Enters a job as the newest; `stop` ends it and may be called from any thread, at most until `leave`.
    virtual std::unique_ptr<Entry> enter(std::function<void()> stop) = 0;

    // Worker threads count themselves, so what they use outlives them.
    virtual void workerStarted() = 0;
    virtual void workerFinished() = 0;
};

} // namespace tovan
