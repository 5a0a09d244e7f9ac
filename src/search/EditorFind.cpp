#include "search/EditorFind.h"

#include "editor/EditAction.h"
#include "editor/EditHistory.h"
#include "editor/EditorFeedback.h"
#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "editor/TextEditAction.h"
#include "search/FindParameters.h"
#include "search/ReplaceAllAction.h"

#include <vector>

namespace tovan {

namespace {

// The position one column on, so that a search does not find the same empty match again.
TextPosition stepPast(TextPosition position)
{
    return {position.line, position.character + 1};
}

bool sameRange(const TextRange &a, const TextRange &b)
{
    return a.start == b.start && a.end == b.end;
}

// Builds the new text of one line from its matches, left to right.
class LineReplacer
{
public:
    LineReplacer(const TextMatcher &matcher, QByteArrayView text, QByteArrayView replacement)
        : m_matcher(matcher), m_text(text), m_replacement(replacement)
    {
    }

    // Replaces the matches that start at or after `from` and lie wholly before `limit` (an empty match at the limit
    // is left to the pass that starts there); false when the line was too complex for the pattern.
    bool replaceMatches(qsizetype from, qsizetype limit)
    {
        RegexMatch match;
        for (qsizetype column = from; column <= m_text.size(); column = match.nextSearchColumn()) {
            const RegexStatus status = m_matcher.search(m_text, column, match);
            if (status == RegexStatus::TooComplex)
                return false;
            if (status == RegexStatus::NotFound || match.end() > limit || match.start() >= limit)
                return true;
            if (m_spanStart < 0)
                m_spanStart = m_copiedUpTo = match.start();
            m_newText += m_text.sliced(m_copiedUpTo, match.start() - m_copiedUpTo);
            m_newText += m_matcher.replacementFor(m_replacement, match, m_text);
            m_copiedUpTo = match.end();
            ++m_count;
        }
        return true;
    }

