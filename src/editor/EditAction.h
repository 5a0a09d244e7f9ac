#pragma once

#include "editor/EditKind.h"
#include "editor/TextPosition.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tovan {

class EditHistory;
class LineStore;

// The per-editor settings that edits depend on.
struct EditSettings
{
    int tabWidth = 2;
    // Tab Lines Right inserts one tab character per line when set, tab-width spaces otherwise.
    bool tabLinesWithTabCharacters = true;
    // What Enter and typed delimiters do: 0 nothing, 1 the previous line's level, 2 smart indentation.
    int autoIndentOption = 1;
    bool indentOpenBrace = false;
    bool indentCloseBrace = false;
    bool indentComment = true;
    // Smart keys run their scripts for typed blanks.
    bool smartKeys = false;
    // The document type's group delimiters, paired by position, as the editor took them over when it was made.
    QByteArray startDelimiters = "{";
    QByteArray endDelimiters = "}";
};

// What an action works on: the document (through its history, which every text change passes through) and the
// caret and selection of the editor that runs it.
class EditTarget
{
public:
    virtual ~EditTarget() = default;

    virtual EditHistory &history() = 0;
    virtual const EditHistory &history() const = 0;
    LineStore &lines();
    const LineStore &lines() const;

    virtual TextPosition anchor() const = 0;
    virtual TextPosition caret() const = 0;
    virtual void setSelection(TextPosition anchor, TextPosition caret) = 0;
    virtual const EditSettings &settings() const = 0;

    void setCaret(TextPosition position) { setSelection(position, position); }
    // The selection from its start to its end, whichever way it was made.
    TextRange selection() const;
    bool hasSelection() const { return anchor() != caret(); }
};

// An undoable change. It performs itself once, then moves between the undo and redo stacks, undoing and redoing.
class EditAction
{
public:
    virtual ~EditAction() = default;

    // The name in the action's labels.
    virtual QString name() const = 0;
    // Whether Repeat may be offered for this action now.
    virtual bool canRepeat(const EditTarget &target) const;
    // A new action that applies the same change at the target's caret or selection; null when not possible.
    virtual std::unique_ptr<EditAction> makeRepeat(const EditTarget &target) const;
    virtual QString undoLabel() const;
    virtual QString redoLabel() const;
    virtual QString repeatLabel() const;
    // Performs the change for the first time; false, with nothing changed, when it cannot be done.
    virtual bool perform(EditTarget &target) = 0;
    virtual void undo(EditTarget &target) = 0;
    virtual void redo(EditTarget &target) = 0;
    // Whether the action may change the text; one that only folds runs on read-only documents too.
    virtual bool changesText() const { return true; }
};

// An action of one of the fixed kinds: its labels and repeat rule come from the kind.
class KindAction : public EditAction
{
public:
    explicit KindAction(EditKind kind) : m_kind(kind) {}

    EditKind kind() const { return m_kind; }
    QString name() const override;
    bool canRepeat(const EditTarget &target) const override;
    QString repeatLabel() const override;

private:
    EditKind m_kind;
};

} // namespace tovan
