#pragma once

#include "editor/EditAction.h"
#include "editor/LineStateList.h"
#include "editor/TextChange.h"

#include <QByteArray>
#include <vector>

namespace tovan {

// An edit of the text. Every text kind is this one class: the kind gives the labels and the repeat rule, the
// recipe says what to change. The recipe is turned into text changes only when the action is performed, so that
// an action following a selection replacement sees the text as the replacement left it.
class TextEditAction : public KindAction
{
public:
    enum class Operation : quint8 {
        Replace,     // the range by the text
        NewLine,     // a line break at the range's start
        JoinLines,   // the range's start line with the line after it
        ShiftRight,  // the range's lines one step right
        ShiftLeft,   // the range's lines one step left
        IndentLine,  // the range's start line to `level`
    };

    static std::unique_ptr<TextEditAction> replacing(EditKind kind, TextRange range, QByteArray text,
                                                     LineStateList states = {});
    static std::unique_ptr<TextEditAction> inserting(EditKind kind, TextPosition at, QByteArray text,
                                                     LineStateList states = {});
    static std::unique_ptr<TextEditAction> newLine(TextPosition at);
    static std::unique_ptr<TextEditAction> joiningLines(EditKind kind, int line);
    // Tab Lines Right or Left over the lines of the range.
    static std::unique_ptr<TextEditAction> shiftingLines(EditKind kind, TextRange range);
    static std::unique_ptr<TextEditAction> indentingLine(EditKind kind, int line, int level);

    TextEditAction(EditKind kind, Operation operation, TextRange range, QByteArray text = {},
                   LineStateList states = {}, int level = 0);

    bool perform(EditTarget &target) override;
    void undo(EditTarget &target) override;
    void redo(EditTarget &target) override;
    std::unique_ptr<EditAction> makeRepeat(const EditTarget &target) const override;

    // Typing: inserts more text right after what the action inserted, as part of the same step.
    bool extend(EditTarget &target, QByteArrayView text);
    // Where the action's new text ends (valid once performed).
    TextPosition end() const;

private:
    struct Plan
    {
        std::vector<TextChange> changes;
        bool explicitSelection = false;   // else the caret goes to the end of the last change
        TextPosition anchor;
        TextPosition caret;
    };
    Plan plan(const EditTarget &target) const;
    Plan planNewLine(const LineStore &lines) const;
    Plan planJoinLines(const LineStore &lines) const;
    Plan planShift(const EditTarget &target) const;
    Plan planIndent(const EditTarget &target) const;
    void selectAfter(EditTarget &target) const;

    Operation m_operation;
    TextRange m_range;
    QByteArray m_text;
    LineStateList m_states;
    int m_level;

    std::vector<TextChange> m_changes;
    TextPosition m_anchorBefore;
    TextPosition m_caretBefore;
    TextPosition m_anchorAfter;
    TextPosition m_caretAfter;
};

} // namespace tovan
