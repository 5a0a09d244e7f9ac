#pragma once

#include "editor/LineStateList.h"
#include "editor/TextPosition.h"

#include <QByteArray>
#include <vector>

namespace tovan {

class LineStore;

// A line's place in the outline.
struct LineShape
{
    int depth;
    bool expanded;
    friend bool operator==(const LineShape &, const LineShape &) = default;
};

// One reversible step of an edit: a range of text replaced by new text, or a whole line put in or taken out.
// Whatever it removes is recorded when it is applied, with the exact outline of the removed lines, so that
// reverting restores the text and the fold shape.
class TextChange
{
public:
    // Replaces the range by `text`; the new lines take their outline from `states` (first state: the line the text
    // starts in).
    static TextChange replacing(TextRange range, QByteArray text, LineStateList states = {});
    // Puts in a whole line at `index`; `state` places it against the line before.
    static TextChange insertingLine(int index, QByteArray text, LineState state);
    static TextChange removingLine(int index);

    // False, with nothing changed, when the positions do not exist (or the line is the document's only one).
    bool apply(LineStore &lines);
    void revert(LineStore &lines);

    TextPosition start() const { return m_start; }
    // Where the new text ends once applied.
    TextPosition end() const { return m_end; }

private:
    enum class Form : quint8 { Range, LineIn, LineOut };
    TextChange(Form form, TextPosition start, TextPosition removedEnd) : m_form(form), m_start(start), m_removedEnd(removedEnd) {}

    bool applyRange(LineStore &lines);
    bool insertLine(LineStore &lines);
    bool removeLine(LineStore &lines);
    int lowestDepthOfInsertion(const LineStore &lines) const;
    // Removing lines can leave the lines after them too deep for their new neighbour, and the store lifts them.
    // Their depths are noted before the change and kept when the change did lift them.
    void noteLiftedFollowers(const LineStore &lines, const std::vector<LineShape> &shapesBefore, int from);
    // Puts back the outline noted before the change, where reverting did not restore it by itself.
    void restoreShapes(LineStore &lines) const;

    Form m_form;
    TextPosition m_start;
    TextPosition m_removedEnd;
    TextPosition m_end;
    QByteArray m_inserted;
    LineStateList m_insertedStates;
    QByteArray m_removed;
    LineStateList m_removedStates;
    LineState m_lineState;   // the outline state of the line put in or taken out
    // The outline of the lines from m_shapesFrom on as it was before the change, where reverting needs it.
    int m_shapesFrom = 0;
    std::vector<LineShape> m_shapes;
};

// The outline of the lines a range touches with exact depth steps (unlike the clipboard form, which never lets a
// line rise above the first), so that inserting the text again rebuilds the same shape.
LineStateList exactLineStates(const LineStore &lines, TextPosition start, TextPosition end);

} // namespace tovan
