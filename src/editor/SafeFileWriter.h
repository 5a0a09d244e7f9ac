#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace tovan {

// Writes a whole file so that a failure never costs the old contents.
//
// Safe mode over an existing file: the bytes go to a temporary file in the target's folder that takes the target's
// permissions and owner, are synced to disk, and one rename puts them in place. The temporary file has no name
// while it is written (O_TMPFILE) where the file system allows it, so a crash leaves nothing behind; elsewhere it has
// a hidden name made from the target's (".Name.java.tovan-save-XXXXXX"), and such files left by an earlier crash
// are removed at the next save of that file. A symbolic link is followed, so the file it names is replaced and the
// link stays. When the rename fails the temporary file is kept and the message names it.
//
// A file with more than one hard link, or one beside which no temporary file can be made (a folder the user cannot
// write to), is written in place instead, so the other names see the new text and a writable file stays savable.
// Before that, `keepCopy` (when given) must keep a copy of the old contents elsewhere.
//
// Direct mode (or a new file): the target is written in place and cut to the written length, so it is never left
// longer than what was written.
class SafeFileWriter
{
public:
    struct Outcome
    {
        bool ok = false;
        QString message;   // for the user when not ok; names the target and, when one is left, the temporary file
        QString notice;    // when ok: a "Notice: " line saying the file was written in place for want of a temporary file
    };

    // Hands out the file's bytes piece by piece; an empty piece ends the file.
    using ByteSource = std::function<QByteArrayView()>;
    // Keeps a copy of the file's current contents before it is written in place; returns the copy's path, or an
    // empty text when no copy could be made (the write is then refused).
    using CopyKeeper = std::function<QString(const QString &target)>;

    struct Options
    {
        bool safe = true;
        CopyKeeper keepCopy = {};
        // Off: the temporary file always gets its hidden name (the path taken where unnamed files are not supported).
        bool unnamedTemporary = true;
    };

    static Outcome write(const QString &target, QByteArrayView bytes, bool safe);
    // The same for text made while it is written, so a large file needs no second copy in memory.
    // `expectedSize` is used for the free-space check.
    static Outcome write(const QString &target, const ByteSource &source, qint64 expectedSize, const Options &options);
};

} // namespace tovan
