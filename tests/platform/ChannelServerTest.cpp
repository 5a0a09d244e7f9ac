/*
 * Runs ChannelServer and ChannelEndpoint against real local sockets and folders. Each peer runs on
 * a std::async thread while the test thread pumps events in whileServing, because the server is
 * served by this thread's event loop. The fixture's handler records each command and answers 20 ms
 * later, "error: bad command" for "bad" and "ok" otherwise; warnings are counted from the recorded
 * output. Tests cover the socket's mode, a missing server and a stale socket file, malformed and
 * silent peers, the connection limit, and the endpoint's folder checks and paths.
 */
#include "platform/ChannelEndpoint.h"
#include "platform/ChannelServer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

int modeOf(const QString &path)
{
    struct stat status{};
    // lstat reports a symbolic link itself rather than its target; only permission bits are kept,
    // and -1 means the path could not be read.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// Runs the peer's side on a thread of its own while this thread serves, as two processes would.
template <typename Result>
Result whileServing(std::future<Result> peer, int guardMs = 20000)
{
    const QDeadlineTimer deadline(guardMs);
    // Polls the future without blocking and serves events up to 10 ms per turn; once the guard
    // expires, get() waits for the peer without serving.
    while (peer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return peer.get();
}

// A peer that writes raw bytes, then either hangs up at once or waits for whatever answer comes.
std::future<QByteArray> rawPeer(const QString &socketPath, QByteArray bytes, bool hangUp = false)
{
    // Captures by copy because the lambda runs on another thread after this function returns.
    return std::async(std::launch::async, [=] {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        // A marker that no server answer matches.
        if (!socket.waitForConnected(2000))
            return QByteArray("<no connection>");
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        if (hangUp)
            return QByteArray();
        QByteArray answer;
        // Reads until a NUL byte ends the answer or 10 s pass without data.
        while (!answer.contains('\0') && socket.waitForReadyRead(10000))
            answer += socket.readAll();
        return answer;
    });
}

class Channel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        socketPath = folder.file("ide.socket");
        // The handler receives each command with a Reply to call later.
        server = std::make_unique<ChannelServer>(output, [this](const QByteArray &command, ChannelServer::Reply reply) {
            received << command;
            // The answer comes once the command is done, later in the event loop.
            QTimer::singleShot(20, [command, reply] { reply(command == "bad" ? "error: bad command" : "ok"); });
        });
        ASSERT_TRUE(server->listen(socketPath));
    }

    // Warnings are the output lines containing "Warning: ".
    QStringList warnings() const { return output.lines().filter(QStringLiteral("Warning: ")); }

    ScratchDir folder;
    QString socketPath;
    RecordingOutput output;
    QByteArrayList received;
    // Declared last so it is destroyed first, before the members its handler uses.
    std::unique_ptr<ChannelServer> server;
};

} // namespace

TEST_F(Channel, ACommandIsAnsweredOnceDoneThroughAUserOnlySocket)
{
    // Only the owner may read or write the socket.
    EXPECT_EQ(modeOf(socketPath), 0600);
    const ChannelAnswer answer = whileServing(std::async(std::launch::async, [this] {
        return sendChannelCommand(socketPath, "[open(\"/a\")]");
    }));
    EXPECT_EQ(answer.status, ChannelAnswer::Status::Answered);
    EXPECT_EQ(answer.text, "ok");
    EXPECT_EQ(received, QByteArrayList{"[open(\"/a\")]"});

    const ChannelAnswer refused = whileServing(std::async(std::launch::async, [this] {
        return sendChannelCommand(socketPath, "bad");
    }));
    EXPECT_EQ(refused.text, "error: bad command");
    // The refused command brought the only warning so far.
    EXPECT_EQ(warnings().size(), 1);
}

