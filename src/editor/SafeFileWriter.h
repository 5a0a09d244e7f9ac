#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace tovan {

// Writes a whole file so that a failure never costs the old contents.
//
// Safe mode over an existing file: the bytes go to a temporary file in the target's folder that takes the target's
// permissions and owner, are synced to disk, and one rename puts them in place. A symbolic link is followed, so the
// file it names is replaced and the link stays. When the rename fails the temporary file is kept and the message
// names it. Direct mode (or a new file): the target is written in place and cut to the written length, so it is
// never left longer than what was written.
class SafeFileWriter
{
public:
    struct Outcome
    {
        bool ok = false;
        QString message;   // for the user when not ok; names the target and, when one is left, the temporary file
    };

    // Hands out the file's bytes piece by piece; an empty piece ends the file.
    using ByteSource = std::function<QByteArrayView()>;

    static Outcome write(const QString &target, QByteArrayView bytes, bool safe);
    // The same for text made while it is written, so a large file needs no second copy in memory.
    // `expectedSize` is used for the free-space check.
    static Outcome write(const QString &target, const ByteSource &source, qint64 expectedSize, bool safe);

    // The prefix of temporary files, so that a folder listing shows whose they are.
    static constexpr char kTemporaryPrefix[] = "tvn";
};

} // namespace tovan
