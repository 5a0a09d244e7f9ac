#pragma once

#include "tools/OutputMessage.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace tovan {

// Output messages handed from any thread to the user-interface thread, which takes them in batches. A writer never
// waits for the reader unless it asks to (and only while the queue is over its limit, and never while the queue is
// closed), so a writer that holds a lock the reader needs cannot deadlock with it as long as it does not ask.
class OutputQueue
{
public:
    // Queued text beyond `byteLimit` makes waiting writers wait until the reader has taken half of it.
    explicit OutputQueue(qsizetype byteLimit = qsizetype(4) << 20);

    // Adds a message; true when the queue was empty, so that the caller knows a reader must be woken.
    bool push(OutputMessage message, bool mayWait);
    // Takes up to `maxMessages` from the front, oldest first.
    std::vector<OutputMessage> take(size_t maxMessages);
    // Drops everything queued (the panel was cleared).
    void discard();
    bool isEmpty() const;

    // Whether writers that ask to may wait while the queue is full; turning it off wakes every waiting writer.
    void setWaitingAllowed(bool allowed);

private:
    const qsizetype m_byteLimit;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<OutputMessage> m_messages;
    qsizetype m_bytes = 0;
    bool m_waitingAllowed = true;
};

} // namespace tovan
