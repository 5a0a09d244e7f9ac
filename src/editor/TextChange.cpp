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

LineShape shapeOf(const LineRecord &line)
{
    return {line.depth(), line.isExpanded()};
}

std::vector<LineShape> shapesBetween(const LineStore &lines, int from, int through)
{
    std::vector<LineShape> shapes;
    for (int index = from; index <= through; ++index)
        shapes.push_back(shapeOf(*lines.lineAt(index)));
    return shapes;
}

// The shapes of the lines from `from` on that lie deeper than `limit`.
std::vector<LineShape> shapesDeeperThan(const LineStore &lines, int from, int limit)
{
    std::vector<LineShape> shapes;
    for (const LineRecord *line = lines.lineAt(from); line && line->depth() > limit;
         line = lines.lineAt(from + int(shapes.size())))
        shapes.push_back(shapeOf(*line));
    return shapes;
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
        restoreShapes(lines);
        break;
    }
    case Form::LineIn:
        lines.deleteLines(m_start.line, m_start.line);
        break;
    case Form::LineOut:
        lines.insertLine(m_start.line, lines.createLine(m_removed, m_lineState));
        restoreShapes(lines);
        break;
    }
}

// The lowest depth a line of the new text can take (the store may only place lines deeper than this).
int TextChange::lowestDepthOfInsertion(const LineStore &lines) const
{
    int depth = lines.lineAt(m_start.line)->depth();
    int lowest = depth;
    for (int i = 1; i < m_insertedStates.size(); ++i) {
        depth = std::clamp(depth + m_insertedStates.at(i).levelDelta, 0, depth + 1);
        lowest = std::min(lowest, depth);
    }
    return lowest;
}

void TextChange::noteLiftedFollowers(const LineStore &lines, const std::vector<LineShape> &shapesBefore, int from)
{
    for (size_t i = 0; i < shapesBefore.size(); ++i) {
        const LineRecord *line = lines.lineAt(from + int(i));
        if (line && shapeOf(*line) != shapesBefore[i]) {
            m_shapes.insert(m_shapes.end(), shapesBefore.begin(), shapesBefore.end());
            return;
        }
    }
}

// The store offers no way to deepen a line in place, so lines from the first wrong one on are made again in their
// old shape, together with the lines after them that the rebuilding could otherwise lift.
void TextChange::restoreShapes(LineStore &lines) const
{
    size_t first = 0;
    for (const LineRecord *line = lines.lineAt(m_shapesFrom);
         first < m_shapes.size() && line && shapeOf(*line) == m_shapes[first];
         line = lines.lineAt(m_shapesFrom + int(first)))
        ++first;
    if (first == m_shapes.size())
        return;
    const int from = m_shapesFrom + int(first);
    const LineRecord *previous = lines.lineAt(from - 1);
    const int previousDepth = previous ? previous->depth() : 0;
    std::vector<LineShape> shapes(m_shapes.begin() + qsizetype(first), m_shapes.end());
    int lowest = previousDepth;
    for (const LineShape &shape : shapes)
        lowest = std::min(lowest, shape.depth);
    // Taking the lines out must not leave the next line too deep for the line before them (or, at the top, deeper
    // than the first line may be), and no rebuilt line may be too shallow for it.
    const int limit = previous ? lowest + 1 : 0;
    const std::vector<LineShape> after = shapesDeeperThan(lines, from + int(shapes.size()), limit);
    shapes.insert(shapes.end(), after.begin(), after.end());
    const std::vector<OwnedLine> removed = lines.deleteLines(from, from + int(shapes.size()) - 1);
    int depthBefore = previousDepth;
    for (size_t i = 0; i < removed.size(); ++i) {
        const LineState state{quint16(shapes[i].expanded), qint16(shapes[i].depth - depthBefore)};
        lines.insertLine(from + int(i), lines.createLine(removed[i]->text(), state));
        depthBefore = shapes[i].depth;
    }
}

bool TextChange::applyRange(LineStore &lines)
{
    if (!clampToLine(lines, m_start) || !clampToLine(lines, m_removedEnd))
        return false;
    m_removedStates = exactLineStates(lines, m_start, m_removedEnd);
    // Reverting may not give the lines their old shape by itself (the store keeps a split line's rest at the line's
    // own depth, and text inserted at the start of a parent line goes in front of it, so that the line's record
    // ends up last), so the shapes of the lines the range touches are kept for revert.
    m_shapesFrom = m_start.line;
    m_shapes = shapesBetween(lines, m_start.line, m_removedEnd.line);
    const std::vector<LineShape> followers =
        shapesDeeperThan(lines, m_removedEnd.line + 1, lowestDepthOfInsertion(lines) + 1);
    const int linesBefore = lines.lineCount();
    LineStateList states = m_insertedStates;
    LineStore::Replaced replaced = lines.replaceRange(m_start, m_removedEnd, m_inserted, &states);
    m_removed = std::move(replaced.removed);
    m_end = replaced.end;
    noteLiftedFollowers(lines, followers, m_removedEnd.line + 1 + lines.lineCount() - linesBefore);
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
    const LineRecord *previous = lines.lineAt(m_start.line - 1);
    const std::vector<LineShape> followers =
        shapesDeeperThan(lines, m_start.line + 1, (previous ? previous->depth() : 0) + 1);
    lines.deleteLines(m_start.line, m_start.line);
    m_shapesFrom = m_start.line + 1;
    m_shapes.clear();
    noteLiftedFollowers(lines, followers, m_start.line);
    m_end = m_start;
    return true;
}

} // namespace tovan
