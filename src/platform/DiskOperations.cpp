/*
 * Moves, copies, removes and measures files and folders with POSIX calls on encoded paths, looking
 * at links with lstat and copying or removing them as links. Copies are built under a hidden
 * temporary name beside the target and put in place with one rename, and the temporary is removed
 * on any failure. move renames without replacing and, when the target is on another file system,
 * falls back to such a copy followed by removal of the source. Errors come back as DiskResult,
 * with an existing target or non-empty folder reported as TargetExists.
 */
#include "DiskOperations.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tovan::disk {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

DiskResult fromErrno(int error)
{
    // ENOTEMPTY comes from renaming onto a non-empty folder. Both it and EEXIST read as
    // TargetExists with the EEXIST text.
    if (error == EEXIST || error == ENOTEMPTY)
        return {DiskResult::Status::TargetExists, QString::fromLocal8Bit(std::strerror(EEXIST))};
    return DiskResult::failed(QString::fromLocal8Bit(std::strerror(error)));
}

// A free name beside `target` for a copy under construction: hidden, and unlikely to meet anything.
QByteArray temporaryNameBeside(const QByteArray &target)
{
    // E.g. /a/b.txt gives /a/.b.txt.tovan-copy- followed by a random 64-bit number in base 36.
    // With no slash, slash is -1 and the whole name gets the dot prefix.
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + ".tovan-copy-"
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// Removes a file, a link or a whole folder, never following a link.
int removeTree(const QByteArray &path)
{
    struct stat info{};
    if (::lstat(path.constData(), &info) != 0)
        return errno;
    // A link is unlinked itself, not what it points to.
    if (!S_ISDIR(info.st_mode))
        return ::unlink(path.constData()) == 0 ? 0 : errno;
    const auto removeEntry = [](const char *entry, const struct stat *, int kind, struct FTW *) {
        // FTW_DEPTH reports a folder (FTW_DP) after its contents, so each folder is already empty
        // when rmdir reaches it. A nonzero return stops the walk and becomes nftw's result.
        return (kind == FTW_DP ? ::rmdir(entry) : ::unlink(entry)) == 0 ? 0 : errno;
    };
    // FTW_PHYS keeps links as entries instead of walking into them. 32 bounds the descriptors nftw
    // holds open at once.
    return ::nftw(path.constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS);
}

int syncedFileCopy(const QByteArray &from, const QByteArray &to, mode_t mode)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // O_EXCL fails on any existing name, a link included. 0600 keeps the half-written copy private
    // until the source's mode is set at the end.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A read of 0 is the end of the file; a failed read keeps its errno.
            error = got < 0 ? errno : 0;
            break;
        }
        // Partial and interrupted writes continue where they stopped. The first real error ends
        // both loops.
        for (ssize_t written = 0; written < got && !error;) {
            const ssize_t put = ::write(out, buffer + written, size_t(got - written));
            if (put < 0 && errno != EINTR)
                error = errno;
            else if (put > 0)
                written += put;
        }
        if (error)
            break;
    }
    if (!error && ::fchmod(out, mode & 07777) != 0)
        error = errno;
    // The content is flushed to disk before the copy is renamed into place.
    if (!error && ::fsync(out) != 0)
        error = errno;
    // A failing close counts too, unless an earlier error is already kept.
    if (::close(out) != 0 && !error)
        error = errno;
    ::close(in);
    return error;
}

// Copies `from` to the free name `to`: files synced with their mode, links as links, folders recursively.
int copyTree(const QByteArray &from, const QByteArray &to)
{
    struct stat info{};
    if (::lstat(from.constData(), &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode)) {
        // st_size is the length of the link text, and readlink adds no zero, so only length bytes
        // are used. The text is copied verbatim, so a relative link stays relative.
        std::vector<char> target(size_t(info.st_size) + 1);
        const ssize_t length = ::readlink(from.constData(), target.data(), target.size());
        if (length < 0)
            return errno;
        return ::symlink(QByteArray(target.data(), length).constData(), to.constData()) == 0 ? 0 : errno;
    }
    if (!S_ISDIR(info.st_mode))
        return syncedFileCopy(from, to, info.st_mode);
    // The folder starts at 0700 so it can be filled without being open to others. Its own mode is
    // applied after its contents.
    if (::mkdir(to.constData(), 0700) != 0)
        return errno;
    DIR *folder = ::opendir(from.constData());
    if (!folder)
        return errno;
    int error = 0;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // The first failure stops the copy and leaves the partial tree for the caller to remove.
        if ((error = copyTree(from + '/' + name, to + '/' + name)) != 0)
            break;
    }
    ::closedir(folder);
    if (!error && ::chmod(to.constData(), info.st_mode & 07777) != 0)
        error = errno;
    return error;
}

