/*
 * Records outline changes made by a script as one undoable step that holds whole-outline
 * snapshots. change snapshots the outline before its first successful operation and registers with
 * the history. close snapshots the outline after and pushes an OutlineStep whose undo and redo
 * restore one snapshot or the other.
 */
#include "OutlineStep.h"

#include "editor/SourceDoc.h"

namespace tovan {

OutlineStep::OutlineStep(QString name, OutlineSnapshot before, OutlineSnapshot after)
    : m_name(std::move(name)), m_before(std::move(before)), m_after(std::move(after))
{
}

void OutlineStep::undo(EditTarget &target)
{
    target.lines().restoreOutline(m_before);
}

void OutlineStep::redo(EditTarget &target)
{
    target.lines().restoreOutline(m_after);
}

PendingOutlineStep::~PendingOutlineStep()
{
    discard();
}

bool PendingOutlineStep::change(EditHistory &history, const std::function<bool(LineStore &)> &operation)
{
    // A change on a different history first finishes the step on the old one.
    if (m_history && m_history != &history)
        close();
    LineStore &lines = history.document().lines();
    // Only the first change needs a before snapshot; later changes keep the one already held.
    OutlineSnapshot before = m_history ? OutlineSnapshot{} : lines.outline(0, lines.lineCount() - 1);
    if (!operation(lines))
        return false;
    if (!m_history) {
        m_before = std::move(before);
        m_history = &history;
        history.addPendingStep(this);
    }
    history.noteOutsideChange();
    return true;
}

void PendingOutlineStep::closeAs(const QString &name)
{
    m_name = name.isEmpty() ? QString::fromLatin1(kDefaultName) : name;
    close();
}

void PendingOutlineStep::close()
{
    if (!m_history)
        return;
    EditHistory *history = m_history;
    const LineStore &lines = history->document().lines();
    auto step = std::make_unique<OutlineStep>(m_name, std::move(m_before), lines.outline(0, lines.lineCount() - 1));
    // The name and before snapshot are already in the step. discard unregisters and resets this
    // object before the push, so a close that the push triggers finds nothing held.
    discard();
    history->pushPerformed(std::move(step));
}

void PendingOutlineStep::discard()
{
    if (m_history)
        m_history->removePendingStep(this);
    m_history = nullptr;
    m_before = {};
    m_name = QString::fromLatin1(kDefaultName);
}

} // namespace tovan
