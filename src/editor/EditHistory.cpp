/*
 * Keeps a document's undo and redo stacks, its change count and the save point that drives the
 * modified flag. Perform, undo and redo first close the pending steps and push any open script
 * step, so nothing collected outside the stacks ends up behind a newer entry. Actions report each
 * text change through noteTextChange. Comparing that counter before and after a perform, undo or
 * redo tells whether m_textDepth moves, and the modified flag follows from comparing that depth
 * with the save point. The history is a direct QObject child of its document and is found again
 * through that link.
 */
#include "EditHistory.h"

#include "editor/EditGroup.h"
#include "editor/SourceDoc.h"

#include <algorithm>
#include <utility>

namespace tovan {

QString menuItemText(const QString &currentText, const QString &label)
{
    const qsizetype tab = currentText.indexOf(QLatin1Char('\t'));
    // For example, current text "Undo Typing\tCtrl+Z" with label "Undo Paste" gives "Undo
    // Paste\tCtrl+Z"; with no tab in the current text, the label alone is returned.
    return tab < 0 ? label : label + currentText.mid(tab);
}

EditHistory::EditHistory(CSourceDoc &document) : QObject(&document), m_document(document)
{
    // An unmodified document starts with its save point at depth 0. A modified one has no save
    // point, so no undo can clear its flag.
    if (!document.isModified())
        m_savePoint = 0;
    connect(&document, &CEditorsDoc::modifiedChanged, this, [this](bool modified) {
        // A cleared flag means the text was just saved, so the current depth becomes the save
        // point.
        if (!modified)
            markSavePoint();
        else if (!m_settingModified)
            m_savePoint.reset();   // changed outside the history: no undo depth holds the saved text for sure
    });
}

void EditHistory::markSavePoint()
{
    pushScriptStep();   // the saved text holds its edits
    m_savePoint = m_textDepth;
    // Typing after a save starts a new action, so that undo can stop at the saved text.
    ++m_changeCount;
}

void EditHistory::settleModifiedFlag()
{
    // With no save point, the flag is left as it is. For example, after a save at depth 3, undoing
    // to depth 2 sets the flag and redoing back to 3 clears it.
    if (m_savePoint)
        setModifiedFromHistory(m_textDepth != *m_savePoint);
}

void EditHistory::setModifiedFromHistory(bool modified)
{
    // The guard tells the modifiedChanged handler that the change came from here, so the handler
    // keeps the save point.
    m_settingModified = true;
    m_document.setModified(modified);
    m_settingModified = false;
}

EditHistory &EditHistory::of(CSourceDoc &document)
{
    // Only direct children are searched. A new history is parented to the document, so Qt deletes
    // it together with the document.
    if (auto *history = document.findChild<EditHistory *>(QString(), Qt::FindDirectChildrenOnly))
        return *history;
    return *new EditHistory(document);
}

void EditHistory::noteTextChange()
{
    ++m_changeCount;
    ++m_textChanges;
    // Every text change sets the flag; undo and redo later settle it against the save point.
    setModifiedFromHistory(true);
}

bool EditHistory::isWritable() const
{
    return !m_document.isReadOnly();
}

EditAction *EditHistory::perform(EditTarget &target, std::unique_ptr<EditAction> action)
{
    // allows refuses any text-changing action on a read-only document; a null action is refused
    // too.
    if (!action || !allows(*action))
        return nullptr;
    closePendingSteps();
    pushScriptStep();
    // Snapshots the text-change counter, so an action that changed no text, such as a fold, does
    // not raise m_textDepth.
    const quint64 textChanges = m_textChanges;
    // A failed perform destroys the action and pushes nothing, but pending steps and the script
    // step have already been pushed.
    if (!action->perform(target))
        return nullptr;
    EditAction *performed = action.get();
    push(std::move(action), m_textChanges != textChanges);
    return performed;
}

void EditHistory::pushPerformed(std::unique_ptr<EditAction> action)
{
    pushScriptStep();
    if (action)
        push(std::move(action), action->changesText());
}

void EditHistory::pushGroup(std::unique_ptr<EditGroup> group)
{
    pushScriptStep();
    // An empty group is dropped, but any open script step has still been pushed.
    if (group && !group->isEmpty())
        push(std::move(group), true);
}

void EditHistory::addPendingStep(PendingStep *step)
{
    // Adding a step twice is ignored, so each step is closed or discarded only once per round.
    if (std::find(m_pendingSteps.begin(), m_pendingSteps.end(), step) == m_pendingSteps.end())
        m_pendingSteps.push_back(step);
}

void EditHistory::removePendingStep(PendingStep *step)
{
    std::erase(m_pendingSteps, step);
}

void EditHistory::closePendingSteps()
{
    // Closing pushes, and a push must not close again: take the list first.
    const std::vector<PendingStep *> steps = std::exchange(m_pendingSteps, {});
    for (PendingStep *step : steps)
        step->close();
}

void EditHistory::discardPendingSteps()
{
    // As when closing, the list is taken first so that discarding starts from an empty list.
    const std::vector<PendingStep *> steps = std::exchange(m_pendingSteps, {});
    for (PendingStep *step : steps)
        step->discard();
}

void EditHistory::noteOutsideChange()
{
    ++m_changeCount;
    emit changedOutside();
}

EditAction *EditHistory::performInScriptStep(const void *owner, EditTarget &target, std::unique_ptr<EditAction> action)
{
    // Unlike perform, this refuses every action on a read-only document, even one that changes no
    // text.
    if (!action || !isWritable())
        return nullptr;
    closePendingSteps();
    // Another owner's open step is pushed first, so each step holds one owner's edits only.
    if (m_scriptStepOwner != owner)
        pushScriptStep();
    if (!action->perform(target))
        return nullptr;
    // The step opens only after a successful perform, so a failed first action leaves no empty
    // step behind.
    if (!m_scriptStep) {
        m_scriptStep = std::make_unique<EditGroup>(QStringLiteral("Script"));
        m_scriptStepOwner = owner;
    }
    EditAction *performed = action.get();
    m_scriptStep->append(std::move(action));
    // Nothing is pushed yet, so the change count is moved here to record the step's growth.
    ++m_changeCount;
    return performed;
}

void EditHistory::closeScriptStep(const void *owner, const QString &name)
{
    // If another owner's step is open, or none is, this does nothing.
    if (!hasScriptStep(owner))
        return;
    if (!name.isEmpty())
        m_scriptStep->setName(name);
    pushScriptStep();
}

void EditHistory::pushScriptStep()
{
    std::unique_ptr<EditGroup> step = std::move(m_scriptStep);
    m_scriptStepOwner = nullptr;
    // A pushed script step counts as one text change, however many actions it holds.
    if (step && !step->isEmpty())
        push(std::move(step), true);
}

void EditHistory::push(std::unique_ptr<EditAction> action, bool changedText)
{
    // The saved text was on the redo stack, which this action empties.
    if (m_savePoint && *m_savePoint > m_textDepth)
        m_savePoint.reset();
    if (changedText)
        ++m_textDepth;
    m_undo.push_back(std::move(action));
    m_redo.clear();
    ++m_changeCount;
}

bool EditHistory::undo(EditTarget &target)
{
    closePendingSteps();
    pushScriptStep();
    // A text-changing top is kept in place on a read-only document.
    if (m_undo.empty() || !allows(*m_undo.back()))
        return false;
    std::unique_ptr<EditAction> action = std::move(m_undo.back());
    m_undo.pop_back();
    const quint64 textChanges = m_textChanges;
    action->undo(target);
    // Depth moves only when the undo really changed text, which keeps it comparable with the save
    // point.
    if (m_textChanges != textChanges)
        --m_textDepth;
    m_redo.push_back(std::move(action));
    ++m_changeCount;
    settleModifiedFlag();
    return true;
}

bool EditHistory::redo(EditTarget &target)
{
    closePendingSteps();
    pushScriptStep();
    // With an empty redo stack, Redo falls back to Repeat, and only on a writable document.
    if (m_redo.empty())
        return isWritable() && repeat(target);
    if (!allows(*m_redo.back()))
        return false;
    std::unique_ptr<EditAction> action = std::move(m_redo.back());
    m_redo.pop_back();
    const quint64 textChanges = m_textChanges;
    action->redo(target);
    if (m_textChanges != textChanges)
        ++m_textDepth;
    m_undo.push_back(std::move(action));
    ++m_changeCount;
    settleModifiedFlag();
    return true;
}

bool EditHistory::repeat(EditTarget &target)
{
    pushScriptStep();
    if (!isWritable() || m_undo.empty() || !m_undo.back()->canRepeat(target))
        return false;
    // If makeRepeat returns null, perform refuses it, and Repeat returns false.
    return perform(target, m_undo.back()->makeRepeat(target)) != nullptr;
}

UndoCommandStates EditHistory::commandStates(const EditTarget &target) const
{
    UndoCommandStates states;
    if (m_scriptStep) {
        // Undo first pushes the pending step, which leaves nothing to redo.
        states.undo = {true, m_scriptStep->undoLabel()};
        return states;
    }
    const EditAction *top = undoTop();
    if (top && allows(*top))
        states.undo = {true, top->undoLabel()};
    // topRepeats is computed once and feeds both the Redo fallback label and the Repeat item,
    // matching what redo() does.
    const bool topRepeats = isWritable() && top && top->canRepeat(target);
    if (const EditAction *redoable = redoTop()) {
        if (allows(*redoable))
            states.redo = {true, redoable->redoLabel()};
    } else if (topRepeats) {
        states.redo = {true, top->repeatLabel()};
    }
    if (topRepeats)
        states.repeat = {true, top->repeatLabel()};
    return states;
}

void EditHistory::reloaded(ReloadReason reason)
{
    ++m_changeCount;
    // A Refresh keeps the stacks, because their positions still fit the text that was read again.
    if (reason == ReloadReason::ChangedOutside)
        clear();
}

void EditHistory::clear()
{
    // Pending steps are discarded rather than pushed, because the stacks they would join are being
    // emptied.
    discardPendingSteps();
    m_scriptStep.reset();   // its positions mean nothing in the text read again
    m_scriptStepOwner = nullptr;
    m_undo.clear();
    m_redo.clear();
    m_textDepth = 0;
    m_savePoint.reset();
    // A save point of 0 is restored only when the text read again is unmodified.
    if (!m_document.isModified())
        m_savePoint = 0;
    ++m_changeCount;
}

} // namespace tovan
