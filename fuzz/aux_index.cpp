// Reads arbitrary bytes as the auxiliary store's index `AuxInfo.bin`; whatever parses must write back to the same
// index.
#include "editor/AuxInfoStore.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<tovan::AuxInfoStore::Index> index = tovan::AuxInfoStore::parseIndex(bytes);
    if (index && tovan::AuxInfoStore::parseIndex(tovan::AuxInfoStore::serializeIndex(*index)) != index)
        std::abort();
    return 0;
}
