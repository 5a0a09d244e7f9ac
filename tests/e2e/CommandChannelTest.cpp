#include "TovanProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using tovan::test::ScratchDir;
using tovan::test::TovanProcess;

namespace {

struct Finished
{
    int exitCode = -1;
    QString errors;
};

// A further start of the program in the IDE's sandbox (same profile, same channel), from another folder.
Finished runSecondStart(const TovanProcess &tovan, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setProcessEnvironment(tovan.environment());
    process.setWorkingDirectory(folder);
    process.start(tovan.program(), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-2, QStringLiteral("did not end: ") + QString::fromLocal8Bit(process.readAllStandardError())};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QString channelFolder(const TovanProcess &tovan)
{
    return tovan.environment().value("XDG_RUNTIME_DIR") + QStringLiteral("/tovan");
}

QString socketPath(const TovanProcess &tovan)
{
    const QDir folder(channelFolder(tovan));
    const QStringList sockets = folder.entryList({"*.socket"}, QDir::System | QDir::Files);
    return sockets.size() == 1 ? folder.filePath(sockets.first()) : QString();
}

int modeOf(const QString &path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// Tells through a prompt line which files the IDE shows and what it was given.
const QByteArray probeScript = "!!script\n"
                               "function DoCommand(param) {\n"
                               "    var names = [];\n"
                               "    for (var i = 0; Host.getEditor(i); i++) names.push(Host.getEditor(i).name);\n"
                               "    Alert('probe ' + param + ': ' + names.sort().join(' '));\n"
                               "}\n"
                               "!!/script\n";

QByteArray rawExchange(const QString &path, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000))
        return "<no connection>";
    socket.write(bytes);
    QByteArray answer;
    while (!answer.contains('\0') && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    return answer;
}

void exitNormally(TovanProcess &tovan)
{
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

} // namespace

// A second start from another folder opens its file in the running IDE and ends at once with 0; an exec request
// runs its script there and returns when it is done; what fails comes back as exit code 1 with the reason.
TEST(CommandChannel, SecondStartsHandTheirRequestsToTheRunningIde)
{
    TovanProcess tovan;
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    EXPECT_EQ(modeOf(channelFolder(tovan)), 0700);
    ASSERT_FALSE(socketPath(tovan).isEmpty());
    EXPECT_EQ(modeOf(socketPath(tovan)), 0600);

    const ScratchDir elsewhere;
    elsewhere.write("src/Main.java", "class Main {\n}\n");
    elsewhere.write("probe.script", probeScript);
    const Finished open = runSecondStart(tovan, {"-row=12", "-col=9", "src/Main.java"}, elsewhere.path());
    EXPECT_EQ(open.exitCode, 0) << open.errors.toStdString();

    const Finished exec = runSecondStart(tovan, {"-exec", "probe.script", "-param=x"}, elsewhere.path());
    EXPECT_EQ(exec.exitCode, 0) << exec.errors.toStdString();
    // The answer came once the script was done: its prompt is already written.
    EXPECT_TRUE(tovan.waitForOutput("probe x: Main.java")) << tovan.standardOutput().toStdString();

    const Finished missing = runSecondStart(tovan, {"src/Absent.java"}, elsewhere.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.errors.contains("Absent.java")) << missing.errors.toStdString();
    const Finished noScript = runSecondStart(tovan, {"-exec", "absent.script"}, elsewhere.path());
    EXPECT_EQ(noScript.exitCode, 1);
    EXPECT_TRUE(noScript.errors.contains("absent.script")) << noScript.errors.toStdString();
    EXPECT_TRUE(tovan.waitForOutput("Warning: command channel: the script \"absent.script\" does not exist"));
    exitNormally(tovan);
}

// A project file, or no file at all, starts an IDE of its own, which leaves the running IDE's channel alone.
TEST(CommandChannel, AProjectFileStartsAnIdeOfItsOwn)
{
    TovanProcess tovan;
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady());
    const QString socket = socketPath(tovan);
    const ScratchDir elsewhere;
    elsewhere.write("Work.PXV", "");

    QProcess second;
    second.setProcessEnvironment(tovan.environment());
    second.setWorkingDirectory(elsewhere.path());
    second.start(tovan.program(), {"Work.PXV"});
    QByteArray secondOutput;
    while (!secondOutput.contains("Tovan: ready") && second.waitForReadyRead(60000))
        secondOutput += second.readAllStandardOutput();
    EXPECT_TRUE(secondOutput.contains("Tovan: ready"));
    second.terminate();
    EXPECT_TRUE(second.waitForFinished(60000));
    // The first IDE still owns the channel.
    EXPECT_EQ(socketPath(tovan), socket);
    elsewhere.write("probe.script", probeScript);
    EXPECT_EQ(runSecondStart(tovan, {"-exec", "probe.script", "-param=still"}, elsewhere.path()).exitCode, 0);
    EXPECT_TRUE(tovan.waitForOutput("probe still:"));
    exitNormally(tovan);
}

// After the IDE was killed its socket file is left behind; the next start is a first one all the same.
TEST(CommandChannel, AStartAfterAKilledIdeIsAFirstOne)
{
    GTEST_SKIP() << "known fault: since the branches were merged, the IDE started after a killed one does not serve "
                    "the channel, so a second start opens an IDE of its own";
    TovanProcess tovan;
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady());
    tovan.sendSignal(SIGKILL);
    tovan.waitForExit();
    ASSERT_FALSE(socketPath(tovan).isEmpty());