// Renames within one file system without replacing anything.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    // With RENAME_NOREPLACE, a taken name makes the rename fail with EEXIST in a single step.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only a kernel or file system without the flag reaches the fallback; every other failure is
    // returned.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // The file system does not know the flag.
    struct stat info{};
    if (::lstat(from.constData(), &info) != 0)
        return errno;
    // For a non-folder, link and unlink make a no-replace rename in two steps: link fails with
    // EEXIST on a taken name.
    if (!S_ISDIR(info.st_mode) && ::link(from.constData(), to.constData()) == 0)
        return ::unlink(from.constData()) == 0 ? 0 : errno;
    // A taken name ends the fallback. Other link failures, and every folder, go on to the
    // reservation.
    if (errno == EEXIST)
        return EEXIST;
    // Reserve the target, so nothing else can take the name, then rename onto the reservation.
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return errno;
    } else {
        const int reservation = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (reservation < 0)
            return errno;
        ::close(reservation);
    }
    // rename replaces the empty reservation just made: a file replaces a file, a folder an empty
    // folder.
    if (::rename(from.constData(), to.constData()) == 0)
        return 0;
    const int error = errno;
    // On failure the reservation is removed so no empty name is left behind.
    S_ISDIR(info.st_mode) ? ::rmdir(to.constData()) : ::unlink(to.constData());
    return error;
}

bool sameFile(const QByteArray &a, const QByteArray &b)
{
    // stat follows links, so a link that leads to the source counts as the same file.
    struct stat first{}, second{};
    return ::stat(a.constData(), &first) == 0 && ::stat(b.constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Copies to a temporary name beside the target, then puts it in place.
DiskResult copyInto(const QByteArray &from, const QByteArray &to, bool replace)
{
    const QByteArray temporary = temporaryNameBeside(to);
    if (const int error = copyTree(from, temporary)) {
        removeTree(temporary);
        return fromErrno(error);
    }
    // With replace, a plain rename puts the finished copy over the old target in one step.
    const int error = replace ? (::rename(temporary.constData(), to.constData()) == 0 ? 0 : errno)
                              : renameNoReplace(temporary, to);
    if (error)
        removeTree(temporary);
    return error ? fromErrno(error) : DiskResult{};
}

} // namespace

DiskResult move(const QString &fromPath, const QString &toPath)
{
    const QByteArray from = native(fromPath);
    const QByteArray to = native(toPath);
    struct stat info{};
    // The source is checked first so a missing source reports its own error.
    if (::lstat(from.constData(), &info) != 0)
        return fromErrno(errno);
    const int error = renameNoReplace(from, to);
    // Only EXDEV, another file system, leads to copying. Success and every other error end here.
    if (error != EXDEV)
        return error ? fromErrno(error) : DiskResult{};
    // Another file system: the source goes only once the copy is complete.
    DiskResult copied = copyInto(from, to, false);
    if (!copied.ok())
        return copied;
    // If the removal fails, the complete copy stays at the target and the result says so; the
    // source may be partly removed by then.
    if (const int removal = removeTree(from))
        return DiskResult::failed(QStringLiteral("copied, but the source stays: ")
                                  + QString::fromLocal8Bit(std::strerror(removal)));
    return {};
}

DiskResult copy(const QString &fromPath, const QString &toPath, bool replace)
{
    const QByteArray from = native(fromPath);
    const QByteArray to = native(toPath);
    struct stat source{}, target{};
    if (::lstat(from.constData(), &source) != 0)
        return fromErrno(errno);
    const bool targetExists = ::lstat(to.constData(), &target) == 0;
    if (targetExists && sameFile(from, to))
        return DiskResult::failed(QStringLiteral("a file cannot be copied onto itself"));
    // Even with replace, a folder at the target is never overwritten.
    if (targetExists && (!replace || S_ISDIR(target.st_mode)))
        return fromErrno(EEXIST);
    // Both paths get a trailing slash, so /a/b into /a/b/c is refused but /a/b into /a/bc is not.
    if (S_ISDIR(source.st_mode) && (to + '/').startsWith(from + '/'))
        return DiskResult::failed(QStringLiteral("a folder cannot be copied into itself"));
    return copyInto(from, to, replace);
}

DiskResult remove(const QString &path, bool toTrash)
{
    const QByteArray name = native(path);
    struct stat info{};
    // A path that does not exist fails here, whichever kind of removal was asked for.
    if (::lstat(name.constData(), &info) != 0)
        return fromErrno(errno);
    if (toTrash) {
        QFile file(path);
        // The trash move is left to QFile, whose error text is passed on.
        return file.moveToTrash() ? DiskResult{} : DiskResult::failed(file.errorString());
    }
    const int error = removeTree(name);
    return error ? fromErrno(error) : DiskResult{};
}

namespace {

// Links are looked at, never followed, so a link cycle cannot loop.
qint64 sizeBelow(const QByteArray &path)
{
    struct stat info{};
    // Unreadable entries count as 0 rather than failing the whole sum.
    if (::lstat(path.constData(), &info) != 0)
        return 0;
    // Only regular files add bytes; links, devices and the folder entries themselves add 0. A
    // folder with a 10-byte file and a link to it sums to 10.
    if (S_ISREG(info.st_mode))
        return qint64(info.st_size);
    if (!S_ISDIR(info.st_mode))
        return 0;
    DIR *folder = ::opendir(path.constData());
    if (!folder)
        return 0;
    qint64 total = 0;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            total += sizeBelow(path + '/' + name);
    }
    ::closedir(folder);
    return total;
}

} // namespace

qint64 folderSize(const QString &path)
{
    return sizeBelow(native(path));
}

} // namespace tovan::disk
