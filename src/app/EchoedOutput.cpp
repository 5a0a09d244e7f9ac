#include "EchoedOutput.h"

namespace tovan {

EchoedOutput::EchoedOutput(OutputSink &next, std::FILE *echo)
    : m_next(next)
    , m_echo(echo)
{
}

void EchoedOutput::output(const QString &text, OutputKind kind)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_echo);
    std::fflush(m_echo);
    m_next.output(text, kind);
}

} // namespace tovan
