/*
 * Runs work from worker threads on the window's thread. call queues a Request to m_receiver, which
 * lives on that thread, then blocks on m_settled until run or close marks the request settled.
 * m_mutex guards m_waiting, m_closed and each request's flags. close settles every waiting request
 * at once, and the window's destroyed signal calls it.
 */
#include "UiThreadCall.h"

#include <QThread>

#include <algorithm>

namespace tovan {

struct UiThreadCall::Request
{
    std::function<void()> work;
    bool settled = false; // ran or dropped
    bool ran = false;
};

UiThreadCall::UiThreadCall(QObject *window) : m_window(window), m_receiver(std::make_unique<QObject>())
{
    m_receiver->moveToThread(window->thread());
    // The direct connection runs close inside the window's destruction, on the thread that
    // destroys the window.
    m_windowGone = QObject::connect(window, &QObject::destroyed, m_receiver.get(), [this] { close(); },
                                    Qt::DirectConnection);
}

UiThreadCall::~UiThreadCall()
{
    // Disconnected first so the destroyed signal cannot reach this object after it is gone.
    QObject::disconnect(m_windowGone);
    close();
}

bool UiThreadCall::isUiThread() const
{
    return QThread::currentThread() == m_receiver->thread();
}

bool UiThreadCall::call(const std::function<void()> &work)
{
    if (isUiThread()) {
        // On the UI thread the work runs inline; a gone window drops it.
        if (!m_window)
            return false;
        work();
        return true;
    }
    auto request = std::make_shared<Request>();
    request->work = work;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_waiting.push_back(request);
    }
    QMetaObject::invokeMethod(m_receiver.get(), [this, request] { run(request); }, Qt::QueuedConnection);

    std::unique_lock lock(m_mutex);
    // The predicate covers spurious wakeups and a notify that came before the wait began.
    m_settled.wait(lock, [&] { return request->settled; });
    return request->ran;
}

void UiThreadCall::run(const std::shared_ptr<Request> &request)
{
    {
        std::lock_guard lock(m_mutex);
        // Already settled by close: the queued lambda came too late and must not run the work.
        if (request->settled)
            return;
    }
    // The work runs without the lock: it may itself call out to other threads.
    const bool windowAlive = !m_window.isNull();
    if (windowAlive) {
        if (m_beforeEachCall)
            m_beforeEachCall();
        request->work();
    }
    std::lock_guard lock(m_mutex);
    // Marked as ran only when the window was alive, so a worker whose window went while its call
    // waited gets false.
    request->ran = windowAlive;
    request->settled = true;
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), request), m_waiting.end());
    m_settled.notify_all();
}

void UiThreadCall::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (const auto &request : m_waiting)
        request->settled = true;
    m_waiting.clear();
    m_settled.notify_all();
}

} // namespace tovan
