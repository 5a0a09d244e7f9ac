#pragma once

#include "platform/ChildProcess.h"
#include "tools/ProcessContext.h"

#include <QIODevice>

#include <functional>

namespace tovan {

// One captured run: the program's output (standard output and error together) goes line by line into the output,
// or into a file, and its exit code is the result. Every run is in the running-job list while it runs, so Stop
// ends it; a synchronous run on the user-interface thread keeps that thread serving events meanwhile.
struct CapturedRunSpec
{
    ChildProcessSpec process;
    bool async = false;
    // Takes the output instead of the output panel; the run is then synchronous whatever `async` says.
    QIODevice *file = nullptr;
    // Called on the worker thread once an asynchronous run's output has ended, also after a Stop.
    std::function<void()> completion;
};

class CapturedRun
{
public:
    // The exit code (-1 when a signal ended the program); 0 for a started asynchronous run; -1 when the program
    // could not be started, which is also written to the output.
    static constexpr int NotStarted = -1;
    static int run(const ProcessContext &context, CapturedRunSpec spec);
};

} // namespace tovan
