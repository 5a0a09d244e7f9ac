#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tovan {

// What identifies a file's contents on disk without reading it: a change of any field means the file was
// replaced or written (an older time restored by a copy counts as much as a newer one).
struct FileStamp
{
    qint64 modifiedNs = 0;
    qint64 size = 0;
    quint64 inode = 0;
    quint64 device = 0;

    // None when the file does not exist or cannot be examined.
    static std::optional<FileStamp> of(const QString &path);

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The read-only attribute as this user sees it: the file exists and this user may not write it.
bool isReadOnlyFile(const QString &path);

} // namespace tovan