    int count() const { return m_count; }
    ReplaceAllAction::LineSpan span(int line) &&
    {
        return {line, int(m_spanStart), int(m_copiedUpTo), std::move(m_newText)};
    }

private:
    const TextMatcher &m_matcher;
    QByteArrayView m_text;
    QByteArrayView m_replacement;
    QByteArray m_newText;
    qsizetype m_spanStart = -1;
    qsizetype m_copiedUpTo = 0;
    int m_count = 0;
};

} // namespace

void revealLine(LineStore &lines, int index)
{
    const LineRecord *line = lines.lineAt(index);
    if (!line || lines.rowOfIndexExact(index) >= 0)
        return;
    std::vector<LineRecord *> collapsedAncestors;
    int depth = line->depth();
    for (int i = index - 1; i >= 0 && depth > 0; --i) {
        LineRecord *candidate = lines.lineAt(i);
        if (candidate->depth() >= depth)
            continue;
        depth = candidate->depth();
        if (!candidate->isExpanded())
            collapsedAncestors.push_back(candidate);
    }
    for (auto ancestor = collapsedAncestors.rbegin(); ancestor != collapsedAncestors.rend(); ++ancestor)
        lines.expand(**ancestor);
}

void EditorFind::report(const QString &status)
{
    m_feedback.beep();
    m_feedback.showStatus(status);
}

const TextMatcher *EditorFind::matcherFor(const FindParameters &parameters)
{
    if (parameters.findWhat().isEmpty())
        return nullptr;
    const TextMatcherCompilation &compiled = parameters.matcher();
    if (!compiled.matcher)
        report(compiled.error);
    return compiled.matcher ? &*compiled.matcher : nullptr;
}

bool EditorFind::refusesEdit()
{
    if (!m_editor.history().document().isReadOnly())
        return false;
    m_feedback.readOnlyEditRefused();
    return true;
}

void EditorFind::reportNoMatch(bool tooComplex)
{
    report(tooComplex ? RegexProgram::tooComplexMessage() : noMatchText());
}

void EditorFind::select(const DocumentMatch &match)
{
    revealLine(m_editor.lines(), match.line);
    const TextRange range = match.range();
    m_editor.setSelection(range.start, range.end);
}

std::optional<DocumentMatch> EditorFind::wrappingSearch(const DocumentSearch &search, Direction direction,
                                                       TextPosition from)
{
    const bool forward = direction == Direction::Forward;
    const TextRange selection = m_editor.selection();
    DocumentSearchResult result = forward ? search.forward(from) : search.backward(from);
    bool tooComplex = result.tooComplex;
    if (!result.match) {
        report(forward ? passedEndText() : passedStartText());
        result = forward ? search.forward({0, 0}) : search.backwardFromEnd();
        tooComplex |= result.tooComplex;
        // Coming round to the selection itself is no new match.
        if (result.match && sameRange(result.match->range(), selection))
            result.match.reset();
    }
    if (!result.match)
        reportNoMatch(tooComplex);
    return result.match;
}

bool EditorFind::findNext(const FindParameters &parameters)
{
    const TextMatcher *matcher = matcherFor(parameters);
    if (!matcher)
        return false;
    const DocumentSearch search(m_editor.lines(), *matcher);
    const TextRange selection = m_editor.selection();
    // An empty match at an empty selection is the one found last time: start one column on.
    TextPosition from = selection.end;
    if (selection.start == selection.end) {
        RegexMatch here;
        const QByteArrayView line = m_editor.lines().lineAt(from.line)->text();
        if (matcher->search(line, from.character, here) == RegexStatus::Found && here.start() == from.character
            && here.length() == 0)
            from = stepPast(from);
    }
    const std::optional<DocumentMatch> match = wrappingSearch(search, Direction::Forward, from);
    if (match)
        select(*match);
    return bool(match);
}

bool EditorFind::findPrevious(const FindParameters &parameters)
{
    const TextMatcher *matcher = matcherFor(parameters);
    if (!matcher)
        return false;
    const DocumentSearch search(m_editor.lines(), *matcher);
    const std::optional<DocumentMatch> match = wrappingSearch(search, Direction::Backward, m_editor.selection().start);
    if (match)
        select(*match);
    return bool(match);
}

bool EditorFind::replaceNext(const FindParameters &parameters)
{
    const TextMatcher *matcher = matcherFor(parameters);
    if (!matcher || refusesEdit())
        return false;
    const DocumentSearch search(m_editor.lines(), *matcher);
    const TextRange selection = m_editor.selection();
    // The caret left after the last replacement may sit on an empty match (a line end): that one was just dealt
    // with, so the search starts one column on.
    const bool afterOwnReplacement = m_lastReplacement && m_lastReplacement->caret == selection.start
                                     && selection.start == selection.end
                                     && m_lastReplacement->changeCount == m_editor.history().changeCount();
    const std::optional<DocumentMatch> match =
        wrappingSearch(search, Direction::Forward, afterOwnReplacement ? stepPast(selection.start) : selection.start);
    m_lastReplacement.reset();
    if (!match)
        return false;
    if (!sameRange(match->range(), selection)) {
        select(*match);
        return true;
    }
    const QByteArrayView line = m_editor.lines().lineAt(match->line)->text();
    const QByteArray replacement = matcher->replacementFor(parameters.replaceWith().toUtf8(), match->columns, line);
    auto action = TextEditAction::replacing(EditKind::Replace, selection, replacement);
    const TextEditAction *performed = action.get();
    if (!m_editor.history().perform(m_editor, std::move(action)))
        return false;
    // The text put in is never searched again; after an empty match the search moves one column on, so that
    // replacing at a line end cannot keep finding the same end.
    DocumentSearchResult next;
    if (parameters.searchDown()) {
        const TextPosition insertedEnd = performed->end();
        next = search.forward(match->columns.length() > 0 ? insertedEnd : stepPast(insertedEnd));
    } else {
        next = search.backward(selection.start);
    }
    if (next.match)
        select(*next.match);
    else
        m_lastReplacement = LastReplacement{m_editor.caret(), m_editor.history().changeCount()};
    return true;
}

int EditorFind::replaceAll(const FindParameters &parameters)
{
    const TextMatcher *matcher = matcherFor(parameters);
    if (!matcher || refusesEdit())
        return 0;
    const LineStore &lines = m_editor.lines();
    const TextPosition start = m_editor.selection().start;
    const QByteArray replacement = parameters.replaceWith().toUtf8();
    std::vector<ReplaceAllAction::LineSpan> spans;
    int count = 0;
    bool tooComplex = false;
    for (int index = 0; index < lines.lineCount(); ++index) {
        LineReplacer replacer(*matcher, lines.lineAt(index)->text(), replacement);
        const qsizetype noLimit = lines.lineAt(index)->length() + 1;
        bool searched = true;
        if (index == start.line) {
            // The part before the start is reached after wrapping; it ends where the first pass began.
            searched = replacer.replaceMatches(0, start.character);
            searched = searched && replacer.replaceMatches(start.character, noLimit);
        } else {
            searched = replacer.replaceMatches(0, noLimit);
        }
        tooComplex |= !searched;
        if (replacer.count() == 0)
            continue;
        count += replacer.count();
        spans.push_back(std::move(replacer).span(index));
    }
    if (!spans.empty())
        m_editor.history().perform(m_editor, std::make_unique<ReplaceAllAction>(std::move(spans)));
    report(tooComplex ? RegexProgram::tooComplexMessage() : replaceAllCompletedText());
    return count;
}

} // namespace tovan
