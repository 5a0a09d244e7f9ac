// Reads arbitrary bytes as a markers file, in the current and the older layout; whatever parses must write back to
// the same markers.
#include "editor/MarksFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto markers = tovan::MarksFile::parse(bytes);
    if (markers && tovan::MarksFile::parse(tovan::MarksFile::serialize(*markers)) != markers)
        std::abort();
    tovan::MarksFile::parseOldLayout(bytes);
    return 0;
}
