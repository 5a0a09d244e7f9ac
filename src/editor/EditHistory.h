#pragma once

#include "editor/EditAction.h"
#include "editor/EditGroup.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tovan {

class CSourceDoc;

// The state of one of the Undo, Redo and Repeat menu items. An empty label leaves the item's text as it is.
struct CommandState
{
    bool enabled = false;
    QString label;
};

struct UndoCommandStates
{
    CommandState undo;
    CommandState redo;
    CommandState repeat;
};

// The text a menu item shows for a label: the label, followed by the shortcut part of the item's current text
// (from its tab on, such as "\tCtrl+Z").
QString menuItemText(const QString &currentText, const QString &label);

// A step that collects actions outside the stacks until it is closed (a script's outline step). Its snapshots are
// by line index, so it must join the stacks before any text edit moves lines.
class PendingStep
{
public:
    virtual ~PendingStep() = default;
    // Pushes what the step holds onto the history and starts an empty step.
    virtual void close() = 0;
    // Forgets what the step holds; the changes it made stay.
    virtual void discard() = 0;
};

// The undo and redo stacks of one document, shared by every editor that shows it, and the document's change count.
// Every text change an action makes passes through here, so that the count moves with each change, undo and redo,
// and the document takes the modified flag. The history also keeps its save point, where the text is what the file
// holds (the document's modified flag was last cleared there): undo or redo back to it clears the flag again.
class EditHistory : public QObject
{
    Q_OBJECT

public:
    // The document's history, created with the document's first editor and released with the document.
    static EditHistory &of(CSourceDoc &document);

    CSourceDoc &document() const { return m_document; }

    // Moves with every change of the text and of the stacks: an editor that remembers it can tell whether anything
    // happened to the document since.
    quint64 changeCount() const { return m_changeCount; }
    // Called by actions after each change of the text.
    void noteTextChange();

    // Performs the action and, when it changed something, pushes it: it becomes the undo top and the redo stack is
    // emptied. A read-only document refuses every action that may change the text. Returns the pushed action, or
    // null.
    EditAction *perform(EditTarget &target, std::unique_ptr<EditAction> action);
    // Pushes an action that was already performed (a script's group when it is closed).
    void pushPerformed(std::unique_ptr<EditAction> action);

    // Steps still collecting. Each is closed before any other action joins the stacks and before undo or redo.
    void addPendingStep(PendingStep *step);
    void removePendingStep(PendingStep *step);
    void closePendingSteps();
    void discardPendingSteps();

    // Something other than an action of this history changed the document (a script's outline call): views
    // repaint, at most once per event-loop turn.
    void noteOutsideChange();

signals:
    void changedOutside();

public:
    // Pushes a group as one step; an empty group is dropped.
    void pushGroup(std::unique_ptr<EditGroup> group);

    // Script steps. The edits a script object makes join one pending step of this document that belongs to that
    // object (`owner`) alone; it never moves to another document. The step is pushed as one entry when its owner
    // closes it, and first of all whenever anything else is pushed, undone or redone here, so that no change is
    // left without an entry and older entries never undo shifted text.
    //
    // Performs the action and, when it changed something, adds it to the owner's step (opened as "Script" when
    // needed, after pushing another owner's step). A read-only document refuses. Returns the action, or null.
    EditAction *performInScriptStep(const void *owner, EditTarget &target, std::unique_ptr<EditAction> action);
    // Pushes the owner's step when it holds actions, labelled `name` when that is not empty.
    void closeScriptStep(const void *owner, const QString &name = {});
    bool hasScriptStep(const void *owner) const { return m_scriptStep && m_scriptStepOwner == owner; }

    bool undo(EditTarget &target);
    // Redoes the redo top; with an empty redo stack, repeats the undo top when it can repeat.
    bool redo(EditTarget &target);
    bool repeat(EditTarget &target);

    const EditAction *undoTop() const { return m_undo.empty() ? nullptr : m_undo.back().get(); }
    const EditAction *redoTop() const { return m_redo.empty() ? nullptr : m_redo.back().get(); }
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }

    UndoCommandStates commandStates(const EditTarget &target) const;

    enum class ReloadReason {
        Refresh,          // the text read back is the text the stacks were made on
        ChangedOutside,   // the file was changed by another program: the recorded positions mean nothing now
    };
    // The loader calls this after reading the document's file again.
    void reloaded(ReloadReason reason);
    void clear();

private:
    explicit EditHistory(CSourceDoc &document);
    void push(std::unique_ptr<EditAction> action, bool changedText);
    void pushScriptStep();
    bool isWritable() const;
    bool allows(const EditAction &action) const { return isWritable() || !action.changesText(); }
    void markSavePoint();
    void settleModifiedFlag();
    void setModifiedFromHistory(bool modified);

    CSourceDoc &m_document;
    std::vector<std::unique_ptr<EditAction>> m_undo;   // newest last
    std::vector<std::unique_ptr<EditAction>> m_redo;
    quint64 m_changeCount = 0;
    // Text changes counted through the undo stack (actions that changed no text, such as folding, do not count),
    // and that count where the text is the saved text; none once that state cannot be reached again.
    qint64 m_textDepth = 0;
    std::optional<qint64> m_savePoint;
    quint64 m_textChanges = 0;
    bool m_settingModified = false;
    std::vector<PendingStep *> m_pendingSteps;
    std::unique_ptr<EditGroup> m_scriptStep;
    const void *m_scriptStepOwner = nullptr;
};

} // namespace tovan
