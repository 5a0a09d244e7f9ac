#include "search/OrderedOutput.h"

#include "platform/OutputSink.h"

#include <chrono>

namespace tovan {

void OrderedOutput::FileLines::add(Line line)
{
    if (m_output.isTurnOf(m_index)) {
        writeHeld();
        m_output.write(line);
        return;
    }
    m_heldCharacters += line.text.size();
    m_held.push_back(std::move(line));
    if (m_heldCharacters > kMostHeldCharacters) {
        m_output.waitForTurn(m_index);
        writeHeld();
    }
}

void OrderedOutput::FileLines::writeHeld()
{
    for (const Line &line : m_held)
        m_output.write(line);
    m_held.clear();
    m_heldCharacters = 0;
}

void OrderedOutput::FileLines::finish()
{
    m_output.finish(m_index, std::move(m_held));
    m_held.clear();
    m_heldCharacters = 0;
}

void OrderedOutput::write(const Line &line)
{
    if (stopped())
        return;
    m_output.output(line.text);
    if (line.match)
        m_matchingLines.fetch_add(1, std::memory_order_relaxed);
}

void OrderedOutput::waitForTurn(std::size_t index)
{
    std::unique_lock lock(m_mutex);
    // A stop is only a flag, so the wait looks at it now and then.
    while (!isTurnOf(index) && !stopped())
        m_turnChanged.wait_for(lock, std::chrono::milliseconds(20));
}

void OrderedOutput::finish(std::size_t index, std::vector<Line> held)
{
    std::lock_guard lock(m_mutex);
    if (!isTurnOf(index)) {
        m_finished.emplace(index, std::move(held));
        return;
    }
    for (const Line &line : held)
        write(line);
    // Files after this one that were done early go out now; the first unfinished one takes the turn.
    std::size_t next = index + 1;
    for (auto found = m_finished.find(next); found != m_finished.end(); found = m_finished.find(++next)) {
        for (const Line &line : found->second)
            write(line);
        m_finished.erase(found);
    }
    m_turn.store(next, std::memory_order_release);
    m_turnChanged.notify_all();
}

} // namespace tovan
