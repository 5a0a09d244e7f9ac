/*
 * Joins the selection's removal and an optional following action into one undo step: the removal
 * always runs first and is undone last, and repeating is left entirely to the following action.
 */
#include "SelectionReplacement.h"

#include "editor/TextEditAction.h"

namespace tovan {

SelectionReplacement::SelectionReplacement(TextRange selection, std::unique_ptr<EditAction> following)
    : KindAction(EditKind::SelectionReplacement),
      m_removal(TextEditAction::replacing(EditKind::SelectionReplacement, selection, {})),
      m_following(std::move(following))
{
}

SelectionReplacement::~SelectionReplacement() = default;

bool SelectionReplacement::canRepeat(const EditTarget &target) const
{
    return m_following && m_following->canRepeat(target);
}

std::unique_ptr<EditAction> SelectionReplacement::makeRepeat(const EditTarget &target) const
{
    return m_following ? m_following->makeRepeat(target) : nullptr;
}

bool SelectionReplacement::perform(EditTarget &target)
{
    if (!m_removal->perform(target))
        return false;
    if (m_following && !m_following->perform(target)) {
        // Rolls the removal back so a failed step leaves the text as it was.
        m_removal->undo(target);
        return false;
    }
    return true;
}

void SelectionReplacement::undo(EditTarget &target)
{
    // Reverse order: the following action was applied to text with the selection already gone.
    if (m_following)
        m_following->undo(target);
    m_removal->undo(target);
}

void SelectionReplacement::redo(EditTarget &target)
{
    m_removal->redo(target);
    if (m_following)
        m_following->redo(target);
}

} // namespace tovan
