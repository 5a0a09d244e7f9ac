/*
 * A thread-safe FIFO of output messages that tracks their estimated byte size under one mutex.
 * push may block a writer while the queue is over its byte limit. take removes messages from the
 * front and wakes waiters once the queue has drained to half the limit. discard and
 * setWaitingAllowed also wake waiters, so a cleared queue or disabled waiting releases them.
 */
#include "OutputQueue.h"

namespace tovan {

namespace {

qsizetype sizeOf(const OutputMessage &message)
{
    // Counts UTF-16 characters of text and folder plus the struct. For example, a 10-character
    // text with an empty folder counts 20 + sizeof(OutputMessage).
    return (message.text.size() + message.folder.size()) * qsizetype(sizeof(QChar)) + qsizetype(sizeof(OutputMessage));
}

} // namespace

OutputQueue::OutputQueue(qsizetype byteLimit)
    : m_byteLimit(byteLimit)
{
}

bool OutputQueue::push(OutputMessage message, bool mayWait)
{
    std::unique_lock lock(m_mutex);
    // The message is still added after the wait, so the queue can exceed the limit by up to one
    // message per waiting writer.
    if (mayWait)
        m_room.wait(lock, [this] { return !m_waitingAllowed || m_bytes <= m_byteLimit; });
    const bool wasEmpty = m_messages.empty();
    m_bytes += sizeOf(message);
    m_messages.push_back(std::move(message));
    // True only for a message entering an empty queue, so the caller schedules one append per
    // drain.
    return wasEmpty;
}

std::vector<OutputMessage> OutputQueue::take(size_t maxMessages)
{
    std::vector<OutputMessage> taken;
    {
        std::lock_guard lock(m_mutex);
        const size_t count = std::min(maxMessages, m_messages.size());
        taken.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            m_bytes -= sizeOf(m_messages.front());
            taken.push_back(std::move(m_messages.front()));
            m_messages.pop_front();
        }
        // A writer blocked at the limit resumes only once the bytes drop to half the limit. The
        // notify happens after the lock is released.
        if (m_bytes > m_byteLimit / 2)
            return taken;
    }
    m_room.notify_all();
    return taken;
}

void OutputQueue::discard()
{
    {
        std::lock_guard lock(m_mutex);
        m_messages.clear();
        m_bytes = 0;
    }
    m_room.notify_all();
}

bool OutputQueue::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_messages.empty();
}

void OutputQueue::setWaitingAllowed(bool allowed)
{
    {
        std::lock_guard lock(m_mutex);
        m_waitingAllowed = allowed;
    }
    m_room.notify_all();
}

} // namespace tovan
