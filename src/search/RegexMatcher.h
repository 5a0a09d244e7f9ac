#pragma once

#include "search/RegexCode.h"
#include "search/RegexMatch.h"

#include <QByteArrayView>

#include <array>
#include <vector>

namespace tovan::regex {

// One search of one line: tries start columns with a back-tracking walk over the program. All working state
// lives here, on the caller's stack, and back-tracking uses an explicit stack instead of recursion; every
// instruction and every byte given back costs one step of a budget shared by all start columns of the search.
// The back-track stack may hold one frame per eight steps of the budget, which bounds its memory as well.
class RegexMatcher
{
public:
    RegexMatcher(const RegexCode &code, QByteArrayView line, bool wholeWord, qint64 stepBudget);

    // Whether a match may begin at the column at all (whole-word and first-byte conditions).
    bool mayStartAt(qsizetype column) const
    {
        if (m_wholeWord && column > 0 && isWordByte(m_text[column - 1]))
            return false;
        return m_code.canMatchEmpty || (column < m_length && m_code.firstBytes.contains(m_text[column]));
    }
    RegexStatus tryAt(qsizetype column, RegexMatch &match);

private:
    struct Frame
    {
        enum Kind : uint8_t { Alternative, RestoreBound, RetryRepeat };
        Kind kind;
        int32_t index; // Alternative, RetryRepeat: program counter; RestoreBound: the bound
        qsizetype position;
        qsizetype count; // RetryRepeat: the bytes taken so far
    };

    // Mostly a few frames deep: those stay in place, deeper walks spill to the heap.
    class FrameStack
    {
    public:
        bool empty() const { return m_size == 0; }
        size_t size() const { return m_size; }
        void clear()
        {
            m_size = 0;
            m_spilled.clear();
        }
        void push(const Frame &frame)
        {
            if (m_size < m_inline.size())
                m_inline[m_size] = frame;
            else
                m_spilled.push_back(frame);
            ++m_size;
        }
        Frame pop()
        {
            --m_size;
            if (m_size < m_inline.size())
                return m_inline[m_size];
            const Frame frame = m_spilled.back();
            m_spilled.pop_back();
            return frame;
        }

    private:
        std::array<Frame, 32> m_inline;
        std::vector<Frame> m_spilled;
        size_t m_size = 0;
    };

    qsizetype longestRun(const ByteSet &set, qsizetype from);
    // The largest count in [minimum, count] after which the repeat's follow-up literal can begin, or -1.
    qsizetype fitRepeat(const Instruction &repeat, qsizetype from, qsizetype count, qsizetype minimum);
    bool backtrack(int &pc, qsizetype &position, RegexMatch::Bounds &bounds);

    const RegexCode &m_code;
    const uint8_t *m_text;
    qsizetype m_length;
    bool m_wholeWord;
    qint64 m_stepsLeft;
    size_t m_frameLimit;
    FrameStack m_stack;
};

} // namespace tovan::regex
