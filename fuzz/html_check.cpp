// Checks arbitrary bytes as an HTML page with the object-model listing on. The page names no folder a `SRC` could
// resolve into, so only the page's own bytes are read.
#include "html/HtmlChecker.h"
#include "html/HtmlTagTable.h"
#include "DiscardOutput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const tovan::html::HtmlTagTable tags = tovan::html::HtmlTagTable::load(QString());
    DiscardOutput output;
    tovan::html::HtmlChecker checker(tags, output, tovan::html::HtmlCheckOptions{true, 4});
    checker.checkPage(QStringLiteral("/nonexistent-fuzz-folder/page.html"),
                      QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
