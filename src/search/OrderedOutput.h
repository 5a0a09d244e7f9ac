#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

namespace tovan {

class OutputSink;

// Writes what several workers find in files searched at once in the order of the files, as one worker searching
// them one after the other would. Files are numbered 0, 1, ... in that order, and every number handed to a worker
// is finished once. The lines of the earliest unfinished file go out as they are found; a later file's lines are
// held until every earlier file is done (a worker holding much waits for its turn). Once a stop is requested
// nothing more is written, so the count of matching lines written is exact.
class OrderedOutput
{
public:
    OrderedOutput(OutputSink &output, const std::atomic<bool> &stopRequested)
        : m_output(output), m_stopRequested(stopRequested)
    {
    }

    struct Line
    {
        QString text;
        bool match;   // counts as a matching line (a "too complex" notice does not)
    };

    // The lines of one file, written or held by the one worker searching it.
    class FileLines
    {
    public:
        FileLines(OrderedOutput &output, std::size_t index) : m_output(output), m_index(index) {}
        FileLines(const FileLines &) = delete;
        FileLines &operator=(const FileLines &) = delete;

        void add(Line line);
        // The file is done: what is still held goes out when its turn comes.
        void finish();

    private:
        void writeHeld();

        OrderedOutput &m_output;
        const std::size_t m_index;
        std::vector<Line> m_held;
        qsizetype m_heldCharacters = 0;
    };

    int matchingLines() const { return m_matchingLines.load(std::memory_order_relaxed); }

private:
    // A worker holding more than this waits until its file's turn.
    static constexpr qsizetype kMostHeldCharacters = 4 << 20;

    bool isTurnOf(std::size_t index) const { return m_turn.load(std::memory_order_acquire) == index; }
    bool stopped() const { return m_stopRequested.load(std::memory_order_relaxed); }
    void waitForTurn(std::size_t index);
    void write(const Line &line);
    void finish(std::size_t index, std::vector<Line> held);

    OutputSink &m_output;
    const std::atomic<bool> &m_stopRequested;
    std::atomic<int> m_matchingLines = 0;
    std::atomic<std::size_t> m_turn = 0;   // the file whose lines go out as they are found
    std::mutex m_mutex;
    std::condition_variable m_turnChanged;
    std::map<std::size_t, std::vector<Line>> m_finished;   // files done before their turn came
};

} // namespace tovan
