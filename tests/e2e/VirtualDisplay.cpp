/*
 * Starts a private Xvfb server for one test and runs xdotool against it. The constructor waits for
 * the server to print its display number and records ":N" only when a whole line has arrived. The
 * destructor stops the server if it is still running. Each xdotool run gets the system environment
 * with DISPLAY set to that name.
 */
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace tovan::test {

namespace {

// Only keeps a broken server from hanging the suite; nothing depends on how long it takes.
constexpr int guardMilliseconds = 30000;

} // namespace

VirtualDisplay::VirtualDisplay()
{
    // -displayfd makes the server choose a free display and print its number once it accepts connections.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x1024x24")});
    if (!m_server.waitForStarted(guardMilliseconds))
        return;
    // Output may come in pieces. Reading stops at the first newline, when the server exits, or
    // when the shared deadline runs out; in the last two cases the name stays empty.
    QByteArray number;
    const QDeadlineTimer deadline(guardMilliseconds);
    while (!number.contains('\n') && m_server.state() == QProcess::Running && !deadline.hasExpired()) {
        m_server.waitForReadyRead(int(deadline.remainingTime()));
        number += m_server.readAllStandardOutput();
    }
    if (number.contains('\n'))
        m_name = u':' + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // terminate asks the server to stop, and kill follows only if it has not finished within the
    // guard time.
    m_server.terminate();
    if (!m_server.waitForFinished(guardMilliseconds))
        m_server.kill();
}

bool VirtualDisplay::xdotool(const QStringList &arguments, QString *error) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    // Success needs all three: the run finishes within the guard time, exits normally and returns
    // 0. Its stderr is handed back in every case, so a failing step can be explained.
    const bool finished = tool.waitForFinished(guardMilliseconds);
    if (error)
        *error = QString::fromLocal8Bit(tool.readAllStandardError());
    return finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool VirtualDisplay::xdotoolSteps(const QList<QStringList> &steps, QString *error) const
{
    for (const QStringList &step : steps) {
        QString message;
        if (!xdotool(step, &message)) {
            if (error)
                *error = step.join(u' ') + QStringLiteral(": ") + message;
            return false;
        }
    }
    return true;
}

} // namespace tovan::test
