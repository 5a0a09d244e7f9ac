#pragma once

#include "editor/IndentCheckpoints.h"
#include "editor/LineRecord.h"
#include "editor/LineSequence.h"
#include "editor/LineStateList.h"
#include "editor/TextPosition.h"

#include <QByteArray>
#include <QHash>
#include <QMultiHash>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tovan {

// The outline of a run of lines, as undo keeps it: three bytes or less per line.
struct OutlineSnapshot
{
    int first = 0;
    std::vector<quint16> depths;
    std::vector<bool> expanded;
};

// The lines of one document with their outline and display rows.
//
// Text handed in may break lines with CR, LF, CR LF or LF CR; text handed out joins lines with CR LF, and every
// length counts a line break as two characters. Character indexes count bytes and are clamped to the line.
// Outline: each line has a depth and an expanded flag; a line's parent is the nearest line before it that is less
// deep, and a line is visible (has a display row) when none of its ancestors is collapsed. Depths never grow by more
// than one from a line to the next.
class LineStore
{
public:
    static constexpr int kInitialWidthExtent = 500;
    static constexpr int kWidthExtentMargin = 100;
    // Outline depths beyond this, which only damaged outside data could ask for, are cut back to it.
    static constexpr int kMaxDepth = 4096;

    LineStore();
    LineStore(const LineStore &) = delete;
    LineStore &operator=(const LineStore &) = delete;
    ~LineStore();

    // Line access.
    int lineCount() const { return m_lines.lineCount(); }
    int lastRow() const { return m_lines.rowCount() - 1; }
    LineRecord *lineAt(int index) const;      // null outside 0 .. lineCount() - 1
    LineRecord *lineAtRow(int row) const;     // null outside 0 .. lastRow()
    int indexOf(const LineRecord &line) const { return m_lines.indexOf(&line); }
    // The line's row; for a hidden line, the row of its nearest visible ancestor.
    int rowOf(const LineRecord &line) const;
    int rowOfIndexExact(int index) const;     // -1 when the line is hidden or does not exist
    int rowOfIndexNearest(int index) const;   // the line's row, or the last visible row before it
    // Walks lines in document order from an index, cheaply per step.
    LineSequence::Cursor cursorAt(int index) const { return m_lines.cursorAt(index); }

    // Creates a detached line; inserting it places it in the outline by its level delta against the line before.
    OwnedLine createLine(QByteArrayView text = {}, LineState state = {});
    LineRecord *appendLine(OwnedLine line);
    LineRecord *insertLine(int index, OwnedLine line);     // index clamped to 0 .. lineCount()
    LineRecord *insertLineAtRow(int row, OwnedLine line);  // in front of the line now at that row
    // Removes lines first..last (clamped) with their marker names and returns them.
    std::vector<OwnedLine> deleteLines(int first, int last);
    // Removes every line and marker; the width extent stays.
    void clear();
    // Replaces everything by `text`, line i taking state i of `states` (used when a file is read). The lines borrow
    // their text from `text`, which the store keeps unchanged, until each is first changed.
    void assign(QByteArray text, LineStateList *states = nullptr);

    // Text transfer by absolute line index.
    int lengthOfRange(TextPosition start, TextPosition end) const;
    // The text between the positions; `states` receives one state per line the range touches.
    QByteArray copyRange(TextPosition start, TextPosition end, LineStateList *states = nullptr) const;
    QByteArray deleteRange(TextPosition start, TextPosition end, LineStateList *states = nullptr);
    // Inserts text; new lines take their outline states from `states` (the first state belongs to the line the
    // text starts in). Returns the position just after the inserted text.
    TextPosition insertText(TextPosition at, QByteArrayView text, LineStateList *states = nullptr);
    struct Replaced
    {
        QByteArray removed;
        TextPosition end;
    };
    Replaced replaceRange(TextPosition start, TextPosition end, QByteArrayView text, LineStateList *states = nullptr);

    // Text transfer by display row: a range of rows covers the hidden lines between its ends.
    TextPosition indexPosition(TextPosition rowPosition) const;
    int lengthOfRowRange(TextPosition start, TextPosition end) const;
    QByteArray copyRowRange(TextPosition start, TextPosition end, LineStateList *states = nullptr) const;

