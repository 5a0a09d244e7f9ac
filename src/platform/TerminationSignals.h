#pragma once

#include <QObject>

class QSocketNotifier;

namespace tovan {

// Turns SIGTERM and SIGINT into a request on the main thread (a self-pipe read by a socket notifier), so that it
// can take the same road as the main window's close button. A second signal that arrives while a request is being
// handled ends the process at once with status 128 + the signal number; rearm() says the request was declined and
// the program goes on, so the next signal asks again. Signal dispositions are per process: one instance at a time.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    void rearm();

    // How many termination signals the process has received so far; safe from any thread. A thread that must act
    // while the user-interface thread cannot (a script that keeps it busy) compares this with what it saw before.
    static unsigned receivedCount();

signals:
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tovan
