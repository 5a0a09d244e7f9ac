#include "EditHistory.h"

#include "editor/EditGroup.h"
#include "editor/SourceDoc.h"

namespace tovan {

QString menuItemText(const QString &currentText, const QString &label)
{
    const qsizetype tab = currentText.indexOf(QLatin1Char('\t'));
    return tab < 0 ? label : label + currentText.mid(tab);
}

EditHistory::EditHistory(CSourceDoc &document) : QObject(&document), m_document(document) {}

EditHistory &EditHistory::of(CSourceDoc &document)
{
    if (auto *history = document.findChild<EditHistory *>(QString(), Qt::FindDirectChildrenOnly))
        return *history;
    return *new EditHistory(document);
}

void EditHistory::noteTextChange()
{
    ++m_changeCount;
    m_document.setModified(true);
}

bool EditHistory::isWritable() const
{
    return !m_document.isReadOnly();
}

EditAction *EditHistory::perform(EditTarget &target, std::unique_ptr<EditAction> action)
{
    if (!action || !isWritable() || !action->perform(target))
        return nullptr;
    EditAction *performed = action.get();
    push(std::move(action));
    return performed;
}

void EditHistory::pushPerformed(std::unique_ptr<EditAction> action)
{
    if (action)
        push(std::move(action));
}

void EditHistory::pushGroup(std::unique_ptr<EditGroup> group)
{
    if (group && !group->isEmpty())
        push(std::move(group));
}

void EditHistory::push(std::unique_ptr<EditAction> action)
{
    m_undo.push_back(std::move(action));
    m_redo.clear();
    ++m_changeCount;
}

bool EditHistory::undo(EditTarget &target)
{
    if (!isWritable() || m_undo.empty())
        return false;
    std::unique_ptr<EditAction> action = std::move(m_undo.back());
    m_undo.pop_back();
    action->undo(target);
    m_redo.push_back(std::move(action));
    ++m_changeCount;
    return true;
}

bool EditHistory::redo(EditTarget &target)
{
    if (!isWritable())
        return false;
    if (m_redo.empty())
        return repeat(target);
    std::unique_ptr<EditAction> action = std::move(m_redo.back());
    m_redo.pop_back();
    action->redo(target);
    m_undo.push_back(std::move(action));
    ++m_changeCount;
    return true;
}

bool EditHistory::repeat(EditTarget &target)
{
    if (!isWritable() || m_undo.empty() || !m_undo.back()->canRepeat(target))
        return false;
    return perform(target, m_undo.back()->makeRepeat(target)) != nullptr;
}

UndoCommandStates EditHistory::commandStates(const EditTarget &target) const
{
    UndoCommandStates states;
    if (!isWritable())
        return states;
    const EditAction *top = undoTop();
    const bool topRepeats = top && top->canRepeat(target);
    if (top)
        states.undo = {true, top->undoLabel()};
    if (const EditAction *redoable = redoTop())
        states.redo = {true, redoable->redoLabel()};
    else if (topRepeats)
        states.redo = {true, top->repeatLabel()};
    if (topRepeats)
        states.repeat = {true, top->repeatLabel()};
    return states;
}

void EditHistory::reloaded(ReloadReason reason)
{
    ++m_changeCount;
    if (reason == ReloadReason::ChangedOutside)
        clear();
}

void EditHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    ++m_changeCount;
}

} // namespace tovan
