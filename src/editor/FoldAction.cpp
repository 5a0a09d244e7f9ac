/*
 * An undoable action that folds or unfolds one line by its index. The kind fixes the direction,
 * and undo applies the opposite one.
 */
#include "FoldAction.h"

#include "editor/LineStore.h"

namespace tovan {

FoldAction::FoldAction(EditKind kind, int line)
    : KindAction(kind), m_line(line), m_folds(kind == EditKind::Fold || kind == EditKind::XFold)
{
}

bool FoldAction::setFolded(EditTarget &target, bool folded) const
{
    LineStore &lines = target.lines();
    LineRecord *line = lines.lineAt(m_line);
    // A line index no longer in the store makes this false. Otherwise the store's collapse or
    // expand decides the result.
    return line && (folded ? lines.collapse(*line) : lines.expand(*line));
}

bool FoldAction::perform(EditTarget &target)
{
    return setFolded(target, m_folds);
}

void FoldAction::undo(EditTarget &target)
{
    // Undo and redo ignore whether the change took effect.
    setFolded(target, !m_folds);
}

void FoldAction::redo(EditTarget &target)
{
    setFolded(target, m_folds);
}

} // namespace tovan
