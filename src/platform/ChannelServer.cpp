/*
 * Serves the command channel: each accepted local connection becomes a Connection holding its
 * socket, the bytes received so far, a silence timer and busy and warned flags. Reads feed
 * serveNext, which cuts one zero-ended command at a time and passes it to the handler; the reply
 * callback writes the answer, restarts the timer and serves any command already buffered. refuse,
 * warn and drop end faulty connections, and a Connection is erased from m_connections only from a
 * zero-delay timer, so it is not freed while one of its own signals is being handled.
 * sendChannelCommand and channelIsListening are the client side.
 */
#include "ChannelServer.h"

#include "OutputSink.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

struct ChannelServer::Connection
{
    // QPointer, so a socket deleted after drop reads as null in the reply callback instead of
    // dangling.
    QPointer<QLocalSocket> socket;
    QByteArray buffer;
    QTimer silence;
    bool busy = false;   // a command is with the handler
    // Set by the first warning, so each connection prints at most one line.
    bool warned = false;
};

namespace {

constexpr int connectTimeoutMs = 2000;

bool peerIsThisUser(const QLocalSocket &socket)
{
    // SO_PEERCRED gives the user id of the process at the other end. A failed query counts as
    // another user.
    struct ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::getuid();
}

} // namespace

ChannelServer::ChannelServer(OutputSink &output, Handler handler, QObject *parent)
    : QObject(parent)
    , m_output(output)
    , m_handler(std::move(handler))
    , m_server(new QLocalServer(this))
{
    // Bounds what Qt queues before accept takes the connections. The count of accepted ones is
    // checked separately in accept.
    m_server->setMaxPendingConnections(maxConnections);
    connect(m_server, &QLocalServer::newConnection, this, &ChannelServer::accept);
}

ChannelServer::~ChannelServer()
{
    // Socket deletion is deferred, so sockets may outlive the server. Their signals are cut from
    // this object because the lambdas refer to Connections freed together with m_connections.
    for (const auto &connection : m_connections)
        if (connection->socket)
            connection->socket->disconnect(this);
}

bool ChannelServer::listen(const QString &socketPath)
{
    // Listening on an existing name fails, so any socket file there is removed first.
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath)) {
        m_output.output(QStringLiteral("Warning: the command channel cannot listen at \"%1\": %2")
                            .arg(socketPath, m_server->errorString()));
        return false;
    }
    ::chmod(QFile::encodeName(socketPath).constData(), 0600);
    return true;
}

QString ChannelServer::socketPath() const
{
    return m_server->fullServerName();
}

void ChannelServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each Connection lives on the heap, so the references the lambdas below capture stay
        // valid however the vector grows or shrinks.
        auto connection = std::make_unique<Connection>();
        Connection &made = *connection;
        made.socket = socket;
        // Stored before the checks, so that drop and refuse, which defer its erasure, find it in
        // the list.
        m_connections.push_back(std::move(connection));
        if (!peerIsThisUser(*socket)) {
            warn(made, QStringLiteral("Warning: a command channel connection from another user was refused"));
            drop(made);
            continue;
        }
        // The new connection is already counted, so with 16 allowed the seventeenth is refused.
        if (int(m_connections.size()) > maxConnections) {
            refuse(made, QStringLiteral("too many connections"));
            continue;
        }
        made.silence.setSingleShot(true);
        made.silence.setInterval(silenceMs);
        connect(&made.silence, &QTimer::timeout, this, [this, &made] {
            refuse(made, QStringLiteral("no whole command within %1 seconds").arg(silenceMs / 1000));
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, &made] { readFrom(made); });
        // A peer that closes while its command is with the handler is left to the reply callback,
        // which sees the closed socket and drops it. An unfinished frame earns a warning only when
        // nothing is being handled.
        connect(socket, &QLocalSocket::disconnected, this, [this, &made] {
            if (!made.buffer.isEmpty() && !made.busy)
                warn(made, QStringLiteral("Warning: a command channel connection closed in the middle of a command"));
            if (!made.busy)
                drop(made);
        });
        made.silence.start();
        // Bytes may have arrived before readyRead was connected, so the socket is read once now.
        readFrom(made);
    }
}

void ChannelServer::readFrom(Connection &connection)
{
    connection.buffer += connection.socket->readAll();
    serveNext(connection);
}

