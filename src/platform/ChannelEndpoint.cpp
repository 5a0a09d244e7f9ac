/*
 * Works out where a profile's command channel lives and whether its folder can be relied on.
 * forProfile picks the per-user folder, creates it with mode 0700 and checks it with
 * privateFolderProblem. Only after that check passes does it derive the socket and lock paths from
 * a hash of the profile folder. When the check fails, it returns an endpoint that carries only the
 * problem text.
 */
#include "ChannelEndpoint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

namespace {

QString channelFolder()
{
    // The runtime folder is used only when it is set, absolute and present. Otherwise the numeric
    // user id in a name under the temporary folder keeps users apart.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return QDir::cleanPath(runtime) + QStringLiteral("/tovan");
    return QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/tovan-") + QString::number(::getuid());
}

} // namespace

QString privateFolderProblem(const QString &folder)
{
    struct stat status{};
    // lstat rather than stat, so a link placed at the folder's path is reported instead of being
    // followed to a folder elsewhere.
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return QStringLiteral("the folder \"%1\" cannot be read").arg(folder);
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("\"%1\" is a link, not a folder").arg(folder);
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("\"%1\" is not a folder").arg(folder);
    if (status.st_uid != ::getuid())
        return QStringLiteral("the folder \"%1\" belongs to another user").arg(folder);
    // All twelve permission bits must equal exactly 0700, so setuid, setgid or sticky bits fail
    // the check as well as any group or other access.
    if ((status.st_mode & 07777) != 0700)
        return QStringLiteral("the folder \"%1\" is open to other users (its mode is not 0700)").arg(folder);
    return {};
}

ChannelEndpoint ChannelEndpoint::forProfile(const QString &profileFolder)
{
    const QString folder = channelFolder();
    // Made with its final mode at once: a folder made open and then narrowed could be entered in between.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    ChannelEndpoint endpoint;
    // The mkdir result is not looked at, because an existing folder makes it fail. This check
    // alone decides whether the folder, new or old, can be used.
    if (const QString problem = privateFolderProblem(folder); !problem.isEmpty()) {
        endpoint.problem = QStringLiteral("Warning: no command channel to a running Tovan: ") + problem;
        return endpoint;
    }
    // A short fixed-length name keeps the socket path within the system's limit whatever the profile path is.
    const QByteArray name = QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(profileFolder)),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    // Sixteen hex digits are the first 64 bits of the SHA-256 digest. The same cleaned profile
    // path therefore always yields the same pair, <folder>/<16 hex>.socket and <folder>/<16
    // hex>.lock.
    endpoint.socketPath = folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".socket");
    endpoint.lockPath = folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".lock");
    return endpoint;
}

} // namespace tovan
