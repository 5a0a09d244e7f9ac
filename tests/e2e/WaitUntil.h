#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace tovan::test {

// Waits until `ready` holds: the program acts on keys and scripts in its own time. Events are processed meanwhile so
// that process objects take in what the program wrote.
template <typename Condition>
bool waitUntil(Condition ready, int milliseconds = 30000)
{
    const QDeadlineTimer guard(milliseconds);
    while (!ready()) {
        if (guard.hasExpired())
            return false;
        QThread::msleep(20);
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace tovan::test
