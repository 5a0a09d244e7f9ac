/*
 * Runs one find-in-files search on its own thread. run compiles the find text, then walks the
 * folder on that same thread, pushing each path into a FileQueue that a pool of worker threads
 * drains. Each worker takes a file together with its walk index, searches it line by line through
 * FileLineReader, and adds the located lines to an OrderedOutput slot for that index. One stop
 * flag is read by the walk, the queue, the reader and the output. The destructor sets that flag
 * before it waits, so a running search ends early instead of running to its end.
 */
#include "search/FindInFilesJob.h"

#include "platform/OutputSink.h"
#include "search/FileLineReader.h"
#include "search/FolderWalk.h"
#include "search/OrderedOutput.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace tovan {

namespace {

// Decodes the line as UTF-8. If any sequence is invalid, the whole line is shown as Latin-1
// instead, so each byte gives one character and nothing is dropped or replaced.
QString displayText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The files the walk found, in walk order, for the workers to take one at a time.
class FileQueue
{
public:
    explicit FileQueue(const std::atomic<bool> &stopRequested) : m_stopRequested(stopRequested) {}

    void push(QByteArray path)
    {
        {
            std::lock_guard lock(m_mutex);
            m_paths.push_back(std::move(path));
        }
        m_changed.notify_one();
    }

    // No more files will come.
    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
    }

    // The next file and its number; false once the walk is over and every file taken, or a stop was requested.
    bool take(std::size_t &index, QByteArray &path)
    {
        std::unique_lock lock(m_mutex);
        // Wakes only on a push or on close. Since run always closes the queue after the walk, even
        // a stopped search lets every waiting worker return.
        m_changed.wait(lock, [this] { return !m_paths.empty() || m_closed; });
        // Once a stop is requested, taking ends even with paths still queued, so workers skip the
        // rest of the files.
        if (m_paths.empty() || m_stopRequested.load(std::memory_order_relaxed))
            return false;
        // Indices count takes in push order, which is walk order: the first file pushed gets 0,
        // the next 1, and so on.
        index = m_taken++;
        path = std::move(m_paths.front());
        m_paths.pop_front();
        return true;
    }

private:
    const std::atomic<bool> &m_stopRequested;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_paths;
    std::size_t m_taken = 0;
    bool m_closed = false;
};

// Searches one file, line by line, skipping at block speed the lines that lack a literal every match needs.
void searchFile(const QByteArray &path, const TextMatcher &matcher, OrderedOutput::FileLines &lines,
                const std::atomic<bool> &stopRequested)
{
    const QString displayPath = QFile::decodeName(path);
    const auto stopped = [&stopRequested] { return stopRequested.load(std::memory_order_relaxed); };
    RegexMatch match;
    // The handler returns false to end the file once a stop is seen. The same check runs after
    // each block, and the literal lets the reader skip lines that cannot match.
    FileLineReader::read(path, [&](int number, QByteArrayView line) {
        switch (matcher.search(line, 0, match)) {
        case RegexStatus::Found:
            lines.add({FindInFilesJob::locatedLine(displayPath, number, line), true});
            break;
        // The line's text is replaced by the matcher's message, and it is added with false where a
        // found line carries true.
        case RegexStatus::TooComplex:
            lines.add({FindInFilesJob::locatedLine(displayPath, number, {}) + RegexProgram::tooComplexMessage(),
                       false});
            break;
        case RegexStatus::NotFound:
            break;
        }
        return !stopped();
    }, stopped, matcher.program().literalInEveryMatch());
}

} // namespace

FindInFilesJob::FindInFilesJob(FindInFilesRequest request, OutputSink &output)
    : m_request(std::move(request)), m_output(output)
{
}

FindInFilesJob::~FindInFilesJob()
{
    // Stop comes first, so the wait lasts only until the workers next look at the flag.
    stop();
    wait();
}

QString FindInFilesJob::searchingText(const QString &findWhat)
{
    return QStringLiteral("Searching for '") + findWhat + QStringLiteral("'...");
}

QString FindInFilesJob::foundText(int matchingLines)
{
    return QStringLiteral("Found ") + QString::number(matchingLines) + QStringLiteral(" occurrence(s)");
}

QString FindInFilesJob::locatedLine(const QString &path, int lineNumber, QByteArrayView text)
{
    return QStringLiteral("File \"%1\" Line %2: ").arg(path).arg(lineNumber) + displayText(text);
}

void FindInFilesJob::start()
{
    // Ignored while a worker has been started and not yet joined.
    if (m_worker.joinable())
        return;
    // Set before the thread exists, so isRunning is already true when start returns.
    m_running.store(true, std::memory_order_release);
    m_worker = std::thread([this] { run(); });
}

void FindInFilesJob::wait()
{
    // Skips the join when called on the worker itself, for example from the finished callback,
    // because a thread joining itself throws.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void FindInFilesJob::run()
{
    m_output.output(searchingText(m_request.findWhat));
    FindInFilesResult result;
    const TextMatcherCompilation compiled = TextMatcher::compile(m_request.findWhat.toUtf8(), m_request.options);
    if (compiled.matcher) {
        // The walk runs here and feeds a pool of one worker per core; the output keeps the walk's order.
        OrderedOutput output(m_output, m_stopRequested);
        FileQueue files(m_stopRequested);
        std::vector<std::thread> workers;
        // hardware_concurrency may report 0, so at least one worker is started.
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
            // The workers capture locals of run by reference; all are joined before this block
            // ends.
            workers.emplace_back([&] {
                std::size_t index;
                QByteArray path;
                while (files.take(index, path)) {
                    OrderedOutput::FileLines lines(output, index);
                    searchFile(path, *compiled.matcher, lines, m_stopRequested);
                    lines.finish();
                }
            });
        }
        FolderWalk(m_request.fileTypes, m_request.searchSubFolders, m_stopRequested)
            .walk(QFile::encodeName(m_request.folder), [&](const QByteArray &path) { files.push(path); });
        // Lets idle workers return once the queue is empty.
        files.close();
        // Every worker has finished its files before the count is read, so the count covers all of
        // them.
        for (std::thread &worker : workers)
            worker.join();
        result.matchingLines = output.matchingLines();
        result.stopped = m_stopRequested.load(std::memory_order_relaxed);
        m_output.output(foundText(result.matchingLines));
    } else {
        result.error = compiled.error;
        m_output.output(QStringLiteral("Error: ") + compiled.error);
    }
    // Cleared before the callback, so the callback already sees the job as not running.
    m_running.store(false, std::memory_order_release);
    if (m_finished)
        m_finished(result);
}

} // namespace tovan
