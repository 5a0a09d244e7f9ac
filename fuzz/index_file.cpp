// Reads arbitrary bytes as an index file from disk, reads every property (deferred records loaded from the file as
// scripts would), writes what was read and reads that back. Reading must never crash, recurse without bound or
// allocate what a count claims; what was read whole must be written so that it reads back to the same bytes.
#include "objects/IndexFile.h"
#include "platform/OutputSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace tovan;

namespace {

class DiscardedOutput final : public OutputSink
{
public:
    void output(const QString &, OutputKind) override {}
};

const QString &scratchPath()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("tovan-fuzz-%1.index").arg(QCoreApplication::applicationPid()));
    return path;
}

bool writeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &path = scratchPath();
    if (!writeFile(path, QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    DiscardedOutput output;
    QByteArray written;
    {
        CXIndexFile read(path, output);
        read.load();
        auto position = read.getHeadPosition();
        while (position->valid())
            read.readNextProperty(position);
        // Empty when a deferred record is damaged: such a file is never written.
        written = read.serialise();
    }
    if (!written.isEmpty()) {
        if (!writeFile(path, written))
            return 0;
        CXIndexFile reread(path, output);
        const bool whole = reread.deserialise(written);
        if (!whole || reread.serialise() != written)
            std::abort();
    }
    QFile::remove(path);
    return 0;
}
