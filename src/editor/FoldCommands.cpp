#include "FoldCommands.h"

#include "editor/EditHistory.h"
#include "editor/FoldAction.h"
#include "editor/LineStore.h"
#include "editor/OutlineStep.h"

namespace tovan {

namespace {

// A fold that hid the caret's line puts the caret on the folded line that now stands for it.
void showCaret(EditTarget &editor)
{
    const LineStore &lines = editor.lines();
    const LineRecord *caretLine = lines.lineAt(editor.caret().line);
    if (caretLine && !caretLine->isVisible())
        editor.setCaret({lines.indexOf(*lines.lineAtRow(lines.rowOf(*caretLine))), 0});
}

bool fold(EditTarget &editor, int line, bool folding)
{
    auto action = std::make_unique<FoldAction>(folding ? EditKind::Fold : EditKind::Unfold, line);
    if (!editor.history().perform(editor, std::move(action)))
        return false;
    showCaret(editor);
    return true;
}

// Folding goes from the last line up, so that inner blocks are folded while they are still shown; unfolding goes
// down, so that each block is shown by its parent before it is opened itself.
bool changeEvery(EditTarget &editor, const QString &name, bool folding)
{
    PendingOutlineStep step;
    const bool changed = step.change(editor.history(), [folding](LineStore &lines) {
        bool any = false;
        const int count = lines.lineCount();
        for (int i = 0; i < count; ++i) {
            LineRecord &line = *lines.lineAt(folding ? count - 1 - i : i);
            if (line.isExpanded() == folding && lines.hasChildren(line))
                any = (folding ? lines.collapse(line) : lines.expand(line)) || any;
        }
        return any;
    });
    step.closeAs(name);
    showCaret(editor);
    return changed;
}

} // namespace

bool FoldCommands::toggle(EditTarget &editor, int line)
{
    const LineRecord *record = editor.lines().lineAt(line);
    return record && editor.lines().hasChildren(*record) && fold(editor, line, record->isExpanded());
}

bool FoldCommands::foldAtCaret(EditTarget &editor)
{
    const LineStore &lines = editor.lines();
    int line = editor.caret().line;
    const LineRecord *record = lines.lineAt(line);
    if (record && !(lines.hasChildren(*record) && record->isExpanded()))
        line = lines.parentIndex(line);
    return line >= 0 && fold(editor, line, true);
}

bool FoldCommands::unfoldAtCaret(EditTarget &editor)
{
    const LineRecord *record = editor.lines().lineAt(editor.caret().line);
    return record && !record->isExpanded() && fold(editor, editor.caret().line, false);
}

bool FoldCommands::foldAll(EditTarget &editor)
{
    return changeEvery(editor, QStringLiteral("Fold All"), true);
}

bool FoldCommands::unfoldAll(EditTarget &editor)
{
    return changeEvery(editor, QStringLiteral("Unfold All"), false);
}

bool FoldCommands::removeAll(EditTarget &editor)
{
    PendingOutlineStep step;
    const bool changed = step.change(editor.history(), [](LineStore &lines) { return lines.promoteAll(); });
    step.closeAs(QStringLiteral("Remove Code Folding"));
    return changed;
}

} // namespace tovan
