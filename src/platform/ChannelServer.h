#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace tovan {

class OutputSink;

// The running IDE's end of the command channel, on a local socket (mode 0600) that only this user reaches; each
// peer's user is checked as it connects. A frame is a command text ended by a zero byte (at most 64 KiB with the
// zero); the answer, `ok` or `error: <reason>` and a zero, is written once the handler replies. Faulty peers
// (no zero in time, a frame too long, a connection closed mid-frame, too many connections, another user) get an
// `error: ` answer where one can still be written and cause at most one "Warning: " line per connection.
class ChannelServer : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxFrame = 64 * 1024;
    static constexpr int maxConnections = 16;
    static constexpr int silenceMs = 5000;

    // Called on this object's thread with each whole command (without its zero); `reply` is called once, at once or
    // later, with the answer text (it does nothing when the peer has gone meanwhile).
    using Reply = std::function<void(const QByteArray &answer)>;
    using Handler = std::function<void(const QByteArray &command, Reply reply)>;

    ChannelServer(OutputSink &output, Handler handler, QObject *parent = nullptr);
    ~ChannelServer() override;

    // Listens at `socketPath`, replacing a socket file left there by a process that is gone (the caller holds the
    // lock that says so). False, with a warning, when it cannot.
    bool listen(const QString &socketPath);
    QString socketPath() const;

private:
    struct Connection;

    void accept();
    void readFrom(Connection &connection);
    void serveNext(Connection &connection);
    void refuse(Connection &connection, const QString &reason);
    void warn(Connection &connection, const QString &text);
    void drop(Connection &connection);

    OutputSink &m_output;
    Handler m_handler;
    QLocalServer *m_server;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

// The answer of a running IDE to one command: NoServer when nothing listens (or the socket cannot be reached),
// Broken when the connection ended without an answer.
struct ChannelAnswer
{
    enum class Status { NoServer, Answered, Broken };
    Status status = Status::NoServer;
    QByteArray text;
};

// Connects to `socketPath`, sends the command with its zero, and waits until the answer comes (the command and
// any script it runs are done by then).
ChannelAnswer sendChannelCommand(const QString &socketPath, const QByteArray &command);
// Whether an IDE listens at `socketPath`; the probe sends nothing.
bool channelIsListening(const QString &socketPath);

} // namespace tovan
