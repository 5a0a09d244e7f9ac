/*
 * Completes the word before the caret, one offer per call. startCycle records the caret as the
 * anchor and the word characters and '$' before it as the prefix. Each complete call asks
 * CompletionSearch for the next prefix match from m_searchFrom, takes the word starting there and
 * skips words already offered. It then replaces the text from the anchor to the caret with that
 * word through the edit history. The history's change count and the caret after each offer decide
 * whether the next call continues the cycle.
 */
#include "WordCompletion.h"

#include "editor/CompletionSearch.h"
#include "editor/EditHistory.h"
#include "editor/EditorFeedback.h"
#include "editor/LineStore.h"
#include "editor/TextEditAction.h"

namespace tovan {

namespace {

bool isWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The prefix may also hold "$", which the search pattern treats as part of a word.
bool isPrefixCharacter(char c)
{
    return isWordCharacter(c) || c == '$';
}

} // namespace

bool WordCompletion::continuesCycle(const EditTarget &target) const
{
    // Any edit or caret move since the last offer changes one of these, so the next press
    // restarts.
    return m_count > 0 && target.history().changeCount() == m_changeCountAfter && target.caret() == m_caretAfter;
}

void WordCompletion::startCycle(const EditTarget &target)
{
    m_count = 0;
    m_anchor = target.caret();
    m_searchFrom = {0, 0};
    m_offered.clear();
    const QByteArrayView text = target.lines().lineAt(m_anchor.line)->text();
    int start = m_anchor.character;
    while (start > 0 && isPrefixCharacter(text[start - 1]))
        --start;
    m_prefix = text.sliced(start, m_anchor.character - start).toByteArray();
}

void WordCompletion::replaceOffer(EditTarget &target, const QByteArray &word)
{
    target.history().perform(target, TextEditAction::replacing(EditKind::Replace, {m_anchor, target.caret()}, word));
}

void WordCompletion::complete(EditTarget &target, const CompletionSearch &search, EditorFeedback &feedback)
{
    if (!continuesCycle(target))
        startCycle(target);
    const LineStore &lines = target.lines();
    while (const std::optional<TextPosition> found = search.findPrefix(lines, m_prefix, m_searchFrom)) {
        TextPosition next = *found;
        if (next <= m_searchFrom) {
            // An empty match cannot move the search on by itself.
            const LineRecord *line = lines.lineAt(next.line);
            // A match at or before the search point would be found again; the point steps one
            // character on, or to the next line's start at a line end.
            next = next.character < line->length() ? TextPosition{next.line, next.character + 1}
                                                   : TextPosition{next.line + 1, 0};
        }
        m_searchFrom = next;
        const QByteArrayView text = lines.lineAt(found->line)->text();
        int end = found->character;
        // The word runs over word characters only, so a '$' ends it.
        while (end < text.size() && isWordCharacter(text[end]))
            ++end;
        const QByteArray word = text.sliced(found->character, end - found->character).toByteArray();
        if (word.isEmpty() || m_offered.contains(word))
            continue;
        m_offered.insert(word);
        replaceOffer(target, word);
        ++m_count;
        m_changeCountAfter = target.history().changeCount();
        m_caretAfter = target.caret();
        return;
    }
    // With no match left, the current offer is replaced by nothing. The cycle resets, so the next
    // press starts over from the document's start.
    replaceOffer(target, {});
    feedback.showStatus(m_count == 0 ? QStringLiteral("No auto completion match found")
                                     : QStringLiteral("No more auto completion matches"));
    m_count = 0;
    m_searchFrom = {0, 0};
}

} // namespace tovan
