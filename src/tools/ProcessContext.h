#pragma once

#include "platform/OutputSink.h"
#include "tools/JobList.h"

#include <memory>

namespace tovan {

class UiThreadCall;

// What child processes need from the IDE: where their output goes (a sink that takes output from any thread and
// hands it to the user-interface thread in batches), the user-interface thread, and the running-job list.
struct ProcessContext
{
    OutputSink &output;
    UiThreadCall *uiThread = nullptr; // a synchronous run on this thread keeps its event loop turning
    std::shared_ptr<JobList> jobs;

    // The sink may make a flooding writer wait for the user-interface thread: never call it while holding a lock.
    void write(const QString &text, OutputKind kind) const { output.output(text, kind); }
};

// Keeps the IDE's parts alive while a worker thread uses them (a scope on the worker).
class WorkerScope
{
public:
    explicit WorkerScope(std::shared_ptr<JobList> jobs);
    ~WorkerScope();
    WorkerScope(const WorkerScope &) = delete;
    WorkerScope &operator=(const WorkerScope &) = delete;

private:
    std::shared_ptr<JobList> m_jobs;
};

} // namespace tovan
