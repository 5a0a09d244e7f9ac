#pragma once

#include "objects/ScriptFunction.h"

#include <QObject>

#include <list>
#include <memory>
#include <mutex>

class QTimer;

namespace tovan {

// The calls scripts schedule (`Application.schedule`): one single-shot timer each on the user-interface thread, in
// one list that killAll (and the exit sequence) empties, so no call waits outside it. A call runs on its engine's
// thread: a handler script's at once on the user-interface thread; an asynchronous run's in that run's next
// Host.wait (runDueHere), and it is dropped once its engine has closed.
class ScheduledCalls : public QObject
{
    Q_OBJECT
public:
    explicit ScheduledCalls(QObject *parent = nullptr);
    ~ScheduledCalls() override;

    // On the user-interface thread. False, and nothing scheduled, for a negative duration or a value that is not
    // a function. Durations beyond what one timer holds are waited out in several turns.
    bool schedule(const ScriptValue &function, double seconds, const ScriptValue &value);
    // Every waiting call ends without being called.
    void killAll();
    // Runs the calls that are due and belong to this thread's engine (a worker's wait).
    void runDueHere();
    int pendingCount() const;

private:
    struct Call
    {
        ScriptFunction function;
        ScriptValue value;
        qint64 remainingMs = 0;
        QTimer *timer = nullptr;
        bool due = false;
    };
    void arm(Call &call);
    void expire(Call *call);

    mutable std::mutex m_mutex;
    std::list<Call> m_calls;
};

} // namespace tovan
