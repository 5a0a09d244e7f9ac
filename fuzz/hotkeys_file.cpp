// Reads arbitrary bytes as a hot keys file; the records it keeps must write back and read again the same.
#include "app/HotkeysFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const tovan::HotkeysFile::Contents contents = tovan::HotkeysFile::parse(bytes);
    const tovan::HotkeysFile::Contents again = tovan::HotkeysFile::parse(tovan::HotkeysFile::serialize(contents.records));
    if (again.damaged || again.records != contents.records)
        std::abort();
    return 0;
}