    // Line text. Each change marks the line for colouring; a longer line may widen the width extent.
    void insertCharacters(LineRecord &line, int at, QByteArrayView bytes);
    void insertCharacter(LineRecord &line, int at, char byte);
    void removeCharacters(LineRecord &line, int from, int to);

    // Colouring: the carry states of the lines before this index are up to date. Every change of text or lines
    // lowers it to the first line touched; the colouring brings it forward again, lazily.
    int colouringValidUpTo() const { return m_colouringValidUpTo; }
    void setColouringValidUpTo(int index) { m_colouringValidUpTo = index; }
    // The indenters' brace depths by line, lowered by the same changes.
    IndentCheckpoints &indentCheckpoints() const { return m_indentCheckpoints; }

    // The widest line the views scroll to; grows to a line's length plus a margin, never shrinks.
    int widthExtent() const { return m_widthExtent; }
    void setWidthExtentListener(std::function<void(int)> listener) { m_widthExtentListener = std::move(listener); }

    // Outline.
    bool hasChildren(const LineRecord &line) const;
    bool anyChildren() const;
    // Folds a visible, expanded line that has children; false when those conditions fail.
    bool collapse(LineRecord &line);
    // Unfolds a visible, collapsed line that has children; a collapsed descendant keeps its own lines hidden.
    bool expand(LineRecord &line);
    // The outline of lines first..last as a list of states (first state: the line's expanded flag, delta 0).
    LineStateList lineStates(int first, int last) const;
    // Outline relations by line index; each is O(log n), hidden blocks are skipped, not walked. -1 when there is
    // no such line.
    int blockEnd(int index) const;   // the first line after the line's descendants (lineCount() at the end)
    int parentIndex(int index) const;
    int firstChildIndex(int index) const;
    int previousSiblingIndex(int index) const;
    int nextSiblingIndex(int index) const;
    // Makes lines start + 1 .. end - 1 children of `start` (folding it when it had none and `fold` is set); false,
    // with nothing changed, when those lines are not its children and following siblings alike in visibility.
    bool demote(int start, int end, bool fold);
    // The line's children become its following siblings (a folded visible line is unfolded first). Returns the
    // index of the last former child, or -1 when the line has none.
    int promote(int index);
    // Every line becomes top level and visible; false when nothing was nested.
    bool promoteAll();
    OutlineSnapshot outline(int first, int last) const;
    // Puts back the outline of the snapshot's lines; the lines after them stay as they are.
    void restoreOutline(const OutlineSnapshot &snapshot);

    // Marker names and the lines carrying them (the marker records are the caller's).
    void setMarkerLine(const QString &name, LineRecord &line);
    void removeMarker(const QString &name);
    LineRecord *markerLine(const QString &name) const { return m_markers.value(name); }

    // Describes the first violated invariant, or returns an empty string.
    QString checkConsistency() const;

private:
    OwnedLine own(LineRecord *line) const;
    LineRecord *place(int index, OwnedLine line);
    void insertNewLines(int index, const std::vector<LineRecord *> &lines);
    void repairOutline(int from, int through);
    int liftDepths(int from);
    void setDepths(int first, int last, int shift);
    void refreshVisibility(int from, int through);
    void replaceText(LineRecord &line, int from, int to, QByteArrayView bytes);
    void noteLength(int length);
    void clampPosition(TextPosition &position) const;
    void forgetMarkers(LineRecord &line);
    int hiderDepth(int index) const;
    void lowerColouringValidUpTo(int index)
    {
        m_colouringValidUpTo = std::min(m_colouringValidUpTo, index);
        m_indentCheckpoints.invalidateFrom(index);
    }

    std::shared_ptr<LinePool> m_pool;
    LineSequence m_lines;
    int m_widthExtent = kInitialWidthExtent;
    std::function<void(int)> m_widthExtentListener;
    QHash<QString, LineRecord *> m_markers;
    QMultiHash<const LineRecord *, QString> m_markerNames;
    int m_colouringValidUpTo = 0;
    mutable IndentCheckpoints m_indentCheckpoints;
    int m_nestedLines = 0;   // lines deeper than the top level, so that "any children" needs no walk
};

} // namespace tovan