TEST_F(Channel, NothingListeningAndAStaleSocketFile)
{
    // Closing the server leaves nothing listening at socketPath.
    server.reset();
    EXPECT_EQ(sendChannelCommand(socketPath, "x").status, ChannelAnswer::Status::NoServer);
    EXPECT_FALSE(channelIsListening(socketPath));
    // A socket file left by a process that is gone is taken over.
    QFile stale(folder.file("stale.socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ChannelServer again(output, [](const QByteArray &, ChannelServer::Reply reply) { reply("ok"); });
    EXPECT_TRUE(again.listen(stale.fileName()));
    // Asked from another thread while this one serves, since channelIsListening needs an answer
    // from the server.
    EXPECT_EQ(whileServing(std::async(std::launch::async, [&] { return channelIsListening(stale.fileName()); })), true);
}

// Each faulty peer gets an answer where one can still be written and costs at most one warning; the next good
// command is served.
TEST_F(Channel, HostilePeers)
{
    // A frame of maxFrame bytes with no NUL is answered with an error.
    EXPECT_EQ(whileServing(rawPeer(socketPath, QByteArray(ChannelServer::maxFrame, 'x'))).left(7), "error: ");
    EXPECT_EQ(warnings().size(), 1);

    whileServing(rawPeer(socketPath, "[open(\"/half", true));
    // The warning comes after the server notices the hang-up, so it is awaited.
    const QDeadlineTimer settle(2000);
    while (warnings().size() < 2 && !settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(warnings().size(), 2);
    EXPECT_TRUE(warnings().last().contains("middle of a command")) << warnings().last().toStdString();

    // Binary bytes reach the reader of commands as they are, which refuses them; the peer gets its answer.
    EXPECT_EQ(whileServing(rawPeer(socketPath, QByteArray("\x01\xff\x80", 3) + '\0')), QByteArray("ok") + '\0');
    EXPECT_EQ(received.last(), QByteArray("\x01\xff\x80", 3));

    // A peer that connects and says nothing is sent away after the silence limit.
    const QByteArray silent = whileServing(rawPeer(socketPath, {}));
    EXPECT_TRUE(silent.startsWith("error: no whole command")) << silent.constData();

    const ChannelAnswer good = whileServing(std::async(std::launch::async, [this] {
        return sendChannelCommand(socketPath, "[open(\"/b\")]");
    }));
    EXPECT_EQ(good.text, "ok");
    // One warning each from the oversized, cut-off and silent peers; none from the binary bytes or
    // the good command.
    EXPECT_EQ(warnings().size(), 3);
}

TEST_F(Channel, MoreThanSixteenConnectionsAreRefused)
{
    std::vector<std::unique_ptr<QLocalSocket>> held;
    // Fills every connection slot and keeps the sockets open.
    for (int i = 0; i < ChannelServer::maxConnections; ++i) {
        held.push_back(std::make_unique<QLocalSocket>());
        held.back()->connectToServer(socketPath);
        ASSERT_TRUE(held.back()->waitForConnected(2000));
    }
    // Serves events so the server takes in every held connection before the next peer comes.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QByteArray answer = whileServing(rawPeer(socketPath, {}));
    // The extra peer is answered with an error and a NUL rather than just dropped.
    EXPECT_EQ(answer, QByteArray("error: too many connections") + '\0');
    // Releases the slots.
    held.clear();
}

TEST(ChannelEndpoint, OnlyAPrivateFolderOfThisUserCarriesTheChannel)
{
    const ScratchDir scratch;
    const auto folderWithMode = [&](const QString &name, int mode) {
        const QString path = scratch.file(name);
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    };
    // Only a 0700 folder has no problem; open or group-writable modes, a link to the private
    // folder, a file and a missing path each have one.
    EXPECT_EQ(privateFolderProblem(folderWithMode("private", 0700)), QString());
    EXPECT_FALSE(privateFolderProblem(folderWithMode("open", 0755)).isEmpty());
    EXPECT_FALSE(privateFolderProblem(folderWithMode("group", 0770)).isEmpty());
    ASSERT_TRUE(QFile::link(scratch.file("private"), scratch.file("link")));
    // The problem for a link names the link.
    EXPECT_TRUE(privateFolderProblem(scratch.file("link")).contains("link"));
    scratch.write("file", "");
    EXPECT_FALSE(privateFolderProblem(scratch.file("file")).isEmpty());
    EXPECT_FALSE(privateFolderProblem(scratch.file("missing")).isEmpty());
}

TEST(ChannelEndpoint, OneSocketPerProfileInTheRuntimeFolder)
{
    const ScratchDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // Points the runtime folder at scratch space.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const ChannelEndpoint first = ChannelEndpoint::forProfile("/home/u/.config/tovan");
    // A trailing slash names the same profile, so the same socket.
    const ChannelEndpoint again = ChannelEndpoint::forProfile("/home/u/.config/tovan/");
    const ChannelEndpoint other = ChannelEndpoint::forProfile("/home/u/other/tovan");
    ::chmod(QFile::encodeName(runtime.file("tovan")).constData(), 0755);
    // The tovan folder made below the runtime folder was opened to others above, which makes this
    // endpoint unusable.
    const ChannelEndpoint opened = ChannelEndpoint::forProfile("/home/u/.config/tovan");
    // Restored before any assertion, since a failing ASSERT returns early.
    qputenv("XDG_RUNTIME_DIR", saved);

    ASSERT_TRUE(first.isUsable()) << first.problem.toStdString();
    EXPECT_TRUE(first.socketPath.startsWith(runtime.file("tovan/")));
    EXPECT_EQ(first.socketPath, again.socketPath);
    EXPECT_NE(first.socketPath, other.socketPath);
    // The lock file is separate from the socket.
    EXPECT_NE(first.lockPath, first.socketPath);
    EXPECT_FALSE(opened.isUsable());
    EXPECT_TRUE(opened.problem.startsWith("Warning: ")) << opened.problem.toStdString();
}
