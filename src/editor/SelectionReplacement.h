#pragma once

#include "editor/EditAction.h"

namespace tovan {

class TextEditAction;

// Removes the selection and, as the same step, performs the action that the key or command asked for in its
// place (typing, pasting, inserting). Repeats as that following action does.
class SelectionReplacement : public KindAction
{
public:
    explicit SelectionReplacement(TextRange selection, std::unique_ptr<EditAction> following = nullptr);
    ~SelectionReplacement() override;

    EditAction *following() const { return m_following.get(); }

    bool canRepeat(const EditTarget &target) const override;
    std::unique_ptr<EditAction> makeRepeat(const EditTarget &target) const override;
    bool perform(EditTarget &target) override;
    void undo(EditTarget &target) override;
    void redo(EditTarget &target) override;

private:
    std::unique_ptr<TextEditAction> m_removal;
    std::unique_ptr<EditAction> m_following;
};

} // namespace tovan