void ChannelServer::serveNext(Connection &connection)
{
    // One command at a time per connection: later frames wait in the buffer until the reply calls
    // serveNext again.
    if (connection.busy)
        return;
    const qsizetype end = connection.buffer.indexOf('\0');
    if (end < 0) {
        // With no zero yet, a full maxFrame buffer has no room left for one. With 65536, a command
        // is at most 65535 bytes and its zero at index 65535.
        if (connection.buffer.size() >= maxFrame)
            refuse(connection, QStringLiteral("a command is longer than %1 bytes").arg(maxFrame - 1));
        return;
    }
    // A zero at index maxFrame or later means the command before it is too long, even when it
    // arrived together with its zero.
    if (end >= maxFrame) {
        refuse(connection, QStringLiteral("a command is longer than %1 bytes").arg(maxFrame - 1));
        return;
    }
    const QByteArray command = connection.buffer.left(end);
    connection.buffer.remove(0, end + 1);
    connection.busy = true;
    // The silence limit applies only while waiting for a command, not while the handler works on
    // one.
    connection.silence.stop();
    QPointer<QLocalSocket> socket = connection.socket;
    Connection *served = &connection;
    // While busy, drop leaves the Connection in place, so served stays valid for the callback. The
    // callback checks the weak socket pointer first.
    m_handler(command, [this, socket, served](const QByteArray &answer) {
        if (!socket)
            return;
        // An error answer is also reported locally; mid(7) skips the seven characters of "error:
        // ".
        if (answer.startsWith("error: "))
            warn(*served, QStringLiteral("Warning: command channel: ") + QString::fromUtf8(answer.mid(7)));
        socket->write(answer + '\0');
        socket->flush();
        served->busy = false;
        // The disconnected handler skipped drop while busy, so a peer that left meanwhile is
        // dropped here.
        if (socket->state() != QLocalSocket::ConnectedState) {
            drop(*served);
            return;
        }
        served->silence.start();
        // Commands the peer sent back to back are served now, from the buffer.
        serveNext(*served);
    });
}

void ChannelServer::refuse(Connection &connection, const QString &reason)
{
    warn(connection, QStringLiteral("Warning: command channel: ") + reason);
    // The error line is written only to a peer still connected. drop then aborts the socket and
    // schedules removal either way.
    if (connection.socket && connection.socket->state() == QLocalSocket::ConnectedState) {
        connection.socket->write("error: " + reason.toUtf8() + '\0');
        connection.socket->flush();
        connection.socket->disconnectFromServer();
    }
    drop(connection);
}

void ChannelServer::warn(Connection &connection, const QString &text)
{
    if (connection.warned)
        return;
    connection.warned = true;
    m_output.output(text);
}

void ChannelServer::drop(Connection &connection)
{
    if (connection.busy)
        return; // the reply finishes it
    connection.silence.stop();
    if (connection.socket) {
        connection.socket->disconnect(this);
        connection.socket->abort();
        connection.socket->deleteLater();
    }
    // Deferred: the connection may be the one whose signal is being delivered.
    QTimer::singleShot(0, this, [this, gone = &connection] {
        std::erase_if(m_connections, [gone](const std::unique_ptr<Connection> &held) { return held.get() == gone; });
    });
}

ChannelAnswer sendChannelCommand(const QString &socketPath, const QByteArray &command)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // An absent or unreachable server leaves the default answer, NoServer.
    if (!socket.waitForConnected(connectTimeoutMs))
        return {};
    socket.write(command + '\0');
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return {ChannelAnswer::Status::Broken, {}};
    QByteArray answer;
    // No time limit: the answer comes once the command, and the script it may run, is done.
    while (!answer.contains('\0')) {
        // waitForReadyRead without a limit returns false once the connection ends. Bytes already
        // buffered are still read before giving up.
        if (!socket.waitForReadyRead(-1) && socket.bytesAvailable() == 0)
            return {ChannelAnswer::Status::Broken, answer};
        answer += socket.readAll();
    }
    // Only the text before the first zero is the answer; anything after it is ignored.
    return {ChannelAnswer::Status::Answered, answer.left(answer.indexOf('\0'))};
}

bool channelIsListening(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    const bool listening = socket.waitForConnected(connectTimeoutMs);
    // abort closes at once without sending anything, so the server sees an empty buffer on
    // disconnect and prints no warning.
    socket.abort();
    return listening;
}

} // namespace tovan
