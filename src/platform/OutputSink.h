#pragma once

#include <QString>

namespace tovan {

// How the output panel treats a message.
enum class OutputKind : int {
    Text = -1,          // text as it stands
    Line = -2,          // text and a line end
    ParserLine = 1,     // text and a line end from the script-file parser
    CountedLine = 0,    // text and a line end, counted separately
    ProcessEvent = -3,  // a process event on a fresh line, view scrolled to it
    SessionOutput = -4, // output of an interactive session
};

// Where every layer sends what it reports ("Warning: ", "Error: ", "Trace: " lines, tool output).
// The output panel implements it once it exists; before that, and in tools without a window, StderrOutput does.
class OutputSink
{
public:
    virtual ~OutputSink() = default;
    virtual void output(const QString &text, OutputKind kind = OutputKind::Line) = 0;
};

class StderrOutput final : public OutputSink
{
public:
    void output(const QString &text, OutputKind kind = OutputKind::Line) override;
};

} // namespace tovan
