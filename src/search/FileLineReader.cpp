#include "search/FileLineReader.h"

#include "search/LiteralFinder.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

namespace {

class FileDescriptor
{
public:
    // Opening does not wait for a writer when the name turns out to be a named pipe.
    explicit FileDescriptor(const char *path) : m_fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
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

// Finds line ends in one block. The next LF is remembered, so that a block of lines ended by lone CRs is not
// searched to its end for a LF again at every line.
class LineEnds
{
public:
    explicit LineEnds(const char *end) : m_end(end) {}

    // The end of the line that starts at `from`: the first CR or LF, or null when the block holds no line end.
    const char *after(const char *from)
    {
        if (!m_nextLineFeed || m_nextLineFeed < from) {
            const void *lineFeed = std::memchr(from, '\n', size_t(m_end - from));
            m_nextLineFeed = lineFeed ? static_cast<const char *>(lineFeed) : m_end;
        }
        const void *carriageReturn = std::memchr(from, '\r', size_t(m_nextLineFeed - from));
        if (carriageReturn)
            return static_cast<const char *>(carriageReturn);
        return m_nextLineFeed < m_end ? m_nextLineFeed : nullptr;
    }

private:
    const char *const m_end;
    const char *m_nextLineFeed = nullptr;
};

// The line ends in [from, limit), which ends at a line start: each LF, and each CR that no LF follows.
int lineEndsIn(const char *from, const char *limit)
{
    int count = int(std::count(from, limit, '\n'));
    for (const char *at = from; (at = static_cast<const char *>(std::memchr(at, '\r', size_t(limit - at))));)
        count += *++at != '\n';   // a CR before `limit` is never the last byte of the block
    return count;
}

// Where the lines without the literal end in one block: found once per occurrence of the literal, so that lines
// ended by lone CRs do not each search the rest of the block again.
struct SkipTarget
{
    const char *hit = nullptr;       // the next occurrence, or the block's end when there is none
    const char *lineStart = nullptr; // the start of the line holding it, or just past the block's last LF
};

// Moves over the whole lines from `from` on that cannot hold the literal: to the start of the line where it next
// occurs, or else past the last LF of the block. Adds the lines passed to `number`.
const char *skipLinesWithout(const LiteralFinder &literal, const char *from, const char *end, SkipTarget &target,
                             int &number)
{
    if (target.hit < from) {
        const qsizetype hit = literal.find(QByteArrayView(from, end));
        target.hit = hit < 0 ? end : from + hit;
        const void *lastEnd;
        if (hit >= 0) {
            lastEnd = std::max(::memrchr(from, '\n', size_t(hit)), ::memrchr(from, '\r', size_t(hit)));
        } else {
            lastEnd = ::memrchr(from, '\n', size_t(end - from));
        }
        target.lineStart = lastEnd ? static_cast<const char *>(lastEnd) + 1 : from;
    }
    const char *limit = std::max(from, target.lineStart);
    number += lineEndsIn(from, limit);
    return limit;
}

} // namespace

bool FileLineReader::read(const QByteArray &path, const LineHandler &handleLine, const StopCheck &stopRequested,
                          const LiteralFinder *mustContain)
{
    const FileDescriptor file(path.constData());
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const bool skipping = mustContain && !mustContain->isEmpty();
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
        SkipTarget skipTarget;
        LineEnds lineEnds(end);
        for (;;) {
            if (skipping)
                lineStart = skipLinesWithout(*mustContain, lineStart, end, skipTarget, number);
            const char *lineEnd = lineEnds.after(std::max(lineStart, fresh));
            if (!lineEnd)
                break;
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
