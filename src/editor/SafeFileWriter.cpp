#include "SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
        return {false, cannotSave(target, ENOSPC), {}};
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return {false, cannotSave(target, errno), {}};
    int error = writeSource(fd, source);
    // Whatever happened, the file ends where the writing ended.
    if (::ftruncate(fd, ::lseek(fd, 0, SEEK_CUR)) != 0 && !error)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error ? SafeFileWriter::Outcome{false, cannotSave(target, error), {}} : SafeFileWriter::Outcome{true, {}, {}};
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

constexpr char kHiddenSuffix[] = ".tovan-save-";
constexpr qsizetype kRandomLength = 6;

QString hiddenName(const QString &target)
{
    return QLatin1Char('.') + QFileInfo(target).fileName() + QLatin1StringView(kHiddenSuffix);
}

// Temporary files an earlier save of this target left behind when it was interrupted.
void removeStaleTemporaries(const QString &folder, const QString &target)
{
    const QString prefix = hiddenName(target);
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.size() == prefix.size() + kRandomLength && entry.startsWith(prefix))
            QFile::remove(dir.filePath(entry));
}

void fillRandom(QByteArray &name)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (qsizetype at = name.size() - kRandomLength; at < name.size(); ++at)
        name[at] = kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))];
}

// Gives an unnamed temporary file a hidden name beside the target, which renaming needs. Returns 0 or the errno.
int linkUnnamed(int fd, QByteArray &name)
{
    const QByteArray byDescriptor = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fillRandom(name);
        // Linking the descriptor itself needs a privilege; the /proc path works for everyone.
        if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0
            || ::linkat(AT_FDCWD, byDescriptor.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

bool unnamedUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The file is written over where it is: the other names of a hard-linked file see the new text, and a file in a
// folder without room for a temporary file can still be saved. The copy is kept first so a failure costs nothing.
SafeFileWriter::Outcome writeInPlace(const QString &target, const ByteSource &source, qint64 expectedSize,
                                     qint64 existingSize, const SafeFileWriter::CopyKeeper &keepCopy)
{
    QString copy;
    if (keepCopy) {
        copy = keepCopy(target);
        if (copy.isEmpty())
            return {false, QStringLiteral("Cannot save the file \"%1\": no copy of its contents could be kept before "
                                          "writing it in place.").arg(target), {}};
    }
    SafeFileWriter::Outcome outcome = writeDirectly(target, source, expectedSize, existingSize);
    if (!outcome.ok) {
        if (!copy.isEmpty())
            outcome.message += QStringLiteral("\nIts previous contents are in\n") + copy;
        return outcome;
    }
    if (!copy.isEmpty())
        QFile::remove(copy);
    return outcome;
}

SafeFileWriter::Outcome replaceSafely(const QString &target, const ByteSource &source, qint64 expectedSize,
                                      const struct stat &existing, const SafeFileWriter::Options &options)
{
    const QString folderPath = QFileInfo(target).absolutePath();
    const QByteArray folder = QFile::encodeName(folderPath);
    removeStaleTemporaries(folderPath, target);
    if (existing.st_nlink > 1)
        return writeInPlace(target, source, expectedSize, qint64(existing.st_size), options.keepCopy);

    QByteArray name = QFile::encodeName(folderPath + QLatin1Char('/') + hiddenName(target))
        + QByteArray(kRandomLength, 'X');
    bool named = !options.unnamedTemporary;
    int fd = named ? -1 : ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (named || unnamedUnsupported(errno))) {
        named = true;
        fd = ::mkostemp(name.data(), O_CLOEXEC);
    }
    if (fd < 0) {
        const int error = errno;
        // Without a copy kept elsewhere an in-place write could cost the old contents.
        if (!options.keepCopy)
            return {false, QStringLiteral("Cannot create a temporary file in \"%1\" to save \"%2\": %3.")
                               .arg(folderPath, target, errnoText(error)), {}};
        SafeFileWriter::Outcome outcome =
            writeInPlace(target, source, expectedSize, qint64(existing.st_size), options.keepCopy);
        if (outcome.ok)
            outcome.notice = QStringLiteral("Notice: \"%1\" was written in place: no temporary file can be made in "
                                            "its folder (%2).").arg(target, errnoText(error));
        return outcome;
    }
    auto failWith = [&](int error) {
        ::close(fd);
        if (named)
            ::unlink(name.constData());
        return SafeFileWriter::Outcome{false, QStringLiteral("Cannot write a temporary file in \"%1\" to save \"%2\": %3.")
                                                  .arg(folderPath, target, errnoText(error)), {}};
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
    if (!named) {
        if (const int error = linkUnnamed(fd, name))
            return failWith(error);
        named = true;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(name.constData());
        return {false, QStringLiteral("Cannot write a temporary file in \"%1\" to save \"%2\": %3.")
                           .arg(folderPath, target, errnoText(error)), {}};
    }
    if (::rename(name.constData(), QFile::encodeName(target).constData()) != 0)
        return {false, cannotSave(target, errno) + QStringLiteral("\nCannot replace existing file.  The contents have been saved in\n")
                           + QFile::decodeName(name), {}};
    syncFolder(folder);
    return {true, {}, {}};
}

} // namespace

SafeFileWriter::Outcome SafeFileWriter::write(const QString &target, QByteArrayView bytes, bool safe)
{
    bool given = false;
    return write(target, [&]() { return std::exchange(given, true) ? QByteArrayView() : bytes; }, bytes.size(),
                 Options{safe});
}

SafeFileWriter::Outcome SafeFileWriter::write(const QString &target, const ByteSource &source, qint64 expectedSize,
                                              const Options &options)
{
    const QFileInfo info(target);
    const QString resolved = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(resolved).constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return {false, QStringLiteral("Cannot save the file \"%1\": it is not a regular file.").arg(target), {}};
    if (options.safe && exists)
        return replaceSafely(resolved, source, expectedSize, existing, options);
    return writeDirectly(resolved, source, expectedSize, exists ? qint64(existing.st_size) : 0);
}

} // namespace tovan
