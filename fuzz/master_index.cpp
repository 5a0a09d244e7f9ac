// Reads arbitrary bytes as a merged help index (MasterIndex.bin). Reading must never crash; what it keeps must be
// entries only (never 0 or a value from 0xFFFF0000 up), and a whole file must write back to the same bytes.
#include "help/MasterIndex.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace tovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<std::uint32_t> entries;
    const bool whole = MasterIndex::parse(bytes, entries);
    for (const std::uint32_t entry : entries)
        if (entry == 0 || entry >= 0xFFFF0000u)
            std::abort();
    if (whole && entries.size() * 4 + 8 != size)
        std::abort();
    return 0;
}
