#pragma once

#include "search/TextMatcher.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace tovan {

class OutputSink;

struct FindInFilesRequest
{
    QString findWhat;
    QString folder;
    QString fileTypes; // masks with "*" and "?" separated by ";", letters compared without regard to case
    FindOptions options;
    bool searchSubFolders = true;
};

struct FindInFilesResult
{
    int matchingLines = 0;
    bool stopped = false;
    QString error; // why the search could not start: the compile error of an invalid pattern
};

// One find-in-files search on a worker thread. It writes "Searching for '...'...", then one located line
// ("File \"path\" Line n: text") per matching line, then the count of those lines, to the output sink from worker
// threads, so the sink must take messages from any thread. The files are searched by a pool of one thread per core,
// each read once; the lines come out in the order of a sorted walk, as one thread would write them. Each file is
// searched once however many masks it matches; symbolic links are followed and each real folder is walked once;
// only regular files are read.
class FindInFilesJob
{
public:
    using FinishedCallback = std::function<void(const FindInFilesResult &)>;

    FindInFilesJob(FindInFilesRequest request, OutputSink &output);
    // Stops a running search and waits for the worker.
    ~FindInFilesJob();
    FindInFilesJob(const FindInFilesJob &) = delete;
    FindInFilesJob &operator=(const FindInFilesJob &) = delete;

    static QString searchingText(const QString &findWhat);
    static QString foundText(int matchingLines);
    static QString locatedLine(const QString &path, int lineNumber, QByteArrayView text);

    // Called once on the worker thread when the search ends, after its last output; it must not destroy the job.
    void setFinishedCallback(FinishedCallback callback) { m_finished = std::move(callback); }
    // Starts the worker; a job runs once.
    void start();
    // Asks the workers to end soon: they look at the flag between lines, blocks and folder entries. Never waits.
    void stop() { m_stopRequested.store(true, std::memory_order_relaxed); }
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    // Waits for the worker to end.
    void wait();

private:
    void run();

    FindInFilesRequest m_request;
    OutputSink &m_output;
    FinishedCallback m_finished;
    std::atomic<bool> m_stopRequested = false;
    std::atomic<bool> m_running = false;
    std::thread m_worker;
};

} // namespace tovan
