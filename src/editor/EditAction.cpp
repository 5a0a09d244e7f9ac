/*
 * Supplies the defaults that every action inherits and the helpers that actions use to reach a
 * target's text. An EditTarget reaches the document's lines through its history and orders its
 * anchor and caret into a start-to-end range. A plain EditAction never repeats and builds its
 * labels from its name. A KindAction reads its name, repeat rule and repeat-label choice from its
 * kind's table entry.
 */
#include "EditAction.h"

#include "editor/EditHistory.h"
#include "editor/SourceDoc.h"

namespace tovan {

LineStore &EditTarget::lines()
{
    return history().document().lines();
}

const LineStore &EditTarget::lines() const
{
    return history().document().lines();
}

TextRange EditTarget::selection() const
{
    const TextPosition a = anchor();
    const TextPosition c = caret();
    // For a selection made backwards, anchor {3,5} and caret {1,2} give the range {1,2} to {3,5}.
    return a < c ? TextRange{a, c} : TextRange{c, a};
}

bool EditAction::canRepeat(const EditTarget &) const
{
    return false;
}

std::unique_ptr<EditAction> EditAction::makeRepeat(const EditTarget &) const
{
    return nullptr;
}

QString EditAction::undoLabel() const
{
    return undoLabelFor(name());
}

QString EditAction::redoLabel() const
{
    return redoLabelFor(name());
}

QString EditAction::repeatLabel() const
{
    return plainRepeatLabel();
}

QString KindAction::name() const
{
    return QString::fromLatin1(editKindInfo(m_kind).name);
}

bool KindAction::canRepeat(const EditTarget &target) const
{
    switch (editKindInfo(m_kind).repeatRule) {
    case RepeatRule::Always:
        return true;
    case RepeatRule::WhenSelectionEmpty:
        return !target.hasSelection();
    case RepeatRule::Never:
    // Never and AsFollowingAction give false here, and so does any rule value the switch does not
    // list.
    case RepeatRule::AsFollowingAction:
        break;
    }
    return false;
}

QString KindAction::repeatLabel() const
{
    return editKindInfo(m_kind).repeatLabelNamed ? repeatLabelFor(name()) : plainRepeatLabel();
}

} // namespace tovan
