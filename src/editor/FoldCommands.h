#pragma once

namespace tovan {

class EditTarget;

// The user's folding commands on an editor, each one undoable step (they change no text, so they also work on
// read-only documents). A fold that hides the caret puts it at the start of the folded line.
namespace FoldCommands {

// Folds the line when it owns children and is expanded, unfolds it when it is folded (the margin box's click).
bool toggle(EditTarget &editor, int line);
// Folds the caret's line, or, when it owns no open block, its nearest ancestor.
bool foldAtCaret(EditTarget &editor);
// Unfolds the caret's line when it is folded.
bool unfoldAtCaret(EditTarget &editor);
bool foldAll(EditTarget &editor);
bool unfoldAll(EditTarget &editor);
// Makes every line top level ("Remove Code Folding").
bool removeAll(EditTarget &editor);

} // namespace FoldCommands

} // namespace tovan
