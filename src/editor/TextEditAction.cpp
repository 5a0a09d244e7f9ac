/*
 * Carries out one text edit as a stored recipe: an operation, a range, text, line states and a
 * level. perform turns the recipe into TextChange steps against the current LineStore through plan
 * and its per-operation helpers, then applies them. If any step fails, the steps already applied
 * are rolled back. Undo reverts the stored steps last to first and redo reapplies them first to
 * last; both restore the selection recorded by perform. perform, undo, redo and extend each note
 * the text change in the target's history before moving the selection, and makeRepeat builds a
 * fresh action of the same kind at the place the kind's repeat rule names.
 */
#include "TextEditAction.h"

#include "editor/EditHistory.h"
#include "editor/IndentLevel.h"
#include "editor/LineStore.h"
#include "editor/SelectionReplacement.h"

#include <algorithm>

namespace tovan {

namespace {

// The lines a multi-line selection covers: a selection ending at the start of a line leaves that line out.
std::pair<int, int> coveredLines(TextRange range)
{
    const int last = range.end.character == 0 && range.end.line > range.start.line ? range.end.line - 1
                                                                                    : range.end.line;
    return {range.start.line, last};
}

} // namespace

// Only the recipe is stored; m_changes stays empty until perform, so end() reports the range's
// start until then.
TextEditAction::TextEditAction(EditKind kind, Operation operation, TextRange range, QByteArray text,
                               LineStateList states, int level)
    : KindAction(kind), m_operation(operation), m_range(range), m_text(std::move(text)), m_states(std::move(states)),
      m_level(level)
{
}

std::unique_ptr<TextEditAction> TextEditAction::replacing(EditKind kind, TextRange range, QByteArray text,
                                                          LineStateList states)
{
    return std::make_unique<TextEditAction>(kind, Operation::Replace, range, std::move(text), std::move(states));
}

std::unique_ptr<TextEditAction> TextEditAction::inserting(EditKind kind, TextPosition at, QByteArray text,
                                                          LineStateList states)
{
    // An insertion is a replacement of the empty range at `at`.
    return replacing(kind, {at, at}, std::move(text), std::move(states));
}

std::unique_ptr<TextEditAction> TextEditAction::newLine(TextPosition at)
{
    return std::make_unique<TextEditAction>(EditKind::InsertNewLine, Operation::NewLine, TextRange{at, at});
}

std::unique_ptr<TextEditAction> TextEditAction::joiningLines(EditKind kind, int line)
{
    // Only the line index is used; the range's characters are always 0.
    return std::make_unique<TextEditAction>(kind, Operation::JoinLines, TextRange{{line, 0}, {line, 0}});
}

std::unique_ptr<TextEditAction> TextEditAction::shiftingLines(EditKind kind, TextRange range)
{
    // Every kind other than TabLinesLeft shifts right.
    const Operation operation = kind == EditKind::TabLinesLeft ? Operation::ShiftLeft : Operation::ShiftRight;
    return std::make_unique<TextEditAction>(kind, operation, range);
}

std::unique_ptr<TextEditAction> TextEditAction::indentingLine(EditKind kind, int line, int level)
{
    // A negative level is raised to 0 before it becomes a count of tabs in planIndent.
    return std::make_unique<TextEditAction>(kind, Operation::IndentLine, TextRange{{line, 0}, {line, 0}},
                                            QByteArray(), LineStateList(), std::max(level, 0));
}

TextPosition TextEditAction::end() const
{
    // The end of the last applied change, which after typing is where the next character goes.
    return m_changes.empty() ? m_range.start : m_changes.back().end();
}

TextEditAction::Plan TextEditAction::plan(const EditTarget &target) const
{
    switch (m_operation) {
    case Operation::Replace:
        // An empty range with no text would change nothing, so the plan stays empty and perform
        // returns false.
        if (m_range.start == m_range.end && m_text.isEmpty())
            return {};
        return {{TextChange::replacing(m_range, m_text, m_states)}};
    case Operation::NewLine:
        return planNewLine(target.lines());
    case Operation::JoinLines:
        return planJoinLines(target.lines());
    case Operation::ShiftRight:
    case Operation::ShiftLeft:
        return planShift(target);
    case Operation::IndentLine:
        return planIndent(target);
    }
    // Reached only for a value outside the listed operations.
    return {};
}

// Three forms keep the outline intact: at the start of a line an empty line goes in front of it (the line keeps its
// children and markers); on a collapsed parent the rest of the line becomes a sibling after the hidden children;
// elsewhere the rest becomes the next line, the first child of an expanded parent.
TextEditAction::Plan TextEditAction::planNewLine(const LineStore &lines) const
{
    const int index = m_range.start.line;
    const LineRecord *line = lines.lineAt(index);
    // A position past the last line plans nothing.
    if (!line)
        return {};
    // The column is clamped into the line, so a caret beyond the end splits at the end.
    const int column = std::clamp(m_range.start.character, 0, line->length());
    Plan result;
    result.explicitSelection = true;
    if (column == 0) {
        const LineRecord *previous = lines.lineAt(index - 1);
        // The empty line's levelDelta is this line's depth minus the previous line's: depth 3
        // after depth 1 gives 2. With no previous line the delta is 0, and the caret moves with
        // the original line to index + 1.
        const LineState state{1, qint16(previous ? line->depth() - previous->depth() : 0)};
        result.changes.push_back(TextChange::insertingLine(index, {}, state));
        result.anchor = result.caret = {index + 1, 0};
        return result;
    }
    // The text after the split is cut from this line and carried into the new line; nothing is cut
    // when the split is at the line's end.
    const QByteArray tail = line->text().sliced(column).toByteArray();
    if (!tail.isEmpty())
        result.changes.push_back(TextChange::replacing({{index, column}, {index, line->length()}}, {}));
    int newIndex = index + 1;
    LineState state{1, 0};
    if (lines.hasChildren(*line)) {
        if (line->isExpanded()) {
            // On an expanded parent the new line goes right after it with levelDelta 1.
            state.levelDelta = 1;
        } else {
            // On a collapsed parent the new line goes at blockEnd, past the hidden block. The
            // delta runs from the block's last line back to the parent's depth: parent depth 0 and
            // last line depth 2 give -2.
            newIndex = lines.blockEnd(index);
            state.levelDelta = qint16(line->depth() - lines.lineAt(newIndex - 1)->depth());
        }
    }
    result.changes.push_back(TextChange::insertingLine(newIndex, tail, state));
    result.anchor = result.caret = {newIndex, 0};
    return result;
}

TextEditAction::Plan TextEditAction::planJoinLines(const LineStore &lines) const
{
    const int index = m_range.start.line;
    const LineRecord *line = lines.lineAt(index);
    const LineRecord *next = lines.lineAt(index + 1);
    // The last line has nothing to join with.
    if (!line || !next)
        return {};
    const TextPosition joint{index, line->length()};
    Plan result;
    // The joint is taken from this line's length before either change. The next line is removed
    // and its text then appended at the joint, so undo, reverting last to first, cuts the appended
    // text before restoring the line.
    result.changes.push_back(TextChange::removingLine(index + 1));
    result.changes.push_back(TextChange::replacing({joint, joint}, next->text().toByteArray()));
    result.explicitSelection = true;
    result.anchor = result.caret = joint;
    return result;
}

TextEditAction::Plan TextEditAction::planShift(const EditTarget &target) const
{
    const LineStore &lines = target.lines();
    const auto [first, last] = coveredLines(m_range);
    // A tab width below 1 is raised to 1, so the step of spaces is never empty.
    const int tabWidth = std::max(target.settings().tabWidth, 1);
    const QByteArray step = target.settings().tabLinesWithTabCharacters ? QByteArray("\t") : QByteArray(tabWidth, ' ');
    Plan result;
    int lastLineGrowth = 0;
    for (int index = first; index <= last; ++index) {
        const LineRecord *line = lines.lineAt(index);
        // Lines past the end of the store stop the loop.
        if (!line)
            break;
        int removed = 0;
        if (m_operation == Operation::ShiftLeft) {
            const QByteArrayView text = line->text();
            // A left shift removes one leading tab, or else up to tabWidth leading spaces: with
            // width 4, six leading spaces lose four. A line starting with neither is skipped.
            if (!text.isEmpty() && text[0] == '\t')
                removed = 1;
            else
                while (removed < tabWidth && removed < text.size() && text[removed] == ' ')
                    ++removed;
            if (removed == 0)
                continue;
        }
        const QByteArray inserted = m_operation == Operation::ShiftRight ? step : QByteArray();
        // A right shift inserts the step at column 0; a left shift replaces the leading run with
        // nothing.
        result.changes.push_back(TextChange::replacing({{index, 0}, {index, removed}}, inserted));
        if (index == last)
            lastLineGrowth = int(inserted.size()) - removed;
    }
    result.explicitSelection = true;
    result.anchor = {first, 0};
    // A range end left out by coveredLines keeps the caret at the start of that line. Otherwise
    // the caret goes to the end of the last covered line. That line's length is read before any
    // change applies, so lastLineGrowth corrects it: a 10-byte line shifted right by four spaces
    // puts the caret at 14.
    if (last < m_range.end.line) {
        result.caret = {m_range.end.line, 0};
    } else {
        const LineRecord *line = lines.lineAt(last);
        result.caret = {last, line ? line->length() + lastLineGrowth : 0};
    }
    return result;
}

TextEditAction::Plan TextEditAction::planIndent(const EditTarget &target) const
{
    const int index = m_range.start.line;
    const LineRecord *line = target.lines().lineAt(index);
    if (!line)
        return {};
    const int tabWidth = std::max(target.settings().tabWidth, 1);
    const LeadingSpace space = leadingSpace(line->text(), tabWidth);
    // Nothing is planned when leadingSpace already reports this level and exact. Otherwise the
    // whole leading run, space.bytes long, is replaced by m_level tabs.
    if (space.level(tabWidth) == m_level && space.isExact(tabWidth))
        return {};
    Plan result;
    result.changes.push_back(TextChange::replacing({{index, 0}, {index, space.bytes}}, QByteArray(m_level, '\t')));
    // The caret moves with the text of its line.
    auto moved = [&](TextPosition position) {
        if (position.line == index)
            position.character = std::max(m_level, position.character - space.bytes + m_level);
        return position;
    };
    result.explicitSelection = true;
    result.anchor = moved(target.anchor());
    result.caret = moved(target.caret());
    return result;
}

bool TextEditAction::perform(EditTarget &target)
{
    // The selection is saved before any change, so undo can restore it.
    m_anchorBefore = target.anchor();
    m_caretBefore = target.caret();
    Plan planned = plan(target);
    if (planned.changes.empty())
        return false;
    LineStore &lines = target.lines();
    // Changes apply in plan order, each seeing the text left by those before it. On a failure the
    // ones already applied are reverted in reverse, and the action returns false with m_changes
    // left as it was.
    for (size_t i = 0; i < planned.changes.size(); ++i) {
        if (!planned.changes[i].apply(lines)) {
            while (i-- > 0)
                planned.changes[i].revert(lines);
            return false;
        }
    }
    m_changes = std::move(planned.changes);
    if (planned.explicitSelection) {
        m_anchorAfter = planned.anchor;
        m_caretAfter = planned.caret;
    } else {
        // Without an explicit selection, anchor and caret both go to the end of the last change.
        m_anchorAfter = m_caretAfter = end();
    }
    target.history().noteTextChange();
    target.setSelection(m_anchorAfter, m_caretAfter);
    return true;
}

void TextEditAction::undo(EditTarget &target)
{
    LineStore &lines = target.lines();
    // Reverse order, so each change is reverted on the text it produced.
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change)
        change->revert(lines);
    target.history().noteTextChange();
    target.setSelection(m_anchorBefore, m_caretBefore);
}

