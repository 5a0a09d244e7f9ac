/*
 * Keeps the scanner's carry state of every line current for one LineStore, packing each line's
 * start and end state into one 32-bit value. `bringForward` walks from the store's valid-up-to
 * mark and rescans only lines that are flagged or whose start state has changed. `startState` and
 * `colourLine` call it before reading the previous line's end state.
 */
#include "SyntaxColouring.h"

#include "editor/LineStore.h"

#include <algorithm>

namespace tovan {

namespace {

void store(LineRecord &line, ScanState start, ScanState end, int sectionKind)
{
    // Start state in the high 16 bits, end in the low 16: start 3 and end 5 give 0x00030005.
    line.setCarryState(quint32(start) << 16 | end);
    line.setSectionKind(sectionKind);
    line.setNeedsColouring(false);
}

} // namespace

SyntaxColouring::SyntaxColouring(LineStore &lines, const SyntaxScanner &scanner)
    : m_lines(lines)
    , m_scanner(scanner)
{
}

ScanState SyntaxColouring::startStateOf(const LineRecord &line)
{
    return ScanState(line.carryState() >> 16);
}

ScanState SyntaxColouring::endStateOf(const LineRecord &line)
{
    return ScanState(line.carryState() & 0xFFFF);
}

void SyntaxColouring::bringForward(int through)
{
    // Clamped to the last line; in an empty store `through` becomes -1 and the walk returns.
    through = std::min(through, m_lines.lineCount() - 1);
    const int from = m_lines.colouringValidUpTo();
    if (through < from)
        return;
    // A scanner that carries no state needs no walk, only the mark moved.
    if (!m_scanner.carriesState()) {
        m_lines.setColouringValidUpTo(through + 1);
        return;
    }
    const LineRecord *before = m_lines.lineAt(from - 1);
    ScanState state = before ? endStateOf(*before) : 0;
    auto cursor = m_lines.cursorAt(from);
    for (int index = from; index <= through; ++index, cursor.next()) {
        LineRecord &line = *cursor.line();
        // Even when a line keeps its end state the walk goes on to `through`.
        if (line.needsColouring() || startStateOf(line) != state) {
            const ScanState end = m_scanner.endState(line.text(), state);
            store(line, state, end, m_scanner.sectionKind(end));
            state = end;
        } else {
            state = endStateOf(line);
        }
    }
    m_lines.setColouringValidUpTo(through + 1);
}

bool SyntaxColouring::bringForwardSome(int budget)
{
    const int from = m_lines.colouringValidUpTo();
    // The budget counts lines from the current mark.
    bringForward(from + budget - 1);
    return m_lines.colouringValidUpTo() < m_lines.lineCount();
}

ScanState SyntaxColouring::startState(int index)
{
    bringForward(index - 1);
    const LineRecord *before = m_lines.lineAt(index - 1);
    // Without carried state every line starts in 0.
    return before && m_scanner.carriesState() ? endStateOf(*before) : 0;
}

ScanState SyntaxColouring::colourLine(int index, std::vector<ColorRun> &runs)
{
    const ScanState start = startState(index);
    const LineRecord *line = m_lines.lineAt(index);
    // An index past the end clears the runs and returns the start state.
    if (!line) {
        runs.clear();
        return start;
    }
    return m_scanner.colour(line->text(), start, runs);
}

void SyntaxColouring::invalidate(LineStore &lines)
{
    for (auto cursor = lines.cursorAt(0); !cursor.atEnd(); cursor.next())
        cursor.line()->setNeedsColouring(true);
    lines.setColouringValidUpTo(0);
}

} // namespace tovan
