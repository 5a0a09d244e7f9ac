#pragma once

#include <QString>
#include <QtGlobal>

namespace tovan {

// What a disk operation did: done, or why not (the system's message, or that the target exists).
struct DiskResult
{
    enum class Status { Done, TargetExists, Failed };
    Status status = Status::Done;
    QString error;

    bool ok() const { return status == Status::Done; }
    static DiskResult failed(QString error) { return {Status::Failed, std::move(error)}; }
};

// Every rename, move, copy and delete that scripts ask for. Nothing here ever replaces an existing file unless a
// call says so, and nothing leaves a partial target behind.
namespace disk {

// Renames or moves a file, folder or link. An existing target is never replaced: renameat2(RENAME_NOREPLACE);
// where the file system refuses the flag, link + unlink (files); failing that, the target is reserved by an
// exclusive create and renamed onto. Across file systems: a copy, then the source is removed once the copy is
// complete.
DiskResult move(const QString &from, const QString &to);

// Copies a file (mode kept), a link (as a link) or a folder (recursively) to a temporary name beside the target,
// syncs it, then renames it into place: without replacing, or replacing a file when `replace` is set. Never onto
// itself.
DiskResult copy(const QString &from, const QString &to, bool replace);

// Deletes into the trash, or for good (a link is removed, never followed).
DiskResult remove(const QString &path, bool toTrash);

// The sum of the sizes of the files under `path` (or of the file itself); linked folders are not entered.
qint64 folderSize(const QString &path);

} // namespace disk
} // namespace tovan
