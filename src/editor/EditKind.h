#pragma once

#include <QString>
#include <QtGlobal>

namespace tovan {

// The kinds of undoable edit. The kinds whose names start with X are made by scripts and always sit in a group.
enum class EditKind : quint8 {
    TabLinesRight,
    TabLinesLeft,
    InsertTabs,
    InsertNewLine,
    Typing,
    Paste,
    Replace,
    IndentLine,
    Cut,
    Delete,
    SelectionReplacement,
    InsertFile,
    Fold,
    Unfold,
    XDelete,
    XReplace,
    XIndentLine,
    XDemote,
    XPromote,
    XPromoteAll,
    XFold,
    XUnfold,
};

// When Repeat may be offered for an action of a kind.
enum class RepeatRule : quint8 {
    Never,
    Always,
    WhenSelectionEmpty,
    AsFollowingAction,
};

// Where a repeated action applies its change.
enum class RepeatPlace : quint8 {
    Nowhere,
    Caret,          // the same text at the caret
    Selection,      // the same text in place of the selection
    RecordedLines,  // the same lines as the first time
    CaretLine,      // the caret's line
};

// What the kinds differ in, as data: the name in their labels, whether the Repeat label names them, and how they
// repeat.
struct EditKindInfo
{
    const char *name;
    bool repeatLabelNamed;
    RepeatRule repeatRule;
    RepeatPlace repeatPlace;
};

const EditKindInfo &editKindInfo(EditKind kind);

QString undoLabelFor(const QString &name);
QString redoLabelFor(const QString &name);
QString repeatLabelFor(const QString &name);
// The Repeat label of an action that does not name itself there.
QString plainRepeatLabel();

} // namespace tovan
