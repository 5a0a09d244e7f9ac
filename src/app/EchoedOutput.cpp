/*
 * Copies each output line to the echo stream, ending it with a newline and flushing at once, and
 * then passes the text unchanged to the next sink.
 */
#include "EchoedOutput.h"

namespace tovan {

EchoedOutput::EchoedOutput(OutputSink &next, std::FILE *echo)
    : m_next(next)
    , m_echo(echo)
{
}

void EchoedOutput::output(const QString &text, OutputKind kind)
{
    output(text, kind, QString());
}

void EchoedOutput::output(const QString &text, OutputKind kind, const QString &folder)
{
    QByteArray bytes = text.toUtf8();
    // Only the echoed copy gets the added newline; the next sink receives the text exactly as
    // given.
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_echo);
    std::fflush(m_echo);
    outputFrom(m_next, text, kind, folder);
}

} // namespace tovan
