#include "OutputPanelSink.h"

#include <QElapsedTimer>
#include <QThread>

namespace tovan {

namespace {

// Work per event-loop turn: messages are appended in slices until this much time has passed, then the loop gets
// to paint and to serve input and timers before the next turn.
constexpr qint64 kTurnBudgetMs = 8;
constexpr size_t kSliceMessages = 1024;

} // namespace

OutputPanelSink::OutputPanelSink(OutputSink &fallback, QObject *parent)
    : QObject(parent)
    , m_fallback(fallback)
{
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &OutputPanelSink::appendQueued);
}

void OutputPanelSink::output(const QString &text, OutputKind kind)
{
    write({text, kind, {}});
}

void OutputPanelSink::write(OutputMessage message)
{
    const bool attached = m_panelAttached.load();
    if (!attached)
        m_fallback.output(message.text, message.kind);
    if (isUiThread()) {
        if (m_queue.isEmpty())
            deliver(std::span(&message, 1));
        else
            m_queue.push(std::move(message), false);
        return;
    }
    if (m_queue.push(std::move(message), attached))
        scheduleAppend();
}

// Appending is always started by a timer: the loop is never idle while a writer floods it, and with a posted event
// per turn the program's other timers would wait until the flood is over. A worker that needs its output in place
// before something else happens on the user-interface thread has it flushed there (see UiThreadCall).
void OutputPanelSink::scheduleAppend()
{
    QMetaObject::invokeMethod(&m_nextTurn, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void OutputPanelSink::appendQueued()
{
    QElapsedTimer turn;
    turn.start();
    while (turn.elapsed() < kTurnBudgetMs) {
        const std::vector<OutputMessage> slice = m_queue.take(kSliceMessages);
        if (slice.empty())
            return;
        deliver(slice);
    }
    // More is queued: continue in the next turn, after whatever else the loop has to do.
    if (!m_queue.isEmpty())
        m_nextTurn.start();
}

void OutputPanelSink::flush()
{
    for (std::vector<OutputMessage> slice; !(slice = m_queue.take(kSliceMessages)).empty();)
        deliver(slice);
}

void OutputPanelSink::writeToPanel(const OutputMessage &message)
{
    flush();
    m_document.append(message);
}

void OutputPanelSink::deliver(std::span<const OutputMessage> messages)
{
    m_defaults.append(messages);
    m_document.append(messages);
}

void OutputPanelSink::clear()
{
    m_queue.discard();
    m_document.clear();
}

void OutputPanelSink::attachPanel()
{
    m_panelAttached = true;
    m_queue.setWaitingAllowed(true);
}

void OutputPanelSink::detachPanel()
{
    m_panelAttached = false;
    // Nobody may be left waiting on a window that is going away.
    m_queue.setWaitingAllowed(false);
}

bool OutputPanelSink::isUiThread() const
{
    return QThread::currentThread() == thread();
}

} // namespace tovan
