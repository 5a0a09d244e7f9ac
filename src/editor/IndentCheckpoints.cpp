/*
 * Caches, for each 64-line span, the lexer mode and brace depth where the span starts, plus the
 * least depth reached inside it. The list grows lazily as later lines are asked for, and edits cut
 * it back. startOf lexes from the nearest checkpoint up to the line. openerLine uses the stored
 * minimum depths to skip spans that cannot hold the open brace, and lexes only the span that does.
 */
#include "IndentCheckpoints.h"

#include "editor/LineStore.h"

#include <algorithm>

namespace tovan {

void IndentCheckpoints::invalidateFrom(int line)
{
    // The checkpoint at the start of the changed line's span still holds; the span's least depth may not.
    const size_t keep = size_t(std::max(line, 0) / kSpan + 1);
    if (m_points.size() > keep)
        m_points.resize(keep);
}

IndentCheckpoints::SpanScan IndentCheckpoints::scan(const LineStore &lines, CodeLanguage language, LineStart start,
                                                    int first, int end, int openerDepth)
{
    SpanScan result{start, start.depth, -1};
    int depth = start.depth;
    CodeMode mode = start.mode;
    auto cursor = lines.cursorAt(first);
    for (int index = first; index < end && !cursor.atEnd(); ++index, cursor.next()) {
        mode = lexCodeLine(cursor.line()->text(), mode, language, [&](qsizetype, char c) {
            if (c == '{') {
                // The last "{" that reaches the asked depth wins. An asked depth of -1 never
                // matches.
                if (++depth == openerDepth)
                    result.opener = index;
            } else if (c == '}' && depth > 0) {
                result.minDepth = std::min(result.minDepth, --depth);
            }
        });
    }
    result.end = {mode, depth};
    return result;
}

void IndentCheckpoints::reach(const LineStore &lines, CodeLanguage language, int span)
{
    // Points lexed under another language's rules are all dropped.
    if (language != m_language) {
        m_points.clear();
        m_language = language;
    }
    if (m_points.empty())
        m_points.push_back({});
    while (int(m_points.size()) <= span) {
        Checkpoint &last = m_points.back();
        const int first = int(m_points.size() - 1) * kSpan;
        const SpanScan lexed = scan(lines, language, last.start, first, first + kSpan, -1);
        last.minDepth = lexed.minDepth;
        m_points.push_back({lexed.end, lexed.end.depth});
    }
}

IndentCheckpoints::LineStart IndentCheckpoints::startOf(const LineStore &lines, CodeLanguage language, int line)
{
    // A line equal to lineCount is allowed and means the end of the last line.
    line = std::clamp(line, 0, std::max(lines.lineCount(), 0));
    const int span = line / kSpan;
    reach(lines, language, span);
    return scan(lines, language, m_points[size_t(span)].start, span * kSpan, line, -1).end;
}

int IndentCheckpoints::openerLine(const LineStore &lines, CodeLanguage language, int line)
{
    const LineStart start = startOf(lines, language, line);
    const int depth = start.depth;
    // At depth 0 no brace is open.
    if (depth <= 0)
        return -1;
    // In the line's own span: the opener is there when the depth dipped below the line's depth on the way.
    int span = std::min(line, lines.lineCount()) / kSpan;
    SpanScan own = scan(lines, language, m_points[size_t(span)].start, span * kSpan, line, depth);
    // If the depth fell below d in this span, the last "{" that raised it back to d is the opener.
    // For example, a span starting at depth 1 and a line at depth 2 put the opener in this span.
    if (std::min(m_points[size_t(span)].start.depth, own.minDepth) < depth && own.opener >= 0)
        return own.opener;
    // Else in the last earlier span whose depth went below it.
    while (--span >= 0) {
        const Checkpoint &point = m_points[size_t(span)];
        // The nearest earlier span that dipped below d holds the opener, because later spans never
        // went below d. That span is lexed whole again.
        if (std::min(point.start.depth, point.minDepth) < depth)
            return scan(lines, language, point.start, span * kSpan, (span + 1) * kSpan, depth).opener;
    }
    // No span ever went below d.
    return -1;
}

} // namespace tovan
