#include "EditGroup.h"

#include <algorithm>

namespace tovan {

bool EditGroup::performAndAppend(EditTarget &target, std::unique_ptr<EditAction> action)
{
    if (!action->perform(target))
        return false;
    append(std::move(action));
    return true;
}

void EditGroup::append(std::unique_ptr<EditAction> performedAction)
{
    m_actions.push_back(std::move(performedAction));
}

bool EditGroup::perform(EditTarget &)
{
    return !isEmpty();
}

void EditGroup::undo(EditTarget &target)
{
    for (auto action = m_actions.rbegin(); action != m_actions.rend(); ++action)
        (*action)->undo(target);
}

void EditGroup::redo(EditTarget &target)
{
    for (auto &action : m_actions)
        action->redo(target);
}

bool EditGroup::changesText() const
{
    return std::any_of(m_actions.begin(), m_actions.end(), [](const auto &action) { return action->changesText(); });
}

} // namespace tovan
