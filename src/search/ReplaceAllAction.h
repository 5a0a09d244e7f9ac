#pragma once

#include "editor/EditAction.h"
#include "editor/TextChange.h"

#include <QByteArray>
#include <vector>

namespace tovan {

// Replace all as one undo step. The caller plans, per line, the span from the first to the last match it replaces
// and the new text of that span, so that a line with many matches costs one change rather than one per match.
class ReplaceAllAction : public EditAction
{
public:
    struct LineSpan
    {
        int line = 0;
        int start = 0;
        int end = 0;
        QByteArray text;
    };

    // Spans in document order, at most one per line, positions as the text stands before the action.
    explicit ReplaceAllAction(std::vector<LineSpan> spans) : m_spans(std::move(spans)) {}

    QString name() const override;
    bool perform(EditTarget &target) override;
    void undo(EditTarget &target) override;
    void redo(EditTarget &target) override;

private:
    std::vector<LineSpan> m_spans;
    std::vector<TextChange> m_changes;
    TextPosition m_anchorBefore;
    TextPosition m_caretBefore;
    TextPosition m_caretAfter;
};

} // namespace tovan
