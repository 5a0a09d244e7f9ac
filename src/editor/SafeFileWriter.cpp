#include "SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tovan {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString cannotSave(const QString &target, int error)
{
    return QStringLiteral("Cannot save the file \"%1\": %2.").arg(target, errnoText(error));
}

using ByteSource = SafeFileWriter::ByteSource;

// Writes one piece or returns the errno of the failure.
int writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        at += written;
        left -= written;
    }
    return 0;
}

int writeSource(int fd, const ByteSource &source)
{
    for (QByteArrayView piece = source(); !piece.isEmpty(); piece = source())
        if (const int error = writeAll(fd, piece))
            return error;
    return 0;
}

// A cheap check before any byte is written, so that a full disk fails before the target is touched. The room that
// overwriting frees counts.
bool enoughSpace(const QByteArray &folder, qint64 needed)
{
    struct statvfs info {};
    if (::statvfs(folder.constData(), &info) != 0)
        return true;   // unknown: let the write itself find out
    return qint64(info.f_bavail) * qint64(info.f_frsize) >= needed;
}

qint64 spaceNeeded(qint64 bytes)
{
    return bytes + bytes / 10;
}

SafeFileWriter::Outcome writeDirectly(const QString &target, const ByteSource &source, qint64 expectedSize,
                                      qint64 existingSize)
{
    const QByteArray name = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    if (!enoughSpace(folder, spaceNeeded(expectedSize) - existingSize))
        return {false, cannotSave(target, ENOSPC)};
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return {false, cannotSave(target, errno)};
    int error = writeSource(fd, source);
    // Whatever happened, the file ends where the writing ended.
    if (::ftruncate(fd, ::lseek(fd, 0, SEEK_CUR)) != 0 && !error)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error ? SafeFileWriter::Outcome{false, cannotSave(target, error)} : SafeFileWriter::Outcome{true, {}};
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

SafeFileWriter::Outcome replaceSafely(const QString &target, const ByteSource &source, qint64 expectedSize,
                                      const struct stat &existing)
{
    const QString folderPath = QFileInfo(target).absolutePath();
    const QByteArray folder = QFile::encodeName(folderPath);
    QByteArray pattern = folder + '/' + SafeFileWriter::kTemporaryPrefix + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return {false, QStringLiteral("Cannot create a temporary file in \"%1\" to save \"%2\": %3.")
                           .arg(folderPath, target, errnoText(errno))};
    const QString temporary = QFile::decodeName(pattern);
    auto failWith = [&](int error) {
        ::close(fd);
        ::unlink(pattern.constData());
        return SafeFileWriter::Outcome{false, QStringLiteral("Cannot write the temporary file \"%1\" to save \"%2\": %3.")
                                                  .arg(temporary, target, errnoText(error))};
    };
    if (!enoughSpace(folder, spaceNeeded(expectedSize)) && ::posix_fallocate(fd, 0, off_t(expectedSize)) != 0)
        return failWith(ENOSPC);
    // Only the owner may hand a file to another owner; for anyone else the new file stays theirs.
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), existing.st_gid);
    if (::fchmod(fd, existing.st_mode & 07777) != 0)
        return failWith(errno);
    if (const int error = writeSource(fd, source))
        return failWith(error);
    // A free-space probe may have made the file longer than what was written.
    if (::ftruncate(fd, ::lseek(fd, 0, SEEK_CUR)) != 0 || ::fsync(fd) != 0)
        return failWith(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(pattern.constData());
        return {false, QStringLiteral("Cannot write the temporary file \"%1\" to save \"%2\": %3.")
                           .arg(temporary, target, errnoText(error))};
    }
    if (::rename(pattern.constData(), QFile::encodeName(target).constData()) != 0)
        return {false, cannotSave(target, errno) + QStringLiteral("\nCannot replace existing file.  The contents have been saved in\n")
                           + temporary};
    syncFolder(folder);
    return {true, {}};
}

} // namespace

SafeFileWriter::Outcome SafeFileWriter::write(const QString &target, QByteArrayView bytes, bool safe)
{
    bool given = false;
    return write(target, [&]() { return std::exchange(given, true) ? QByteArrayView() : bytes; }, bytes.size(), safe);
}

SafeFileWriter::Outcome SafeFileWriter::write(const QString &target, const ByteSource &source, qint64 expectedSize,
                                              bool safe)
{
    const QFileInfo info(target);
    const QString resolved = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(resolved).constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return {false, QStringLiteral("Cannot save the file \"%1\": it is not a regular file.").arg(target)};
    if (safe && exists)
        return replaceSafely(resolved, source, expectedSize, existing);
    return writeDirectly(resolved, source, expectedSize, exists ? qint64(existing.st_size) : 0);
}

} // namespace tovan
