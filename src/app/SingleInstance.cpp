/*
 * Decides at start-up whether this process hands its request to a running IDE or becomes the
 * profile's first instance. With nothing to hand over it tries the lock once. Otherwise it loops:
 * send the request over the channel, else take the lock, else sleep `retryMs` until `waitMs` runs
 * out. `takeLock` makes the `QLockFile` on first use and keeps it, so `releaseLock` can drop it
 * later.
 */
#include "SingleInstance.h"

#include "app/ChannelCommand.h"
#include "platform/ChannelServer.h"

#include <QDeadlineTimer>
#include <QThread>

namespace tovan {

namespace {

constexpr int retryMs = 100;

void say(std::FILE *log, const QString &text)
{
    std::fprintf(log, "%s\n", text.toLocal8Bit().constData());
    std::fflush(log);
}

} // namespace

SingleInstance::SingleInstance(const ChannelEndpoint &endpoint, const CommandLineRequest &request,
                               const QString &workingFolder, std::FILE *log, int waitMs)
    : m_endpoint(endpoint)
{
    if (!endpoint.isUsable()) {
        say(log, endpoint.problem);
        return;
    }
    if (!isHandedOver(request)) {
        // A listening channel means an IDE is up, so this start stays OwnInstance without taking
        // the lock.
        if (!channelIsListening(endpoint.socketPath) && takeLock())
            m_role = Role::First;
        return;
    }
    const QDeadlineTimer deadline(waitMs);
    bool saidWaiting = false;
    for (;;) {
        if (handOver(request, workingFolder, log))
            return;
        // No server answered and the lock was free, so no IDE holds the profile and this start
        // becomes first.
        if (takeLock()) {
            m_role = Role::First;
            return;
        }
        if (deadline.hasExpired()) {
            say(log, QStringLiteral("Tovan: the running Tovan did not open its command channel within %1 seconds; "
                                    "starting another")
                         .arg(waitMs / 1000));
            return;
        }
        if (!saidWaiting) {
            say(log, QStringLiteral("Tovan: waiting for the running Tovan to finish starting"));
            saidWaiting = true;
        }
        QThread::msleep(retryMs);
    }
}

bool SingleInstance::handOver(const CommandLineRequest &request, const QString &workingFolder, std::FILE *log)
{
    const ChannelAnswer answer =
        sendChannelCommand(m_endpoint.socketPath, channelCommandText(withAbsoluteNames(request, workingFolder)));
    switch (answer.status) {
    case ChannelAnswer::Status::NoServer:
        return false;
    // A broken connection still counts as handed over, with exit code 1, so the loop ends without
    // a second attempt.
    case ChannelAnswer::Status::Broken:
        say(log, QStringLiteral("Tovan: the running Tovan closed the connection without an answer"));
        m_exitCode = 1;
        break;
    case ChannelAnswer::Status::Answered:
        // Any answer text other than "ok" is written after "Tovan: " and gives exit code 1.
        m_exitCode = answer.text == "ok" ? 0 : 1;
        if (m_exitCode)
            say(log, QStringLiteral("Tovan: ") + QString::fromUtf8(answer.text));
        break;
    }
    m_role = Role::HandedOver;
    return true;
}

bool SingleInstance::takeLock()
{
    if (!m_lock) {
        m_lock = std::make_unique<QLockFile>(m_endpoint.lockPath);
        // Only a holder that is gone makes the lock stale, never its age: a slow start keeps it.
        m_lock->setStaleLockTime(0);
    }
    return m_lock->tryLock(0);
}

void SingleInstance::releaseLock()
{
    if (m_lock)
        m_lock->unlock();
}

} // namespace tovan
