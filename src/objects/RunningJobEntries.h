#pragma once

#include "tools/JobList.h"

namespace tovan {

class ScriptEnvironment;

// Child processes in the running-job list that asynchronous scripts share, so one Stop reaches the newest of both.
class RunningJobEntries final : public JobList
{
public:
    explicit RunningJobEntries(ScriptEnvironment &environment) : m_environment(environment) {}

    std::unique_ptr<Entry> enter(std::function<void()> stop) override;
    void workerStarted() override;
    void workerFinished() override;

private:
    ScriptEnvironment &m_environment;
};

} // namespace tovan
