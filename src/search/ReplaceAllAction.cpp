/*
 * Applies a planned list of per-line replacements as TextChanges and keeps them for undo and redo.
 * If any change fails, the text is rolled back. perform must run first: it consumes the spans and
 * records the changes and the selection that undo and redo replay.
 */
#include "search/ReplaceAllAction.h"

#include "editor/EditHistory.h"
#include "editor/EditKind.h"
#include "editor/LineStore.h"

namespace tovan {

QString ReplaceAllAction::name() const
{
    return QString::fromLatin1(editKindInfo(EditKind::Replace).name);
}

bool ReplaceAllAction::perform(EditTarget &target)
{
    if (m_spans.empty())
        return false;
    m_anchorBefore = target.anchor();
    m_caretBefore = target.caret();
    LineStore &lines = target.lines();
    // A replacement holding line breaks moves every later line down; the spans were planned on the old indexes.
    int linesAdded = 0;
    m_changes.reserve(m_spans.size());
    for (LineSpan &span : m_spans) {
        const int line = span.line + linesAdded;
        TextChange change = TextChange::replacing({{line, span.start}, {line, span.end}}, std::move(span.text));
        // The changes applied so far are reverted newest first, which leaves the text as it was,
        // and the action reports failure.
        if (!change.apply(lines)) {
            for (auto applied = m_changes.rbegin(); applied != m_changes.rend(); ++applied)
                applied->revert(lines);
            m_changes.clear();
            return false;
        }
        linesAdded += change.end().line - line;
        m_changes.push_back(std::move(change));
    }
    m_spans.clear();
    // The caret ends after the last replacement.
    m_caretAfter = m_changes.back().end();
    target.history().noteTextChange();
    target.setCaret(m_caretAfter);
    return true;
}

void ReplaceAllAction::undo(EditTarget &target)
{
    LineStore &lines = target.lines();
    // Reverting newest first gives each change the text exactly as that change left it.
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change)
        change->revert(lines);
    target.history().noteTextChange();
    target.setSelection(m_anchorBefore, m_caretBefore);
}

void ReplaceAllAction::redo(EditTarget &target)
{
    LineStore &lines = target.lines();
    for (TextChange &change : m_changes)
        change.apply(lines);
    target.history().noteTextChange();
    target.setCaret(m_caretAfter);
}

} // namespace tovan
