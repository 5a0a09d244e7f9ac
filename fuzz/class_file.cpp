// Reads fuzzed bytes as the head of a class file: any bytes give a view without reading past their end, and a
// name only from a valid view.
#include "java/ClassFileView.h"

#include <cstdint>
#include <cstdlib>

using namespace tovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ClassFileView view = ClassFileView::ofBytes(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!view.isValid() && !view.internalName().isEmpty())
        std::abort();
    if (view.internalName().size() > qsizetype(size))
        std::abort();
    return 0;
}
