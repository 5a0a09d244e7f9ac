#pragma once

#include "editor/EditAction.h"
#include "editor/EditHistory.h"
#include "editor/LineStateList.h"
#include "editor/TypingHooks.h"
#include "editor/WordCompletion.h"

#include <QByteArray>
#include <optional>

namespace tovan {

class CSourceDoc;
class CompletionSearch;
class EditorFeedback;
class TextEditAction;

// Text with its fold shape, as Cut and Copy hand it to the clipboard and Paste takes it back.
struct ClipboardText
{
    QByteArray text;
    LineStateList states;
};

// The editing side of one editor window: caret and selection, overwrite mode, the typing action that further
// characters may join, and word completion. The view forwards its keys and commands here; every change becomes an
// action on the document's shared history. Positions are absolute line indexes.
class EditController : public EditTarget
{
public:
    EditController(CSourceDoc &document, EditorFeedback &feedback);

    CSourceDoc &document() const { return m_history.document(); }
    EditHistory &history() override { return m_history; }
    const EditHistory &history() const override { return m_history; }

    void setTypingHooks(TypingHooks *hooks) { m_hooks = hooks ? hooks : &m_defaultHooks; }
    void setCompletionSearch(const CompletionSearch *search) { m_completionSearch = search; }

    EditSettings &settings() { return m_settings; }
    const EditSettings &settings() const override { return m_settings; }
    bool isOverwriteMode() const { return m_overwrite; }
    void setOverwriteMode(bool overwrite) { m_overwrite = overwrite; }

    // Caret and selection, kept inside the document.
    TextPosition anchor() const override { return m_anchor; }
    TextPosition caret() const override { return m_caret; }
    void setSelection(TextPosition anchor, TextPosition caret) override;
    void moveCaret(TextPosition position, bool extendSelection = false);
    void moveLeft(bool extendSelection = false);
    void moveRight(bool extendSelection = false);
    void moveToLineStart(bool extendSelection = false);
    void moveToLineEnd(bool extendSelection = false);
    // Line numbers count from 1 and are clamped to the document; a line hidden in a fold gives the nearest visible
    // line before it.
    void goToLine(int number);

    // Keys. Each returns whether the document changed (or, for Escape, whether a word was offered).
    bool typeCharacter(QByteArrayView character);
    bool tab();
    bool backTab();
    bool newLine();
    bool backspace();
    bool deleteForward();
    bool completeWord();

    // Commands.
    bool deleteSelection();
    ClipboardText copy() const;
    std::optional<ClipboardText> cut();
    bool paste(const ClipboardText &clipboard);
    bool insertFile(QByteArrayView text);
    bool undo();
    bool redo();
    bool repeat();
    UndoCommandStates commandStates() const { return m_history.commandStates(*this); }

    // Typed characters start a new step from now on.
    void forgetTypingAction() { m_typing = nullptr; }

private:
    void settleCaret();
    // Settles the caret, then refuses with the read-only report when the document is read-only.
    bool refuseReadOnly();
    // Performs the key's action, in place of the selection when there is one.
    EditAction *performOverSelection(std::unique_ptr<EditAction> action);
    bool joinsTyping(QByteArrayView character) const;
    void rememberTyping(TextEditAction *action);
    TextPosition clamped(TextPosition position) const;
    int previousCharacter(TextPosition position) const;
    int nextCharacter(TextPosition position) const;

    EditHistory &m_history;
    EditorFeedback &m_feedback;
    TypingHooks m_defaultHooks;
    TypingHooks *m_hooks = &m_defaultHooks;
    const CompletionSearch *m_completionSearch = nullptr;
    EditSettings m_settings;
    TextPosition m_anchor;
    TextPosition m_caret;
    bool m_overwrite = false;
    // The typing action on the undo top that characters may join, valid while the change count is unchanged.
    TextEditAction *m_typing = nullptr;
    quint64 m_typingChangeCount = 0;
    WordCompletion m_completion;
};

} // namespace tovan
