// Reads arbitrary bytes as a syntax colours file. Reading must never crash, hang or trust a length the file cannot
// hold; a file that reads must write back to bytes that read again to the same table.
#include "editor/SyntaxColorsFile.h"
#include "editor/SyntaxStyleTable.h"

#include <cstdint>
#include <cstdlib>

using namespace tovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    SyntaxStyleTable table;
    if (!SyntaxColorsFile::parse(bytes, table).ok)
        return 0;
    table.fetchBuiltInStyles();
    const QByteArray written = SyntaxColorsFile::serialise(table);
    SyntaxStyleTable reread;
    if (!SyntaxColorsFile::parse(written, reread).ok || SyntaxColorsFile::serialise(reread) != written)
        std::abort();
    return 0;
}
