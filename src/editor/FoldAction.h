#pragma once

#include "editor/EditAction.h"

namespace tovan {

// Folds or unfolds one line (kinds Fold, Unfold, XFold, XUnfold).
class FoldAction : public KindAction
{
public:
    FoldAction(EditKind kind, int line);

    bool perform(EditTarget &target) override;
    void undo(EditTarget &target) override;
    void redo(EditTarget &target) override;
    bool changesText() const override { return false; }

private:
    bool setFolded(EditTarget &target, bool folded) const;

    int m_line;
    bool m_folds;
};

} // namespace tovan
