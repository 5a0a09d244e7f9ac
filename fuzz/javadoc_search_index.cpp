// Reads arbitrary bytes as a documentation search-index script. Reading must never crash or hang; an input that
// reads whole yields the same entries when its entries are read again from their own text.
#include "help/JavadocSearchIndex.h"

#include <cstdint>
#include <cstdlib>

using namespace tovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const JavadocSearchIndex read =
        readJavadocSearchIndex(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (read.damaged)
        return 0;
    QByteArray again = "index = [";
    for (const JavadocSearchEntry &entry : read.entries) {
        const auto field = [](const char *key, const QString &value) {
            QByteArray text = QByteArray(",\"") + key + "\":\"";
            for (const char byte : value.toUtf8())
                text += (byte == '"' || byte == '\\') ? QByteArray("\\") + byte : QByteArray(1, byte);
            return text + '"';
        };
        again += "{\"x\":\"\"" + field("m", entry.module) + field("p", entry.package) + field("c", entry.type)
               + field("l", entry.label) + field("u", entry.url) + "},";
    }
    again += "];";
    const JavadocSearchIndex reread = readJavadocSearchIndex(again);
    if (reread.damaged || reread.entries.size() != read.entries.size())
        std::abort();
    for (std::size_t i = 0; i < read.entries.size(); ++i)
        if (reread.entries[i].label.toUtf8() != read.entries[i].label.toUtf8()
            || reread.entries[i].url.toUtf8() != read.entries[i].url.toUtf8())
            std::abort();
    return 0;
}
