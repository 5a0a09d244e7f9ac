#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace tovan {

class LiteralFinder;

// Reads a file one whole line at a time, however long the line: CR LF, LF and a lone CR each end a line. The file
// is read once, in blocks, so that a caller can stop between lines without waiting for a whole large file. Only
// regular files are read: a named pipe, a device or a socket could block or never end.
class FileLineReader
{
public:
    // Called with the 1-based line number and the line without its line end; returning false stops the reading.
    using LineHandler = std::function<bool(int number, QByteArrayView line)>;

    static constexpr qsizetype kBlockSize = 1 << 20;

    // Asked after each block, so that a line of many blocks does not hold up a stop; true ends the reading.
    using StopCheck = std::function<bool()>;

    // False when the file cannot be opened or read, or is no regular file. With `mustContain`, lines without that
    // literal are skipped (counted, but not handed to `handleLine`), which a block-wide search does much faster.
    static bool read(const QByteArray &path, const LineHandler &handleLine, const StopCheck &stopRequested = {},
                     const LiteralFinder *mustContain = nullptr);
};

} // namespace tovan
