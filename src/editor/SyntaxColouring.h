#pragma once

#include "editor/SyntaxScanner.h"

#include <vector>

namespace tovan {

class LineRecord;
class LineStore;

// The colouring of one document by one scanner: the carry state of every line, brought forward lazily.
//
// Each line record keeps the state its last scan started in and the state it ended in, and the needs-colouring
// flag that every change of its text sets. The line store keeps the "valid up to" line, which every change lowers
// to the first line it touched. Bringing the states forward walks from there: a line whose text did not change
// and whose start state is still the end state of the line before keeps its end state without a scan, so a change
// that does not alter any carry state costs one cheap step per line, and one that does (typing "/*") rescans only
// as far as some view or the idle walk asks for. Runs are never stored: a line's runs are made from its text and
// start state when it is painted.
class SyntaxColouring
{
public:
    SyntaxColouring(LineStore &lines, const SyntaxScanner &scanner);

    // Makes the carry states of lines 0 .. `through` valid.
    void bringForward(int through);
    // Brings the states forward over at most `budget` more lines; returns whether lines are still left.
    bool bringForwardSome(int budget);
    // The line's runs and the state it ends in, with the states before it brought forward first.
    ScanState colourLine(int index, std::vector<ColorRun> &runs);
    // The state line `index` starts in, with the states before it brought forward first.
    ScanState startState(int index);

    // Forgets every line's state, for a document now coloured by another scanner.
    static void invalidate(LineStore &lines);

    static ScanState startStateOf(const LineRecord &line);
    static ScanState endStateOf(const LineRecord &line);

private:
    LineStore &m_lines;
    const SyntaxScanner &m_scanner;
};

} // namespace tovan
