#pragma once

#include "editor/CodeLexer.h"

#include <vector>

namespace tovan {

class LineStore;

// The brace depth and lexer mode at the start of every 64th line of a document, kept beside the colouring's carry
// states and, like them, valid up to a line that every edit lowers. With them the brace a line sits in is found by
// lexing at most two spans of lines plus a walk over the checkpoints, wherever the line is in the file.
class IndentCheckpoints
{
public:
    static constexpr int kSpan = 64;

    struct LineStart
    {
        CodeMode mode = CodeMode::Code;
        int depth = 0;   // braces open where the line starts (an unmatched "}" never takes it below 0)
    };

    // Called by the line store for every change at or after `line`.
    void invalidateFrom(int line);

    LineStart startOf(const LineStore &lines, CodeLanguage language, int line);
    // The line holding the "{" still open where `line` starts; -1 at depth 0.
    int openerLine(const LineStore &lines, CodeLanguage language, int line);

private:
    struct Checkpoint
    {
        LineStart start;
        int minDepth = 0;   // the least depth within the span that starts here, once the span was lexed
    };
    struct SpanScan
    {
        LineStart end;
        int minDepth = 0;
        int opener = -1;   // the last line whose "{" took the depth to the asked depth
    };
    void reach(const LineStore &lines, CodeLanguage language, int span);
    static SpanScan scan(const LineStore &lines, CodeLanguage language, LineStart start, int first, int end,
                         int openerDepth);

    std::vector<Checkpoint> m_points;   // m_points[k] is where line k * kSpan starts
    CodeLanguage m_language = CodeLanguage::Java;
};

} // namespace tovan
