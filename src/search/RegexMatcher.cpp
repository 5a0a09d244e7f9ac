/*
 * Runs a compiled program against one line from a chosen start column, using an explicit
 * back-tracking stack instead of recursion. Save, Split and Repeat push frames that record how to
 * undo or retry a step; a failing step pops frames until one offers another path. Every
 * instruction and every byte a repeat scans is charged to a step budget that tryAt never resets,
 * so one matcher's budget covers all its attempts. The stack depth is capped at an eighth of the
 * starting budget, and a runaway pattern ends as TooComplex.
 */
#include "search/RegexMatcher.h"

#include <algorithm>
#include <cstring>

namespace tovan::regex {

// The frame limit is an eighth of the budget, clamped so that a negative budget gives zero.
RegexMatcher::RegexMatcher(const RegexCode &code, QByteArrayView line, bool wholeWord, qint64 stepBudget)
    : m_code(code)
    , m_text(reinterpret_cast<const uint8_t *>(line.data()))
    , m_length(line.size())
    , m_wholeWord(wholeWord)
    , m_stepsLeft(stepBudget)
    , m_frameLimit(size_t(std::max<qint64>(stepBudget / 8, 0)))
{
}

// Counts the bytes of the set from `from` onward and charges each scanned byte to the budget.
qsizetype RegexMatcher::longestRun(const ByteSet &set, qsizetype from)
{
    qsizetype end = from;
    while (end < m_length && set.contains(m_text[end]))
        ++end;
    m_stepsLeft -= end - from;
    return end - from;
}

// Returns how many of the `count` bytes the repeat keeps, or -1 when fewer than `minimum` fit.
// With a hint, it keeps the largest number k whose following byte, at from + k, equals the hint.
// For example, with the line "abxd " (length 5), from 0, set \w and hint 'x': count is 4, last =
// min(4, 4) = 4, the rightmost 'x' at or before column 4 is at 2, so 2 is returned and "ab" is
// kept.
qsizetype RegexMatcher::fitRepeat(const Instruction &repeat, qsizetype from, qsizetype count, qsizetype minimum)
{
    if (count < minimum)
        return -1;
    if (!repeat.hasHint)
        return count;
    // The follow-up literal must begin right after the bytes taken, so the last column to look at is the line's
    // last byte.
    qsizetype last = std::min(from + count, m_length - 1);
    // When even the minimum leaves no byte to follow, the literal cannot fit.
    if (last < from + minimum)
        return -1;
    m_stepsLeft -= last - (from + minimum) + 1;
    if (m_code.caseSensitive) {
        // memrchr finds the rightmost hint byte, so the repeat keeps as many bytes as possible.
        const void *hit = memrchr(m_text + from + minimum, repeat.byte, size_t(last - (from + minimum) + 1));
        return hit ? static_cast<const uint8_t *>(hit) - m_text - from : -1;
    }
    // The hint byte is already lower case, so each line byte is folded before the comparison.
    for (; last >= from + minimum; --last)
        if (foldAscii(m_text[last]) == repeat.byte)
            return last - from;
    return -1;
}

RegexStatus RegexMatcher::tryAt(qsizetype column, RegexMatch &match)
{
    RegexMatch::Bounds bounds;
    bounds.fill(-1);
    // Each attempt starts with an empty stack and unset bounds; only the step budget carries over
    // from earlier attempts.
    m_stack.clear();
    const Instruction *program = m_code.program.data();
    const char *literals = m_code.literals.constData();
    qsizetype position = column;
    int pc = 0;
    for (;;) {
        if (--m_stepsLeft < 0 || m_stack.size() > m_frameLimit)
            return RegexStatus::TooComplex;
        const Instruction &instruction = program[pc];
        // A failed step leaves pc and position to the back-track below, which restores both.
        bool advanced = true;
        switch (instruction.op) {
        case Op::Byte:
            advanced = position < m_length && m_text[position] == instruction.byte;
            ++position;
            ++pc;
            break;
        case Op::ByteFold:
            advanced = position < m_length && foldAscii(m_text[position]) == instruction.byte;
            ++position;
            ++pc;
            break;
        case Op::Bytes:
            // The length check comes first, so memcmp never reads past the end of the line.
            advanced = m_length - position >= instruction.b
                && std::memcmp(m_text + position, literals + instruction.a, size_t(instruction.b)) == 0;
            position += instruction.b;
            ++pc;
            break;
        case Op::BytesFold:
            advanced = m_length - position >= instruction.b;
            for (int32_t i = 0; advanced && i < instruction.b; ++i)
                advanced = foldAscii(m_text[position + i]) == uint8_t(literals[instruction.a + i]);
            position += instruction.b;
            ++pc;
            break;
        case Op::Set:
            advanced = position < m_length && m_code.sets[size_t(instruction.a)].contains(m_text[position]);
            ++position;
            ++pc;
            break;
        case Op::LineStart:
            // This compares with column 0 of the line, not the attempt's start column.
            advanced = position == 0;
            ++pc;
            break;
        case Op::LineEnd:
            advanced = position == m_length;
            ++pc;
            break;
        case Op::Save:
            // The old bound goes on the stack first, so back-tracking past this Save restores the
            // group's earlier capture, or -1.
            m_stack.push({Frame::RestoreBound, instruction.a, bounds[size_t(instruction.a)], 0});
            bounds[size_t(instruction.a)] = position;
            ++pc;
            break;
        case Op::Split:
            // The second target is kept with the current position, so the other path restarts from
            // this same column.
            m_stack.push({Frame::Alternative, instruction.b, position, 0});
            pc = instruction.a;
            break;
        case Op::Jump:
            pc = instruction.a;
            break;
        case Op::Repeat: {
            const qsizetype run = longestRun(m_code.sets[size_t(instruction.a)], position);
            const qsizetype taken = fitRepeat(instruction, position, run, instruction.b);
            advanced = taken >= 0;
            if (advanced) {
                // The frame keeps the start column and the count taken, so back-tracking can retry
                // with fewer bytes.
                m_stack.push({Frame::RetryRepeat, pc, position, taken});
                position += taken;
                ++pc;
            }
            break;
        }
        case Op::Match:
            // In whole-word mode, a match followed by a word byte is rejected and back-tracking
            // looks for another end; only the byte after the match is checked here.
            if (m_wholeWord && position < m_length && isWordByte(m_text[position])) {
                advanced = false;
                break;
            }
            bounds[0] = column;
            bounds[1] = position;
            match = RegexMatch(bounds);
            return RegexStatus::Found;
        }
        if (!advanced && !backtrack(pc, position, bounds))
            return RegexStatus::NotFound;
    }
}

bool RegexMatcher::backtrack(int &pc, qsizetype &position, RegexMatch::Bounds &bounds)
{
    while (!m_stack.empty()) {
        // RestoreBound frames are undone and dropped on the way to the nearest frame that offers
        // another path.
        const Frame frame = m_stack.pop();
        switch (frame.kind) {
        case Frame::RestoreBound:
            bounds[size_t(frame.index)] = frame.position;
            break;
        case Frame::Alternative:
            pc = frame.index;
            position = frame.position;
            return true;
        case Frame::RetryRepeat: {
            const Instruction &repeat = m_code.program[size_t(frame.index)];
            // Retries with count - 1 as the ceiling, and fitRepeat finds the next smaller count
            // that still fits. In the "abxd " example, 2 becomes 1, no 'x' lies in columns 0 to 1,
            // so -1 drops the frame and popping goes on.
            const qsizetype taken = fitRepeat(repeat, frame.position, frame.count - 1, repeat.b);
            if (taken < 0)
                break;
            m_stack.push({Frame::RetryRepeat, frame.index, frame.position, taken});
            pc = frame.index + 1;
            position = frame.position + taken;
            return true;
        }
        }
    }
    // An empty stack means every path from this start column has failed.
    return false;
}

} // namespace tovan::regex
