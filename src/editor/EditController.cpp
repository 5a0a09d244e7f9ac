/*
 * Turns one editor's keys and commands into actions on the document's shared history, and keeps
 * this editor's anchor and caret inside the document. Every key except a typed character first
 * forgets the typing action. Each key then settles the caret and refuses on a read-only document,
 * and otherwise performs an action, wrapped in a SelectionReplacement when text is selected. Typed
 * characters extend the last Typing action while the history's change count is the one remembered
 * for it, so that a run of characters undoes as one step. Key scripts and word boundaries go
 * through the typing hooks, and word completion goes through the completion object.
 */
#include "EditController.h"

#include "editor/EditorFeedback.h"
#include "editor/LineEncoding.h"
#include "editor/LineStore.h"
#include "editor/SelectionReplacement.h"
#include "editor/SourceDoc.h"
#include "editor/TextEditAction.h"

#include <algorithm>

namespace tovan {

// EditHistory::of finds the history already attached to the document or creates it, so every
// editor of one document shares the same stacks.
EditController::EditController(CSourceDoc &document, EditorFeedback &feedback)
    : m_history(EditHistory::of(document)), m_feedback(feedback)
{
}

TextPosition EditController::clamped(TextPosition position) const
{
    const LineStore &store = lines();
    position.line = std::clamp(position.line, 0, std::max(store.lineCount() - 1, 0));
    const LineRecord *line = store.lineAt(position.line);
    position.character = std::clamp(position.character, 0, line ? line->length() : 0);
    return position;
}

// Any move of the caret, by the user or by an action, ends the typing step; typing re-opens its own.
void EditController::setSelection(TextPosition anchor, TextPosition caret)
{
    m_anchor = clamped(anchor);
    m_caret = clamped(caret);
    forgetTypingAction();
}

void EditController::moveCaret(TextPosition position, bool extendSelection)
{
    // When extending, the anchor stays put and only the caret moves; otherwise both collapse onto
    // the new position.
    setSelection(extendSelection ? m_anchor : position, position);
}

// Caret moves step over whole UTF-8 characters; a line that is not UTF-8 is stepped byte by byte.
int EditController::previousCharacter(TextPosition position) const
{
    // Expects a valid line; callers pass m_caret, which setSelection and settleCaret keep clamped.
    return previousCharacterStart(lines().lineAt(position.line)->text(), position.character);
}

int EditController::nextCharacter(TextPosition position) const
{
    return nextCharacterStart(lines().lineAt(position.line)->text(), position.character);
}

void EditController::moveLeft(bool extendSelection)
{
    // At a line start, Left goes to the end of the previous line; at the very start of the
    // document it does nothing.
    if (m_caret.character > 0)
        moveCaret({m_caret.line, previousCharacter(m_caret)}, extendSelection);
    else if (m_caret.line > 0)
        moveCaret({m_caret.line - 1, lines().lineAt(m_caret.line - 1)->length()}, extendSelection);
}

void EditController::moveRight(bool extendSelection)
{
    // At a line end, Right goes to the start of the next line; at the end of the last line it does
    // nothing.
    if (m_caret.character < lines().lineAt(m_caret.line)->length())
        moveCaret({m_caret.line, nextCharacter(m_caret)}, extendSelection);
    else if (m_caret.line + 1 < lines().lineCount())
        moveCaret({m_caret.line + 1, 0}, extendSelection);
}

void EditController::moveToLineStart(bool extendSelection)
{
    moveCaret({m_caret.line, 0}, extendSelection);
}

void EditController::moveToLineEnd(bool extendSelection)
{
    moveCaret({m_caret.line, lines().lineAt(m_caret.line)->length()}, extendSelection);
}

void EditController::goToLine(int number)
{
    const LineStore &store = lines();
    const int index = std::clamp(number - 1, 0, std::max(store.lineCount() - 1, 0));
    const LineRecord *visible = store.lineAtRow(store.rowOfIndexNearest(index));
    setCaret({visible ? store.indexOf(*visible) : 0, 0});
}

// Another editor of the document may have shortened it since this caret was placed.
void EditController::settleCaret()
{
    // Unlike setSelection, this keeps the typing action, so settling before a typed character does
    // not break the typing run.
    m_anchor = clamped(m_anchor);
    m_caret = clamped(m_caret);
}

bool EditController::refuseReadOnly()
{
    // Settling first means that even a refused key leaves the caret inside the document. The
    // return value true means the key was refused.
    settleCaret();
    if (!document().isReadOnly())
        return false;
    m_feedback.beep();
    m_feedback.showStatus(QStringLiteral("Cannot modify a read-only file"));
    m_feedback.readOnlyEditRefused();
    return true;
}

EditAction *EditController::performOverSelection(std::unique_ptr<EditAction> action)
{
    // The key's action is wrapped so that removing the selection and the key's own change go on
    // the stack as one entry.
    if (hasSelection())
        action = std::make_unique<SelectionReplacement>(selection(), std::move(action));
    return m_history.perform(*this, std::move(action));
}

void EditController::rememberTyping(TextEditAction *action)
{
    // Called after the perform or extend, so the remembered count already includes that change;
    // any later change, undo or push moves the count away from it.
    m_typing = action;
    m_typingChangeCount = m_history.changeCount();
}

// A character joins the typing action only while nothing else happened to the document (no change, undo or push
// from this or another editor), the caret sits where the action's text ends and no word boundary lies between.
bool EditController::joinsTyping(QByteArrayView character) const
{
    // A caret at character 0 cannot join, because there is no character before it to test for a
    // word boundary.
    if (!m_typing || m_history.changeCount() != m_typingChangeCount || hasSelection() || m_caret != m_typing->end()
        || m_caret.character == 0)
        return false;
    // This reads the single byte before the caret; for a multi-byte UTF-8 character it is that
    // character's last byte.
    const char before = lines().lineAt(m_caret.line)->text()[m_caret.character - 1];
    return !m_hooks->isWordBoundary(before, character.front());
}

bool EditController::typeCharacter(QByteArrayView character)
{
    // An empty character does nothing and, unlike other keys, leaves the typing action in place.
    if (character.isEmpty())
        return false;
    if (refuseReadOnly())
        return false;
    // When a hook takes the key, the key counts as handled, and the next character starts a new
    // step.
    if (m_hooks->takeKey(*this, character)) {
        forgetTypingAction();
        return true;
    }
    bool changed = false;
    // Overwrite replaces the character under the caret; at a line end the range is empty, so the
    // character is inserted. Each overwritten character is its own Replace step.
    if (m_overwrite && !hasSelection()) {
        const LineRecord *line = lines().lineAt(m_caret.line);
        const TextPosition end{m_caret.line, m_caret.character < line->length() ? nextCharacter(m_caret) : m_caret.character};
        changed = m_history.perform(*this, TextEditAction::replacing(EditKind::Replace, {m_caret, end},
                                                                     character.toByteArray())) != nullptr;
        forgetTypingAction();
    } else if (joinsTyping(character)) {
        TextEditAction *typing = m_typing;
        changed = typing->extend(*this, character);
        // The extension itself moves the change count, so the action is remembered again;
        // otherwise the next character could not join.
        rememberTyping(typing);
    } else {
        // The text goes at the selection's start, where it lands once performOverSelection has
        // removed the selection. The raw pointer stays usable after the history takes ownership,
        // because joinsTyping checks the change count before using it.
        auto typing = TextEditAction::inserting(EditKind::Typing, selection().start, character.toByteArray());
        TextEditAction *typed = typing.get();
        changed = performOverSelection(std::move(typing)) != nullptr;
        // A refused action is destroyed by the history, so only a performed one is remembered.
        if (changed)
            rememberTyping(typed);
    }
    // The hook sees only characters that changed the document.
    if (changed)
        m_hooks->characterTyped(*this, character);
    return changed;
}

bool EditController::tab()
{
    forgetTypingAction();
    if (refuseReadOnly())
        return false;
    const TextRange range = selection();
    // A selection spanning lines shifts those whole lines right; otherwise a tab character
    // replaces the selection or goes in at the caret.
    if (range.start.line != range.end.line)
        return m_history.perform(*this, TextEditAction::shiftingLines(EditKind::TabLinesRight, range)) != nullptr;
    return performOverSelection(TextEditAction::inserting(EditKind::InsertTabs, range.start, "\t")) != nullptr;
}

bool EditController::backTab()
{
    forgetTypingAction();
    if (refuseReadOnly())
        return false;
    const TextRange range = selection();
    // BackTab acts only on a selection spanning lines; on a single line or a plain caret it
    // returns false.
    if (range.start.line == range.end.line)
        return false;
    return m_history.perform(*this, TextEditAction::shiftingLines(EditKind::TabLinesLeft, range)) != nullptr;
}

bool EditController::newLine()
{
    forgetTypingAction();
    if (refuseReadOnly())
        return false;
    if (!performOverSelection(TextEditAction::newLine(selection().start)))
        return false;
    // The hook runs only after the new line is in the document.
    m_hooks->lineOpened(*this);
    return true;
}

bool EditController::backspace()
{
    forgetTypingAction();
    if (refuseReadOnly())
        return false;
    if (hasSelection())
        return deleteSelection();
    // Deletes the whole character before the caret. At a line start it joins this line onto the
    // previous one; at the document start it returns false.
    if (m_caret.character > 0) {
        const TextRange range{{m_caret.line, previousCharacter(m_caret)}, m_caret};
        return m_history.perform(*this, TextEditAction::replacing(EditKind::Delete, range, {})) != nullptr;
    }
    return m_caret.line > 0
        && m_history.perform(*this, TextEditAction::joiningLines(EditKind::Delete, m_caret.line - 1)) != nullptr;
}

bool EditController::deleteForward()
{
    forgetTypingAction();
    if (refuseReadOnly())
        return false;
    if (hasSelection())
        return deleteSelection();
    // Deletes the whole character after the caret; at a line end it joins the next line onto this
    // one.
    if (m_caret.character < lines().lineAt(m_caret.line)->length()) {
        const TextRange range{m_caret, {m_caret.line, nextCharacter(m_caret)}};
        return m_history.perform(*this, TextEditAction::replacing(EditKind::Delete, range, {})) != nullptr;
    }
    return m_history.perform(*this, TextEditAction::joiningLines(EditKind::Delete, m_caret.line)) != nullptr;
}

bool EditController::completeWord()
{
    forgetTypingAction();
    // The selection and search checks come before refuseReadOnly, so these cases return quietly
    // without the read-only beep.
    if (hasSelection() || !m_completionSearch || refuseReadOnly())
        return false;
    // The completion call reports no result, so a moved change count is what shows that it changed
    // the document.
    const quint64 before = m_history.changeCount();
    m_completion.complete(*this, *m_completionSearch, m_feedback);
    return m_history.changeCount() != before;
}

bool EditController::deleteSelection()
{
    forgetTypingAction();
    if (!hasSelection() || refuseReadOnly())
        return false;
    // The replacement is built from the range alone and goes on the stack as one entry.
    return m_history.perform(*this, std::make_unique<SelectionReplacement>(selection())) != nullptr;
}

ClipboardText EditController::copy() const
{
    ClipboardText clipboard;
    const TextRange range = selection();
    // copyRange also fills in the fold states, so Paste can restore the fold shape. With no
    // selection, the range is empty.
    clipboard.text = lines().copyRange(range.start, range.end, &clipboard.states);
    return clipboard;
}

std::optional<ClipboardText> EditController::cut()
{
    forgetTypingAction();
    if (!hasSelection() || refuseReadOnly())
        return std::nullopt;
    // The copy is taken before the text goes; if the cut is refused, nullopt is returned and the
    // copy is dropped.
    ClipboardText clipboard = copy();
    if (!m_history.perform(*this, TextEditAction::replacing(EditKind::Cut, selection(), {})))
        return std::nullopt;
    return clipboard;
}

bool EditController::paste(const ClipboardText &clipboard)
{
    forgetTypingAction();
    if (refuseReadOnly())
        return false;
    return performOverSelection(TextEditAction::inserting(EditKind::Paste, selection().start, clipboard.text,
                                                          clipboard.states)) != nullptr;
}

bool EditController::insertFile(QByteArrayView text)
{
    forgetTypingAction();
    if (refuseReadOnly())
        return false;
    return performOverSelection(TextEditAction::inserting(EditKind::InsertFile, selection().start,
                                                          text.toByteArray())) != nullptr;
}

bool EditController::undo()
{
    forgetTypingAction();
    // Settling first keeps the caret valid in case another editor shortened the document.
    settleCaret();
    return m_history.undo(*this);
}

bool EditController::redo()
{
    forgetTypingAction();
    settleCaret();
    return m_history.redo(*this);
}

bool EditController::repeat()
{
    forgetTypingAction();
    settleCaret();
    return m_history.repeat(*this);
}

} // namespace tovan
