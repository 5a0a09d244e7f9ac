#pragma once

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tovan {

// The one way a worker thread reaches the user-interface thread: a blocking queued call, run by the event loop of
// the window's thread while the worker waits. Once the window is gone every waiting and later call is dropped, so a
// worker never waits for an event loop that will not run again. The caller must hold no lock while it waits.
class UiThreadCall
{
public:
    // Calls run on the thread of `window` for as long as it exists. Construct on that thread.
    explicit UiThreadCall(QObject *window);
    ~UiThreadCall();
    UiThreadCall(const UiThreadCall &) = delete;
    UiThreadCall &operator=(const UiThreadCall &) = delete;

    // Runs `work` on the user-interface thread and returns once it has run: at once when called on that thread.
    // False when the call was dropped because the window is gone (or goes while the call waits).
    bool call(const std::function<void()> &work);

    bool isUiThread() const;

    // Runs on the user-interface thread before each call from a worker, so that what the worker handed over in
    // other ways before the call (its queued output) is taken in first and the call sees it.
    void setBeforeEachCall(std::function<void()> before) { m_beforeEachCall = std::move(before); }

    // Drops every waiting call and refuses further ones; the window's destruction does this by itself.
    void close();

private:
    struct Request;

    void run(const std::shared_ptr<Request> &request);

    QPointer<QObject> m_window;
    std::unique_ptr<QObject> m_receiver; // lives on the window's thread, where the queued calls are delivered
    QMetaObject::Connection m_windowGone;
    std::function<void()> m_beforeEachCall;
    std::mutex m_mutex;
    std::condition_variable m_settled;
    std::vector<std::shared_ptr<Request>> m_waiting;
    bool m_closed = false;
};

} // namespace tovan
