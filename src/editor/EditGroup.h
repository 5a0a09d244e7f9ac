#pragma once

#include "editor/EditAction.h"

#include <vector>

namespace tovan {

// Actions made into one step under a name ("Reformat", "Script", or the command name a script gives). The actions
// join the group already performed; undo takes them back from the last to the first, redo from the first on.
class EditGroup : public EditAction
{
public:
    explicit EditGroup(QString name) : m_name(std::move(name)) {}

    QString name() const override { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString repeatLabel() const override { return {}; }

    // Performs the action and keeps it when it changed something.
    bool performAndAppend(EditTarget &target, std::unique_ptr<EditAction> action);
    void append(std::unique_ptr<EditAction> performedAction);
    bool isEmpty() const { return m_actions.empty(); }
    int size() const { return int(m_actions.size()); }

    // The actions are performed as they join; a group is done once it holds any.
    bool perform(EditTarget &target) override;
    void undo(EditTarget &target) override;
    void redo(EditTarget &target) override;
    bool changesText() const override;

private:
    QString m_name;
    std::vector<std::unique_ptr<EditAction>> m_actions;
};

} // namespace tovan