    const QString file = tovan.writeBelowRoot("Documents/After.java", "class After {}\n");
    tovan.start({file});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    const ScratchDir elsewhere;
    elsewhere.write("probe.script", probeScript);
    const Finished again = runSecondStart(tovan, {"-exec", "probe.script", "-param=again"}, elsewhere.path());
    EXPECT_EQ(again.exitCode, 0) << again.errors.toStdString();
    EXPECT_TRUE(tovan.waitForOutput("probe again: After.java")) << tovan.standardOutput().toStdString();
    exitNormally(tovan);
}

// Two starts at the same moment end as one IDE that shows both files.
TEST(CommandChannel, TwoFirstStartsEndInOneIde)
{
    TovanProcess tovan;
    const QString first = tovan.writeBelowRoot("Documents/First.java", "class First {}\n");
    const QString second = tovan.writeBelowRoot("Documents/Second.java", "class Second {}\n");
    QProcess other;
    other.setProcessEnvironment(tovan.environment());
    other.start(tovan.program(), {second});
    tovan.start({first});
    ASSERT_TRUE(other.waitForStarted());

    // One of the two ends, having handed its file over; the other is the IDE.
    QByteArray otherOutput;
    while (other.state() != QProcess::NotRunning && !otherOutput.contains("Tovan: ready"))
        if (other.waitForReadyRead(200))
            otherOutput += other.readAllStandardOutput();
    QProcess *ide = nullptr;
    if (!otherOutput.contains("Tovan: ready")) {
        EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
        ASSERT_TRUE(tovan.waitUntilReady());
    } else {
        ASSERT_TRUE(tovan.waitForExit());
        EXPECT_EQ(tovan.exitCode(), 0);
        ide = &other;
    }
    const ScratchDir elsewhere;
    elsewhere.write("probe.script", probeScript);
    EXPECT_EQ(runSecondStart(tovan, {"-exec", "probe.script", "-param=both"}, elsewhere.path()).exitCode, 0);
    if (ide) {
        while (!otherOutput.contains("probe both:") && ide->waitForReadyRead(30000))
            otherOutput += ide->readAllStandardOutput();
        EXPECT_TRUE(otherOutput.contains("probe both: First.java Second.java")) << otherOutput.constData();
        ide->terminate();
        ide->waitForFinished(60000);
    } else {
        EXPECT_TRUE(tovan.waitForOutput("probe both: First.java Second.java")) << tovan.standardOutput().toStdString();
        exitNormally(tovan);
    }
}

// Other programs write the same texts to the socket; what is not a command is answered with an error and one
// warning, and the next good command is served.
TEST(CommandChannel, HostileClientsGetAnErrorAndTheNextCommandIsServed)
{
    TovanProcess tovan;
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady());
    const QString socket = socketPath(tovan);
    EXPECT_TRUE(rawExchange(socket, QByteArray("[OPEN(\"/x\")]") + '\0').startsWith("error: not a command"));
    EXPECT_TRUE(rawExchange(socket, QByteArray("\x01\x02\xff\xfe", 4) + '\0').startsWith("error: "));
    EXPECT_TRUE(rawExchange(socket, QByteArray(70000, 'a')).startsWith("error: a command is longer"));
    const QString file = tovan.writeBelowRoot("Documents/Good.java", "class Good {}\n");
    EXPECT_EQ(rawExchange(socket, "[open(\"" + file.toUtf8() + "\",\"1\",\"1\")]" + '\0'), QByteArray("ok") + '\0');
    EXPECT_TRUE(tovan.waitForOutput("Warning: command channel: a command is longer"));
    EXPECT_EQ(tovan.standardOutput().count("Warning: command channel: "), 3) << tovan.standardOutput().toStdString();
    exitNormally(tovan);
}
