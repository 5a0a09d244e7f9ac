#pragma once

#include "editor/EditAction.h"
#include "editor/EditHistory.h"

namespace tovan {

// An edit target with a caret of its own, for edits made where no view is: script edits through a handle without a
// window, undo and redo in benchmarks.
class DocumentCaret final : public EditTarget
{
public:
    explicit DocumentCaret(CSourceDoc &document) : m_history(EditHistory::of(document)) {}

    CSourceDoc &document() const { return m_history.document(); }
    EditHistory &history() override { return m_history; }
    const EditHistory &history() const override { return m_history; }
    TextPosition anchor() const override { return m_anchor; }
    TextPosition caret() const override { return m_caret; }
    void setSelection(TextPosition anchor, TextPosition caret) override
    {
        m_anchor = anchor;
        m_caret = caret;
    }
    const EditSettings &settings() const override { return m_settings; }

private:
    EditHistory &m_history;
    TextPosition m_anchor;
    TextPosition m_caret;
    EditSettings m_settings;
};

} // namespace tovan
