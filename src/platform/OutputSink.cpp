/*
 * Writes each message to standard error as UTF-8, ending every kind but Text with a line end, and
 * flushes immediately.
 */
#include "OutputSink.h"

#include <cstdio>

namespace tovan {

void StderrOutput::output(const QString &text, OutputKind kind)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    if (kind != OutputKind::Text && !bytes.endsWith('\n'))
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace tovan
