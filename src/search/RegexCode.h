#pragma once

#include "search/ByteSet.h"
#include "search/LiteralFinder.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace tovan::regex {

// The instructions of a compiled pattern. Alternatives and loops are explicit jumps; the matcher tries the first
// target of a Split and keeps the second to back-track to, which gives leftmost-first, longest-first matching.
enum class Op : uint8_t {
    Byte,      // one byte equal to `byte`
    ByteFold,  // one byte whose ASCII lower case equals `byte`
    Bytes,     // `b` bytes of the literal pool from offset `a`
    BytesFold, // the same, ignoring ASCII case
    Set,       // one byte of set `a` (case folding already applied to the set)
    LineStart, // column 0 of the line
    LineEnd,   // the end of the line
    Save,      // record the position in sub-match bound `a`
    Split,     // go on at `a`; on failure, at `b`
    Jump,      // go on at `a`
    Repeat,    // at least `b` bytes of set `a`, as many as possible, given back one by one
    Match,
};

struct Instruction
{
    Op op;
    uint8_t byte = 0;      // Byte, ByteFold; for Repeat the first byte of a literal that must follow
    bool hasHint = false;  // Repeat: `byte` is valid
    int32_t a = 0;
    int32_t b = 0;
};

// Everything a search needs, immutable once compiled, so one program serves several threads at once.
struct RegexCode
{
    std::vector<Instruction> program;
    std::vector<ByteSet> sets;
    QByteArray literals;
    bool caseSensitive = true;
    int groupCount = 0;

    // Start-position filters derived from the pattern.
    bool anchored = false;               // every match starts at column 0
    LiteralFinder prefix;                // every match starts with this
    LiteralFinder required;              // every match contains this (when longer than the prefix)
    ByteSet firstBytes = ByteSet::all(); // the byte at a match start (when the pattern cannot match empty)
    bool canMatchEmpty = true;

    // When the program opens with a repeat of `runBytes`, perhaps after one single-byte step, a start column that
    // fails rules out the columns inside the run it took as well: from there the repeat ends at the same place
    // and tries only ends already tried. The search then goes on behind the run.
    bool skipsRuns = false;
    bool runAfterFirstByte = false;
    ByteSet runBytes;
};

} // namespace tovan::regex