void TextEditAction::redo(EditTarget &target)
{
    LineStore &lines = target.lines();
    // Reapplies in the original order and restores the selection recorded by perform or the last
    // extend.
    for (TextChange &change : m_changes)
        change.apply(lines);
    target.history().noteTextChange();
    target.setSelection(m_anchorAfter, m_caretAfter);
}

bool TextEditAction::extend(EditTarget &target, QByteArrayView text)
{
    const TextPosition at = end();
    TextChange change = TextChange::replacing({at, at}, text.toByteArray());
    // The new text goes at end(), right after what the action last inserted. Empty text or a
    // failed apply leaves the action unchanged and returns false.
    if (text.isEmpty() || !change.apply(target.lines()))
        return false;
    m_changes.push_back(std::move(change));
    // m_text grows too, so a repeat of this action inserts the whole typed run.
    m_text += text;
    m_anchorAfter = m_caretAfter = end();
    target.history().noteTextChange();
    target.setCaret(m_caretAfter);
    return true;
}

std::unique_ptr<EditAction> TextEditAction::makeRepeat(const EditTarget &target) const
{
    if (!canRepeat(target))
        return nullptr;
    switch (editKindInfo(kind()).repeatPlace) {
    case RepeatPlace::Caret: {
        const TextRange selection = target.selection();
        auto insertion = inserting(kind(), selection.start, m_text, m_states);
        // Insertion goes at the selection's start; with a selection, SelectionReplacement wraps
        // it.
        if (!target.hasSelection())
            return insertion;
        return std::make_unique<SelectionReplacement>(selection, std::move(insertion));
    }
    case RepeatPlace::Selection:
        return replacing(kind(), target.selection(), m_text, m_states);
    case RepeatPlace::RecordedLines:
        // Reuses the recorded range, not the current selection.
        return shiftingLines(kind(), m_range);
    case RepeatPlace::CaretLine:
        // The caret's line is indented to the recorded level.
        return indentingLine(kind(), target.caret().line, m_level);
    case RepeatPlace::Nowhere:
        break;
    }
    return nullptr;
}

} // namespace tovan
