#pragma once

#include "editor/EditAction.h"
#include "editor/EditHistory.h"
#include "editor/LineStore.h"

#include <QPointer>
#include <QString>
#include <functional>

namespace tovan {

// Outline changes made outside the stacks (by a script), as one undoable step: the outline before the first change
// and after the last, by line index. It never changes the text, so it also runs on read-only documents.
class OutlineStep : public EditAction
{
public:
    OutlineStep(QString name, OutlineSnapshot before, OutlineSnapshot after);

    QString name() const override { return m_name; }
    QString repeatLabel() const override { return {}; }
    bool perform(EditTarget &) override { return true; }   // the changes were made as they were asked for
    void undo(EditTarget &target) override;
    void redo(EditTarget &target) override;
    bool changesText() const override { return false; }

private:
    QString m_name;
    OutlineSnapshot m_before;
    OutlineSnapshot m_after;
};

// The step a script's outline calls collect in, until it is closed (pushed as one OutlineStep) or discarded. It
// costs one snapshot of the outline (three bytes a line at most) however many calls built it. While it holds
// changes it is registered with the document's history, which closes it before any other action joins the stacks,
// so its snapshots are never put back onto lines that moved.
class PendingOutlineStep final : public PendingStep
{
public:
    static constexpr const char *kDefaultName = "Script";

    PendingOutlineStep() = default;
    PendingOutlineStep(const PendingOutlineStep &) = delete;
    PendingOutlineStep &operator=(const PendingOutlineStep &) = delete;
    ~PendingOutlineStep() override;

    // Runs one outline change on the history's document; it joins the step when it reports success.
    bool change(EditHistory &history, const std::function<bool(LineStore &)> &operation);
    bool holdsChanges() const { return m_history != nullptr; }
    // Closes the step under this name (the default when empty).
    void closeAs(const QString &name);

    void close() override;
    void discard() override;

private:
    QPointer<EditHistory> m_history;
    OutlineSnapshot m_before;
    QString m_name = QString::fromLatin1(kDefaultName);
};

} // namespace tovan
