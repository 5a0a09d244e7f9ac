#include "search/FileLineReader.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tovan {

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(const char *path) : m_fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// The end of the line that starts at `from`: the first CR or LF, or null when the block holds no line end.
const char *findLineEnd(const char *from, const char *end)
{
    const auto *lineFeed = static_cast<const char *>(std::memchr(from, '\n', end - from));
    const char *limit = lineFeed ? lineFeed : end;
    const auto *carriageReturn = static_cast<const char *>(std::memchr(from, '\r', limit - from));
    return carriageReturn ? carriageReturn : lineFeed;
}

} // namespace

bool FileLineReader::read(const QByteArray &path, const LineHandler &handleLine, const StopCheck &stopRequested)
{
    const FileDescriptor file(path.constData());
    if (file.get() < 0)
        return false;
    QByteArray buffer;
    qsizetype filled = 0;
    int number = 1;
    bool skipLineFeed = false; // the block before ended with a CR that may be the first half of CR LF
    for (;;) {
        if (buffer.size() < filled + kBlockSize)
            buffer.resize(std::max(filled + kBlockSize, 2 * buffer.size()));
        const ssize_t got = ::read(file.get(), buffer.data() + filled, size_t(kBlockSize));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (stopRequested && stopRequested())
            return true;
        const char *begin = buffer.constData();
        const char *fresh = begin + filled; // the carried-over part holds no line end: never scan it again
        const char *end = fresh + got;
        const char *lineStart = begin;
        if (skipLineFeed && fresh < end && *fresh == '\n')
            lineStart = ++fresh; // nothing was carried over: the CR ended the block before
        skipLineFeed = false;
        for (const char *lineEnd = findLineEnd(fresh, end); lineEnd; lineEnd = findLineEnd(lineStart, end)) {
            if (!handleLine(number++, QByteArrayView(lineStart, lineEnd)))
                return true;
            lineStart = lineEnd + 1;
            if (*lineEnd != '\r')
                continue;
            if (lineStart == end) {
                // Whether a LF follows is known only with the next block.
                skipLineFeed = true;
                break;
            }
            if (*lineStart == '\n')
                ++lineStart;
        }
        if (got == 0) {
            if (lineStart < end)
                handleLine(number, QByteArrayView(lineStart, end));
            return true;
        }
        // Keep the unfinished line at the front for the next block.
        filled = end - lineStart;
        std::memmove(buffer.data(), lineStart, size_t(filled));
    }
}

} // namespace tovan
