#pragma once

#include "platform/FolderOutputSink.h"

#include <cstdio>

namespace tovan {

// Passes every output line on and also writes it to a stream, so that a program driving the IDE (an end-to-end
// test) can read what the output panel shows.
class EchoedOutput final : public OutputSink, public FolderOutputSink
{
public:
    EchoedOutput(OutputSink &next, std::FILE *echo);
    void output(const QString &text, OutputKind kind = OutputKind::Line) override;
    void output(const QString &text, OutputKind kind, const QString &folder) override;

private:
    OutputSink &m_next;
    std::FILE *m_echo;
};

} // namespace tovan
