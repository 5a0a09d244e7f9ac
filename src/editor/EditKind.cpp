/*
 * Maps each edit kind to its row of label name and repeat behaviour by indexing a constant table
 * in enum order. It also builds the Undo, Redo and Repeat menu labels from a kind's name.
 */
#include "EditKind.h"

#include <array>

namespace tovan {

namespace {

using enum RepeatRule;
using enum RepeatPlace;

// The rows must stay in EditKind's order, since editKindInfo indexes by the enum's value. The
// SelectionReplacement row also carries the name "Replace", so its labels read the same as those
// of Replace.
constexpr std::array kKinds = {
    EditKindInfo{"Tab Lines Right", true, Always, RecordedLines},
    EditKindInfo{"Tab Lines Left", true, Always, RecordedLines},
    EditKindInfo{"Insert Tabs", true, Always, Caret},
    EditKindInfo{"Insert New Line", true, Never, Nowhere},
    EditKindInfo{"Typing", true, WhenSelectionEmpty, Caret},
    EditKindInfo{"Paste", true, Always, Selection},
    EditKindInfo{"Replace", true, Always, Selection},
    EditKindInfo{"Indent Line", false, Always, CaretLine},
    EditKindInfo{"Cut", true, Never, Nowhere},
    EditKindInfo{"Delete", true, Never, Nowhere},
    EditKindInfo{"Replace", false, AsFollowingAction, Nowhere},
    EditKindInfo{"Insert File", true, WhenSelectionEmpty, Caret},
    EditKindInfo{"Fold", false, Never, Nowhere},
    EditKindInfo{"Unfold", false, Never, Nowhere},
    EditKindInfo{"XDelete", true, Never, Nowhere},
    EditKindInfo{"XReplace", false, Never, Nowhere},
    EditKindInfo{"XIndent Line", false, Never, Nowhere},
    EditKindInfo{"XDemote", false, Never, Nowhere},
    EditKindInfo{"XPromote", false, Never, Nowhere},
    EditKindInfo{"XPromoteAll", false, Never, Nowhere},
    EditKindInfo{"XFold", false, Never, Nowhere},
    EditKindInfo{"XUnfold", false, Never, Nowhere},
};
// This catches a kind added without a row, or a row without a kind, but not two rows swapped.
static_assert(kKinds.size() == size_t(EditKind::XUnfold) + 1, "one row per kind");

} // namespace

const EditKindInfo &editKindInfo(EditKind kind)
{
    // The index is not checked, so the kind must be one of the declared enumerators.
    return kKinds[size_t(kind)];
}

QString undoLabelFor(const QString &name)
{
    // The "&" marks the Qt menu mnemonic: the name "Paste" gives "&Undo Paste", which shows as
    // "Undo Paste" with U as its accelerator.
    return QStringLiteral("&Undo ") + name;
}

QString redoLabelFor(const QString &name)
{
    return QStringLiteral("&Redo ") + name;
}

QString repeatLabelFor(const QString &name)
{
    return QStringLiteral("&Repeat ") + name;
}

QString plainRepeatLabel()
{
    return QStringLiteral("&Repeat");
}

} // namespace tovan
