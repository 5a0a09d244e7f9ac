#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace tovan {

enum class RegexStatus {
    Found,
    NotFound,
    // The search used up its step budget: the pattern back-tracks too much on this line. Callers report
    // RegexProgram::tooComplexMessage() and treat the line as searched.
    TooComplex,
};

// Where the last match lies in the line: slot 0 is the whole match, slots 1-9 the groups in the order of their
// "(". Positions are byte columns of the line given to the search.
class RegexMatch
{
public:
    static constexpr int SlotCount = 10;
    using Bounds = std::array<qsizetype, 2 * SlotCount>; // start and end of each slot, -1 when unset

    RegexMatch() { m_bounds.fill(-1); }
    explicit RegexMatch(const Bounds &bounds) : m_bounds(bounds) {}

    // False for a slot outside 0-9 and for a group that took no part in the match.
    bool hasSlot(int slot) const { return slot >= 0 && slot < SlotCount && m_bounds[2 * slot] >= 0; }
    qsizetype start(int slot = 0) const { return hasSlot(slot) ? m_bounds[2 * slot] : -1; }
    qsizetype end(int slot = 0) const { return hasSlot(slot) ? m_bounds[2 * slot + 1] : -1; }
    qsizetype length(int slot = 0) const { return end(slot) - start(slot); }
    QByteArrayView captured(QByteArrayView line, int slot = 0) const;

    // The column from which a caller that visits every match of the line searches next: the match end, or one
    // column further after an empty match so that the walk always moves on.
    qsizetype nextSearchColumn() const { return length() > 0 ? end() : end() + 1; }

    // The replacement with each `\n` (n a digit) replaced by the text of slot n; an unset slot inserts nothing
    // and any other backslash is copied.
    QByteArray expandReplacement(QByteArrayView replacement, QByteArrayView line) const;

private:
    Bounds m_bounds;
};

} // namespace tovan
