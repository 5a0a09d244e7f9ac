#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace tovan {

// Clipboard format that carries the fold shape of copied lines next to their text.
inline constexpr char kLineStateMimeType[] = "application/x-bx-linestate";

// The fold shape of one line relative to the line before it: 1 = first child of that line, 0 = its next sibling,
// -n = next sibling of its n-th ancestor.
struct LineState
{
    quint16 expanded = 1;
    qint16 levelDelta = 0;

    friend bool operator==(const LineState &, const LineState &) = default;
};

// The fold shape of a run of lines, one state per line. Lines created from the list take its states in order;
// a line created after the list ran out gets (1, 0), and the list remembers that it ran out, so a stored outline
// that does not match its file can be recognised.
class LineStateList
{
public:
    LineStateList() = default;
    LineStateList(std::initializer_list<LineState> states) : m_states(states) {}

    void append(LineState state) { m_states.push_back(state); }
    int size() const { return int(m_states.size()); }
    bool isEmpty() const { return m_states.empty(); }
    const LineState &at(int index) const { return m_states[size_t(index)]; }
    const std::vector<LineState> &states() const { return m_states; }

    // True when any line of the list lies below the first one in the outline.
    bool isNested() const;
    // A line can be at most one level deeper than the line before it; a stored list that says otherwise is damaged.
    bool hasDeltaAboveOne() const;

    // The next unread state, or (1, 0) once the list is exhausted.
    LineState takeNext();
    void rewind();
    // True when every state was read and no line asked for one past the end.
    bool wasConsumedExactly() const { return m_next == size() && !m_overrun; }

    // 32-bit little-endian byte count, then (expanded, level delta) as 16-bit little-endian values.
    QByteArray serialize() const;
    // Reads the serialised form. Fails on a count that is not a whole number of states or exceeds the data;
    // expanded flags are normalised to 0 or 1.
    static std::optional<LineStateList> deserialize(QByteArrayView bytes);

    friend bool operator==(const LineStateList &a, const LineStateList &b) { return a.m_states == b.m_states; }

private:
    std::vector<LineState> m_states;
    int m_next = 0;
    bool m_overrun = false;
};

} // namespace tovan
