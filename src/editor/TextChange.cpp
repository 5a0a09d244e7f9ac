#include "TextChange.h"

#include "editor/LineStore.h"

#include <algorithm>

namespace tovan {

namespace {

bool clampToLine(const LineStore &lines, TextPosition &position)
{
    const LineRecord *line = lines.lineAt(position.line);
    if (!line)
        return false;
    position.character = std::clamp(position.character, 0, line->length());
    return true;
}

LineState stateAgainstPrevious(const LineStore &lines, int index)
{
    const LineRecord *line = lines.lineAt(index);
    const LineRecord *previous = lines.lineAt(index - 1);
    return {quint16(line->isExpanded()), qint16(previous ? line->depth() - previous->depth() : 0)};
}

} // namespace

LineStateList exactLineStates(const LineStore &lines, TextPosition start, TextPosition end)
{
    LineStateList states;
    for (int index = start.line; index <= end.line; ++index) {
        if (index == start.line) {
            const LineRecord *line = lines.lineAt(index);
            states.append({quint16(start.character > 0 || line->isExpanded()), 0});
        } else {
            states.append(stateAgainstPrevious(lines, index));
        }
    }
    return states;
}

TextChange TextChange::replacing(TextRange range, QByteArray text, LineStateList states)
{
    if (range.end < range.start)
        std::swap(range.start, range.end);
    TextChange change(Form::Range, range.start, range.end);
    change.m_inserted = std::move(text);
    change.m_insertedStates = std::move(states);
    return change;
}

TextChange TextChange::insertingLine(int index, QByteArray text, LineState state)
{
    TextChange change(Form::LineIn, {index, 0}, {index, 0});
    change.m_inserted = std::move(text);
    change.m_lineState = state;
    return change;
}

TextChange TextChange::removingLine(int index)
{
    return TextChange(Form::LineOut, {index, 0}, {index, 0});
}

bool TextChange::apply(LineStore &lines)
{
    switch (m_form) {
    case Form::Range:
        return applyRange(lines);
    case Form::LineIn:
        return insertLine(lines);
    case Form::LineOut:
        return removeLine(lines);
    }
    return false;
}

void TextChange::revert(LineStore &lines)
{
    switch (m_form) {
    case Form::Range: {
        LineStateList states = m_removedStates;
        lines.replaceRange(m_start, m_end, m_removed, &states);
        break;
    }
    case Form::LineIn:
        lines.deleteLines(m_start.line, m_start.line);
        break;
    case Form::LineOut:
        lines.insertLine(m_start.line, lines.createLine(m_removed, m_lineState));
        break;
    }
}

bool TextChange::applyRange(LineStore &lines)
{
    if (!clampToLine(lines, m_start) || !clampToLine(lines, m_removedEnd))
        return false;
    m_removedStates = exactLineStates(lines, m_start, m_removedEnd);
    LineStateList states = m_insertedStates;
    LineStore::Replaced replaced = lines.replaceRange(m_start, m_removedEnd, m_inserted, &states);
    m_removed = std::move(replaced.removed);
    m_end = replaced.end;
    return true;
}

bool TextChange::insertLine(LineStore &lines)
{
    if (m_start.line < 0 || m_start.line > lines.lineCount())
        return false;
    lines.insertLine(m_start.line, lines.createLine(m_inserted, m_lineState));
    m_end = {m_start.line, int(m_inserted.size())};
    return true;
}

bool TextChange::removeLine(LineStore &lines)
{
    const LineRecord *line = lines.lineAt(m_start.line);
    if (!line || lines.lineCount() < 2)
        return false;
    m_removed = line->text().toByteArray();
    m_lineState = stateAgainstPrevious(lines, m_start.line);
    lines.deleteLines(m_start.line, m_start.line);
    m_end = m_start;
    return true;
}

} // namespace tovan
