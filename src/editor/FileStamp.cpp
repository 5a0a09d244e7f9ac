/*
 * Reads a file's stamp with POSIX stat and tests its read-only state with access, both on the
 * path's local encoding.
 */
#include "FileStamp.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // The time becomes one nanosecond count: 2 seconds and 5 nanoseconds give 2000000005.
    return FileStamp{qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, qint64(info.st_size),
                     quint64(info.st_ino), quint64(info.st_dev)};
}

bool isReadOnlyFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A missing file counts as not read-only.
    return ::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0;
}

} // namespace tovan
