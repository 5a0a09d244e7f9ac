/*
 * Keeps the document's lines in a LineSequence tree, allocating records from a shared LinePool and
 * handing detached records out as OwnedLine values whose deleter holds that pool. Each line has an
 * outline depth, at most one deeper than the line before, and an expanded flag; its Hidden flag
 * follows from a walk in which a visible collapsed line hides the deeper lines after it. Inserting
 * and deleting lines go through insertNewLines and deleteLines, which call repairOutline to lift
 * broken depths and recompute visibility over the lines that can change. Positions are (line,
 * character) pairs, and multi-line text joins lines with CRLF, so each break counts two bytes. The
 * store also tracks the nested-line count, a width extent that only grows, how far colouring is
 * valid, and named markers.
 */
#include "LineStore.h"

#include "LineBreaks.h"

#include <algorithm>
#include <climits>

namespace tovan {

namespace {

// The outline walk's state: lines deeper than this are hidden by a collapsed line before them.
constexpr int kNothingHidden = INT_MAX;

// The depth is clamped to [0, previousDepth + 1], then raised to minDepth and capped at kMaxDepth.
// With previousDepth 2: delta 3 gives 3, delta -5 gives 0, and delta -1 with minDepth 2 gives 2.
int depthAfter(int previousDepth, int levelDelta, int minDepth)
{
    const int depth = std::clamp(previousDepth + levelDelta, 0, previousDepth + 1);
    return std::min(std::max(depth, minDepth), LineStore::kMaxDepth);
}

} // namespace

// The pool is shared with the deleter of every OwnedLine that own() makes.
LineStore::LineStore() : m_pool(std::make_shared<LinePool>()) {}

LineStore::~LineStore()
{
    // Frees only the records placed in the sequence; lines handed out as OwnedLine are not touched
    // here.
    clear();
}

OwnedLine LineStore::own(LineRecord *line) const
{
    return OwnedLine(line, LineRecordDeleter{m_pool});
}

LineRecord *LineStore::lineAt(int index) const
{
    // Callers pass indices such as index - 1 without checking and treat nullptr as no line.
    return m_lines.at(index);
}

LineRecord *LineStore::lineAtRow(int row) const
{
    return m_lines.atRow(row);
}

int LineStore::rowOf(const LineRecord &line) const
{
    // The nearest visible line before a hidden one is the collapsed ancestor that hides it.
    const int rows = m_lines.rowsBefore(&line);
    // With five visible lines before a hidden line, rowsBefore is 5 and the hidden line reports
    // row 4.
    return line.isVisible() ? rows : rows - 1;
}

int LineStore::rowOfIndexExact(int index) const
{
    const LineRecord *line = lineAt(index);
    // Out of range or hidden gives -1; only a visible line has a row of its own.
    return line && line->isVisible() ? m_lines.rowsBefore(line) : -1;
}

int LineStore::rowOfIndexNearest(int index) const
{
    if (index < 0)
        return -1;
    const LineRecord *line = lineAt(index);
    // An index past the end maps to the last row.
    return line ? rowOf(*line) : lastRow();
}

OwnedLine LineStore::createLine(QByteArrayView text, LineState state)
{
    // The level delta is only stored here; place turns it into a depth once the line before is
    // known.
    OwnedLine line = own(m_pool->create(text));
    line->setExpanded(state.expanded != 0);
    line->setPendingLevelDelta(state.levelDelta);
    return line;
}

LineRecord *LineStore::appendLine(OwnedLine line)
{
    return place(lineCount(), std::move(line));
}

LineRecord *LineStore::insertLine(int index, OwnedLine line)
{
    return place(std::clamp(index, 0, lineCount()), std::move(line));
}

LineRecord *LineStore::insertLineAtRow(int row, OwnedLine line)
{
    const LineRecord *before = lineAtRow(std::max(row, 0));
    // Inserts before the line shown at that row, with negative rows counting as 0, or appends when
    // the row is past the last.
    return place(before ? indexOf(*before) : lineCount(), std::move(line));
}

LineRecord *LineStore::place(int index, OwnedLine line)
{
    LineRecord *record = line.release();
    const LineRecord *previous = lineAt(index - 1);
    // Index 0 always gets depth 0; any other line takes its depth from the line before plus its
    // pending delta, so previous depth 1 with delta 1 gives 2.
    record->setDepth(previous ? depthAfter(previous->depth(), record->pendingLevelDelta(), 0) : 0);
    insertNewLines(index, {record});
    return record;
}

void LineStore::insertNewLines(int index, const std::vector<LineRecord *> &lines)
{
    // Colouring from the insertion point on must be redone, so its valid mark drops to index
    // before the lines arrive.
    lowerColouringValidUpTo(index);
    for (size_t i = 0; i < lines.size(); ++i) {
        LineRecord *line = lines[i];
        // Lines go in visible with the depths their caller set; repairOutline then lifts the lines
        // after them and sets Hidden from the walk.
        line->setFlag(LineRecord::Hidden, false);
        m_lines.insert(index + int(i), line);
        m_nestedLines += line->depth() > 0;
        noteLength(line->length());
    }
    repairOutline(index, index + int(lines.size()) - 1);
}

std::vector<OwnedLine> LineStore::deleteLines(int first, int last)
{
    // The range is clamped to existing lines; an empty or inverted range returns no lines and
    // changes nothing.
    first = std::max(first, 0);
    last = std::min(last, lineCount() - 1);
    std::vector<OwnedLine> owned;
    if (first > last)
        return owned;
    const LineRecord *before = lineAt(first - 1);
    // The line before the range anchors the first removed line's delta; with none it counts as
    // depth 0.
    int previousDepth = before ? before->depth() : 0;
    lowerColouringValidUpTo(first);
    std::vector<LineRecord *> removed;
    m_lines.remove(first, last - first + 1, removed);
    owned.reserve(removed.size());
    for (LineRecord *line : removed) {
        // Detached lines keep their place in the outline as level deltas, so that putting them back restores it.
        const int depth = line->depth();
        m_nestedLines -= depth > 0;
        // Depths 2, 3, 1 after a line at depth 1 are stored as deltas 1, 1, -2.
        line->setPendingLevelDelta(depth - previousDepth);
        previousDepth = depth;
        line->setFlag(LineRecord::Hidden, false);
        // A detached line must not stay reachable through a marker name, so its names leave both
        // marker maps.
        forgetMarkers(*line);
        owned.push_back(own(line));
    }
    // Nothing was inserted, so through is first - 1: the line now at first is lifted if it is too
    // deep for its new predecessor, and the walk starts there.
    repairOutline(first, first - 1);
    return owned;
}

void LineStore::clear()
{
    // Records are destroyed through the pool before the tree holding them is dropped.
    for (auto cursor = m_lines.cursorAt(0); !cursor.atEnd(); cursor.next())
        m_pool->destroy(cursor.line());
    m_lines.clear();
    m_markers.clear();
    m_markerNames.clear();
    m_nestedLines = 0;
    m_colouringValidUpTo = 0;
    // With no lines left, colouring and indent checkpoints are invalid from the start.
    m_indentCheckpoints.invalidateFrom(0);
}

void LineStore::assign(QByteArray text, LineStateList *states)
{
    clear();
    // The buffer moves into the pool so that the borrowed records created below outlive this call.
    const QByteArray &kept = m_pool->keep(std::move(text));
    int hiddenDeeperThan = kNothingHidden;
    int previousDepth = -1;
    int longest = 0;
    forEachLine(kept, [&](QByteArrayView piece) {
        // Without a list every line gets (1, 0); a list that runs short also yields (1, 0) and
        // records the overrun.
        const LineState state = states ? states->takeNext() : LineState{};
        LineRecord *line = m_pool->createBorrowed(piece);
        // The first line is depth 0 whatever its delta says; depthAfter keeps every later line at
        // most one below its predecessor, so no lifting is needed.
        const int depth = previousDepth < 0 ? 0 : depthAfter(previousDepth, state.levelDelta, 0);
        const bool hidden = depth > hiddenDeeperThan;
        line->setDepth(depth);
        line->setExpanded(state.expanded != 0);
        line->setFlag(LineRecord::Hidden, hidden);
        if (!hidden)
            hiddenDeeperThan = line->isExpanded() ? kNothingHidden : depth;
        m_lines.insert(m_lines.lineCount(), line);
        m_nestedLines += depth > 0;
        previousDepth = depth;
        longest = std::max(longest, int(piece.size()));
    });
    // The width extent is raised once, for the longest line.
    noteLength(longest);
}

// Outline repair after lines from..through were inserted, or lines before `from` were removed.
void LineStore::repairOutline(int from, int through)
{
    // liftDepths reports the last line it moved; visibility is walked at least that far because
    // lifted lines changed depth and so may change visibility.
    const int lifted = liftDepths(through + 1);
    refreshVisibility(from, std::max(through, lifted));
}

// A line may be at most one level deeper than the line before it. Where an edit broke that at `from`, the line
// moves up together with its following siblings and their descendants, which keeps their shape. Returns the last
// line that moved (from - 1 when none did).
int LineStore::liftDepths(int from)
{
    // After a line at depth 0, depths 3, 4, 3, 2 form one group of the first three, shifted by 2
    // to 1, 2, 1; the 2 then fits below the lifted 1 and lifting stops, returning the third line's
    // index.
    int index = std::max(from, 0);
    auto cursor = m_lines.cursorAt(index);
    int lastMoved = from - 1;
    while (!cursor.atEnd()) {
        const LineRecord *previous = lineAt(index - 1);
        // Once a group has moved, the line before index is its lifted last line, so the next group
        // is measured against lifted depths.
        const int allowed = previous ? previous->depth() + 1 : 0;
        const int groupDepth = cursor.line()->depth();
        // The first line that already fits ends all lifting, since the lines after it were
        // unchanged and kept the rule before the edit.
        if (groupDepth <= allowed)
            break;
        const int shift = groupDepth - allowed;
        const int groupStart = index;
        // The group is the line and every following line at its depth or deeper, its later
        // siblings and their descendants, all moved by one shift.
        for (; !cursor.atEnd() && cursor.line()->depth() >= groupDepth; cursor.next(), ++index) {
            LineRecord *line = cursor.line();
            m_nestedLines -= line->depth() > 0;
            line->setDepth(line->depth() - shift);
            m_nestedLines += line->depth() > 0;
        }
        // The tree's least depths are updated per group so that nextAtMost and previousAtMost stay
        // correct.
        m_lines.depthsChanged(groupStart, index - 1);
        lastMoved = index - 1;
    }
    return lastMoved;
}

// The walk state after line `index`, from its stored visibility.
int LineStore::hiderDepth(int index) const
{
    const LineRecord *line = lineAt(index);
    if (!line)
        return kNothingHidden;
    // A visible line sets the state itself: expanded hides nothing, collapsed hides what is deeper
    // than it.
    if (line->isVisible())
        return line->isExpanded() ? kNothingHidden : line->depth();
    // A hidden line shares its row with the visible line that hides it, and that line's depth is
    // the state, since nothing visible lies between them.
    return lineAtRow(rowOf(*line))->depth();
}

// Recomputes visibility from `from` on. Past `through`, a line that was and stays visible ends the walk: everything
// after it depends only on it.
void LineStore::refreshVisibility(int from, int through)
{
    // An index of -1 gives kNothingHidden, so a walk from the first line starts with nothing
    // hidden.
    int hiddenDeeperThan = hiderDepth(from - 1);
    int index = std::max(from, 0);
    for (auto cursor = m_lines.cursorAt(index); !cursor.atEnd(); cursor.next(), ++index) {
        LineRecord *line = cursor.line();
        const bool wasVisible = line->isVisible();
        const bool hidden = line->depth() > hiddenDeeperThan;
        if (!hidden)
            hiddenDeeperThan = line->isExpanded() ? kNothingHidden : line->depth();
        // Goes through the sequence so that its row counts follow the new flag.
        m_lines.setHidden(line, hidden);
        // wasVisible is needed too: a line that just became visible may have hidden or shown lines
        // after it under a different state.
        if (index > through && !hidden && wasVisible)
            break;
    }
}

void LineStore::clampPosition(TextPosition &position) const
{
    // With no lines the position becomes (0, 0).
    position.line = std::clamp(position.line, 0, std::max(lineCount() - 1, 0));
    const LineRecord *line = lineAt(position.line);
    position.character = std::clamp(position.character, 0, line ? line->length() : 0);
}

int LineStore::lengthOfRange(TextPosition start, TextPosition end) const
{
    clampPosition(start);
    clampPosition(end);
    if (end < start)
        std::swap(start, end);
    if (start.line == end.line)
        return end.character - start.character;
    int length = -start.character;
    auto cursor = m_lines.cursorAt(start.line);
    for (int index = start.line; index < end.line; ++index, cursor.next())
        length += cursor.line()->length() + 2;
    return length + end.character;
}

QByteArray LineStore::copyRange(TextPosition start, TextPosition end, LineStateList *states) const
{
    clampPosition(start);
    clampPosition(end);
    if (end < start)
        std::swap(start, end);
    QByteArray text;
    if (lineCount() == 0)
        return text;
    // Exact, since lengthOfRange counts the same bytes this loop appends.
    text.reserve(lengthOfRange(start, end));
    auto cursor = m_lines.cursorAt(start.line);
    int runningDepth = 0;
    int previousDepth = 0;
    for (int index = start.line; index <= end.line; ++index, cursor.next()) {
        const LineRecord *line = cursor.line();
        const int from = index == start.line ? start.character : 0;
        const int to = index == end.line ? end.character : line->length();
        if (index > start.line)
            text.append("\r\n");
        text.append(line->text().sliced(from, to - from));
        if (states) {
            // Depths relative to the first line, never below it; a line entered mid-way contributes (1, 0).
            const int running = index == start.line ? 0 : std::max(0, runningDepth + line->depth() - previousDepth);
            const bool expanded = from == 0 ? line->isExpanded() : true;
            states->append({quint16(expanded), qint16(running - runningDepth)});
            runningDepth = running;
        }
        previousDepth = line->depth();
    }
    return text;
}

LineStateList LineStore::lineStates(int first, int last) const
{
    LineStateList states;
    // Whole lines first through last, with last clamped to the final line; an empty range or store
    // yields an empty list.
    const LineRecord *lastLine = lineAt(std::min(last, lineCount() - 1));
    if (first <= last && lastLine)
        copyRange({std::max(first, 0), 0}, {indexOf(*lastLine), lastLine->length()}, &states);
    return states;
}

QByteArray LineStore::deleteRange(TextPosition start, TextPosition end, LineStateList *states)
{
    clampPosition(start);
    clampPosition(end);
    if (end < start)
        std::swap(start, end);
    // The removed text and its states are captured before anything changes; an empty range only
    // reports.
    QByteArray removed = copyRange(start, end, states);
    if (start == end)
        return removed;
    LineRecord *first = lineAt(start.line);
    if (start.line == end.line) {
        removeCharacters(*first, start.character, end.character);
        return removed;
    }
    // The end line's text after the cut is copied out because that line is deleted below; the
    // first line takes it in place of its own tail and keeps its record, depth and markers.
    const QByteArray tail = lineAt(end.line)->text().sliced(end.character).toByteArray();
    replaceText(*first, start.character, first->length(), tail);
    // Lines that followed the end line now follow the first line, and repairOutline lifts them
    // where they are too deep for it.
    deleteLines(start.line + 1, end.line);
    return removed;
}

TextPosition LineStore::insertText(TextPosition at, QByteArrayView text, LineStateList *states)
{
    // An empty store gets one empty line so there is a position to insert at.
    if (lineCount() == 0)
        appendLine(createLine());
    clampPosition(at);
    if (text.isEmpty())
        return at;
    std::vector<QByteArrayView> pieces;
    forEachLine(text, [&](QByteArrayView piece) { pieces.push_back(piece); });
    LineRecord &line = *lineAt(at.line);
    const QByteArrayView last = pieces.back();
    if (pieces.size() == 1) {
        insertCharacters(line, at.character, text);
        return {at.line, at.character + int(text.size())};
    }
    auto nextState = [states] { return states ? states->takeNext() : LineState{}; };
    // It is read even in the split case, where it goes unused, so the later states line up with
    // those copyRange wrote from the first line on.
    const LineState firstState = nextState();   // describes the line the text starts in
    std::vector<LineRecord *> created;
    auto create = [&](QByteArrayView piece, LineState state, int previousDepth, int minDepth) {
        LineRecord *record = m_pool->create(piece);
        record->setExpanded(state.expanded != 0);
        record->setDepth(depthAfter(previousDepth, state.levelDelta, minDepth));
        created.push_back(record);
        return record->depth();
    };

    // With pieces a, b, c, lines a and b go before the line, c is prefixed to it, and the result
    // is (at.line + 2, 1).
    if (at.character == 0 && hasChildren(line)) {
        // Splitting this line would hand its children to the new last line. Instead the whole lines of the text
        // go in front of it, no shallower than it, and the text after the last break joins its front.
        const int base = line.depth();
        // The first new line sits at the line's own depth with its delta dropped, and minDepth
        // base keeps every new line at or below that level.
        int depth = create(pieces.front(), {firstState.expanded, 0}, base, base);
        for (size_t i = 1; i + 1 < pieces.size(); ++i)
            depth = create(pieces[i], nextState(), depth, base);
        // The last piece joins the existing line, so its state is skipped.
        nextState();   // the state of the line itself, which keeps its own
        insertNewLines(at.line, created);
        insertCharacters(line, 0, last);
        return {at.line + int(created.size()), int(last.size())};
    }

    // The part after the cut is saved, the first piece replaces it, and the saved part goes onto
    // the last new line.
    const QByteArray tail = line.text().sliced(at.character).toByteArray();
    replaceText(line, at.character, line.length(), pieces.front());
    const int base = line.depth();
    int depth = base;
    for (size_t i = 1; i < pieces.size(); ++i) {
        LineState state = nextState();
        // After a final break the rest of the split line goes back to the line's own depth, so that the lines
        // after it keep their place in the outline.
        if (i + 1 == pieces.size() && last.isEmpty())
            state.levelDelta = qint16(base - depth);
        depth = create(pieces[i], state, depth, 0);
    }
    // New lines go after the split line, their depths chained from its depth through each state's
    // delta.
    insertNewLines(at.line + 1, created);
    LineRecord &lastLine = *created.back();
    // The end is where the inserted text stops, before the saved tail: pieces X and Y at 2 in
    // "abcd" leave "abX" and "Ycd" and return (at.line + 1, 1).
    const TextPosition end{at.line + int(created.size()), lastLine.length()};
    insertCharacters(lastLine, lastLine.length(), tail);
    return end;
}

LineStore::Replaced LineStore::replaceRange(TextPosition start, TextPosition end, QByteArrayView text,
                                            LineStateList *states)
{
    clampPosition(start);
    clampPosition(end);
    if (end < start)
        std::swap(start, end);
    Replaced result;
    // The removed text is taken without states; states describes only the inserted text.
    result.removed = deleteRange(start, end);
    result.end = insertText(start, text, states);
    return result;
}

TextPosition LineStore::indexPosition(TextPosition rowPosition) const
{
    // The row is clamped to the shown rows and mapped to its line's index, 0 with no lines; the
    // character is left for later clamping.
    const LineRecord *line = lineAtRow(std::clamp(rowPosition.line, 0, std::max(lastRow(), 0)));
    return {line ? indexOf(*line) : 0, rowPosition.character};
}

int LineStore::lengthOfRowRange(TextPosition start, TextPosition end) const
{
    return lengthOfRange(indexPosition(start), indexPosition(end));
}

QByteArray LineStore::copyRowRange(TextPosition start, TextPosition end, LineStateList *states) const
{
    return copyRange(indexPosition(start), indexPosition(end), states);
}

void LineStore::replaceText(LineRecord &line, int from, int to, QByteArrayView bytes)
{
    // Read before the edit: only a line that borrowed its bytes until now makes the pool note
    // owned text.
    const bool borrowed = line.borrowsText();
    line.replaceBytes(from, to, bytes);
    if (borrowed)
        m_pool->noteOwnText();
    line.setNeedsColouring(true);
    // A record with no leaf is not in the sequence and has no index; insertNewLines lowers the
    // mark when it is placed.
    if (line.m_leaf)
        lowerColouringValidUpTo(indexOf(line));
    noteLength(line.length());
}

void LineStore::insertCharacters(LineRecord &line, int at, QByteArrayView bytes)
{
    at = std::clamp(at, 0, line.length());
    replaceText(line, at, at, bytes);
}

void LineStore::insertCharacter(LineRecord &line, int at, char byte)
{
    insertCharacters(line, at, QByteArrayView(&byte, 1));
}

void LineStore::removeCharacters(LineRecord &line, int from, int to)
{
    // Both ends are clamped to the line; an empty or inverted range leaves it untouched.
    from = std::clamp(from, 0, line.length());
    to = std::clamp(to, from, line.length());
    if (from < to)
        replaceText(line, from, to, {});
}

void LineStore::noteLength(int length)
{
    // The extent only grows, and by a margin: with extent 100, a line of 101 sets it to 101 +
    // kWidthExtentMargin, so further typing up to that width does not notify again.
    if (length <= m_widthExtent)
        return;
    m_widthExtent = length + kWidthExtentMargin;
    if (m_widthExtentListener)
        m_widthExtentListener(m_widthExtent);
}

int LineStore::blockEnd(int index) const
{
    const LineRecord *line = lineAt(index);
    // The block is the line and its descendants: the first later line at or above its depth ends
    // it, or lineCount() when none does.
    return line ? m_lines.nextAtMost(index + 1, line->depth()) : index + 1;
}

int LineStore::parentIndex(int index) const
{
    const LineRecord *line = lineAt(index);
    // The parent is the nearest earlier line at least one level shallower; depth-0 lines have
    // none.
    return line && line->depth() > 0 ? m_lines.previousAtMost(index - 1, line->depth() - 1) : -1;
}

int LineStore::firstChildIndex(int index) const
{
    const LineRecord *line = lineAt(index);
    const LineRecord *next = lineAt(index + 1);
    return line && next && next->depth() > line->depth() ? index + 1 : -1;
}

int LineStore::previousSiblingIndex(int index) const
{
    const LineRecord *line = lineAt(index);
    if (!line)
        return -1;
    const int before = m_lines.previousAtMost(index - 1, line->depth());
    // The nearest earlier line not deeper than this one is a sibling at equal depth and otherwise
    // the parent, which gives -1.
    return before >= 0 && lineAt(before)->depth() == line->depth() ? before : -1;
}

int LineStore::nextSiblingIndex(int index) const
{
    const int after = blockEnd(index);
    const LineRecord *next = lineAt(after);
    // The line after the block is a sibling only at equal depth; a shallower one belongs to an
    // ancestor.
    return next && next->depth() == lineAt(index)->depth() ? after : -1;
}

void LineStore::setDepths(int first, int last, int shift)
{
    // Shifts depths without refreshing visibility; callers walk the changed lines afterwards.
    auto cursor = m_lines.cursorAt(first);
    for (int index = first; index <= last; ++index, cursor.next()) {
        LineRecord *line = cursor.line();
        m_nestedLines -= line->depth() > 0;
        line->setDepth(line->depth() + shift);
        m_nestedLines += line->depth() > 0;
    }
    m_lines.depthsChanged(first, last);
}

// Lines start + 1 .. end - 1 become children of `start`. Lines that already are its children keep their depth;
// the lines after them must be its following siblings and their descendants, all shown or all hidden alike, and
// move one level deeper.
bool LineStore::demote(int start, int end, bool fold)
{
    LineRecord *owner = lineAt(start);
    // Needs at least one line between start and end, and end at most lineCount().
    if (!owner || end - start < 2 || end > lineCount())
        return false;
    const bool hadChildren = hasChildren(*owner);
    // Lines before blockEnd(start) are already children and stay put.
    const int first = std::min(blockEnd(start), end);   // the first line to move
    if (first < end) {
        const bool visible = lineAt(first)->isVisible();
        auto cursor = m_lines.cursorAt(first);
        // Every line is checked before any depth changes, so a refusal leaves the store as it was.
        for (int index = first; index < end; ++index, cursor.next()) {
            const LineRecord *line = cursor.line();
            if (line->depth() < owner->depth() || line->isVisible() != visible || line->depth() >= kMaxDepth)
                return false;
        }
        setDepths(first, end - 1, 1);
    }
    // fold only sets the state of a line getting its first children; an owner with children keeps
    // its own.
    if (!hadChildren)
        owner->setExpanded(!fold);
    // The walk from start through end - 1 applies the owner's state to the moved lines.
    refreshVisibility(start, end - 1);
    return true;
}

int LineStore::promote(int index)
{
    LineRecord *line = lineAt(index);
    if (!line || !hasChildren(*line))
        return -1;
    if (line->isVisible() && !line->isExpanded())
        expand(*line);
    const int end = blockEnd(index);
    const int lastChild = m_lines.previousAtMost(end - 1, line->depth() + 1);
    setDepths(index + 1, end - 1, -1);
    refreshVisibility(index, end - 1);
    return lastChild;
}

bool LineStore::promoteAll()
{
    if (!anyChildren())
        return false;
    for (auto cursor = m_lines.cursorAt(0); !cursor.atEnd(); cursor.next()) {
        LineRecord *line = cursor.line();
        line->setDepth(0);
        line->setExpanded(true);
        // Through the sequence, so row counts follow every line becoming visible.
        m_lines.setHidden(line, false);
    }
    // One tree update covers all lines, and the nested count drops straight to zero.
    m_lines.depthsChanged(0, lineCount() - 1);
    m_nestedLines = 0;
    return true;
}

OutlineSnapshot LineStore::outline(int first, int last) const
{
    OutlineSnapshot snapshot;
    first = std::max(first, 0);
    last = std::min(last, lineCount() - 1);
    snapshot.first = first;
    // An empty or out-of-range span gives a snapshot with first set and no entries.
    if (first > last)
        return snapshot;
    snapshot.depths.reserve(size_t(last - first + 1));
    snapshot.expanded.reserve(size_t(last - first + 1));
    auto cursor = m_lines.cursorAt(first);
    for (int index = first; index <= last; ++index, cursor.next()) {
        snapshot.depths.push_back(quint16(cursor.line()->depth()));
        snapshot.expanded.push_back(cursor.line()->isExpanded());
    }
    return snapshot;
}

void LineStore::restoreOutline(const OutlineSnapshot &snapshot)
{
    // Only as many entries as there are lines from first on are applied.
    const int count = std::min(int(snapshot.depths.size()), lineCount() - snapshot.first);
    if (snapshot.first < 0 || count <= 0)
        return;
    const int last = snapshot.first + count - 1;
    const LineRecord *before = lineAt(snapshot.first - 1);
    // With no line before, previousDepth -1 forces the first restored line to depth 0.
    int previousDepth = before ? before->depth() : -1;
    auto cursor = m_lines.cursorAt(snapshot.first);
    for (int i = 0; i < count; ++i, cursor.next()) {
        LineRecord *line = cursor.line();
        // A snapshot is only put back onto the lines it was taken from; the clamp keeps the store sound anyway.
        const int depth = std::min(int(snapshot.depths[size_t(i)]), previousDepth + 1);
        m_nestedLines -= line->depth() > 0;
        line->setDepth(depth);
        line->setExpanded(snapshot.expanded[size_t(i)]);
        m_nestedLines += depth > 0;
        previousDepth = depth;
    }
    m_lines.depthsChanged(snapshot.first, last);
    // Lines after the restored span may now be too deep for its last line, so they are lifted and
    // the walk covers both.
    const int lifted = liftDepths(last + 1);
    refreshVisibility(snapshot.first, std::max(last, lifted));
}

bool LineStore::hasChildren(const LineRecord &line) const
{
    auto cursor = m_lines.cursorAt(&line);
    cursor.next();
    // A line has children exactly when the next line is deeper, because depths rise by at most one
    // per line.
    return !cursor.atEnd() && cursor.line()->depth() > line.depth();
}

bool LineStore::anyChildren() const
{
    // Every depth change in this file keeps m_nestedLines current, so this needs no walk.
    return m_nestedLines > 0;
}

bool LineStore::collapse(LineRecord &line)
{
    // Only a visible, expanded line with children changes; the walk from its index stops at the
    // first later line that was and stays visible.
    if (!line.isVisible() || !line.isExpanded() || !hasChildren(line))
        return false;
    line.setExpanded(false);
    const int index = indexOf(line);
    refreshVisibility(index, index);
    return true;
}

bool LineStore::expand(LineRecord &line)
{
    // Mirrors collapse for a visible collapsed line with children; the walk reveals its block.
    if (!line.isVisible() || line.isExpanded() || !hasChildren(line))
        return false;
    line.setExpanded(true);
    const int index = indexOf(line);
    refreshVisibility(index, index);
    return true;
}

void LineStore::setMarkerLine(const QString &name, LineRecord &line)
{
    // A name points at one line, so it is first taken off any earlier line.
    removeMarker(name);
    m_markers.insert(name, &line);
    m_markerNames.insert(&line, name);
    line.setFlag(LineRecord::HasMarkers, true);
}

void LineStore::removeMarker(const QString &name)
{
    LineRecord *line = m_markers.take(name);
    if (!line)
        return;
    m_markerNames.remove(line, name);
    // The flag stays set while other names still point at the line.
    line->setFlag(LineRecord::HasMarkers, m_markerNames.contains(line));
}

void LineStore::forgetMarkers(LineRecord &line)
{
    if (!line.hasMarkers())
        return;
    // Each name leaves the name map before the line's own entries go.
    for (const QString &name : m_markerNames.values(&line))
        m_markers.remove(name);
    m_markerNames.remove(&line);
    line.setFlag(LineRecord::HasMarkers, false);
}

QString LineStore::checkConsistency() const
{
    // The tree's links and counts are checked first, since the walk below reads through them.
    QString problem = m_lines.checkConsistency();
    if (!problem.isEmpty())
        return problem;
    // Replays the outline walk and reports the first line that breaks the depth rule, visibility,
    // the width extent or the marker flag.
    int previousDepth = -1;
    int hiddenDeeperThan = kNothingHidden;
    int nested = 0;
    int index = 0;
    for (auto cursor = m_lines.cursorAt(0); !cursor.atEnd(); cursor.next(), ++index) {
        const LineRecord *line = cursor.line();
        const QString where = QStringLiteral(" at line %1").arg(index);
        if (line->depth() > previousDepth + 1 || line->depth() > kMaxDepth)
            return QStringLiteral("outline depth jumps") + where;
        const bool hidden = line->depth() > hiddenDeeperThan;
        if (hidden == line->isVisible())
            return QStringLiteral("visibility does not follow the outline") + where;
        if (!hidden)
            hiddenDeeperThan = line->isExpanded() ? kNothingHidden : line->depth();
        if (line->length() > m_widthExtent)
            return QStringLiteral("line wider than the width extent") + where;
        if (line->hasMarkers() != m_markerNames.contains(line))
            return QStringLiteral("marker flag out of step") + where;
        nested += line->depth() > 0;
        previousDepth = line->depth();
    }
    if (nested != m_nestedLines)
        return QStringLiteral("count of nested lines out of step");
    // Every name must also be recorded against its line in the reverse map.
    for (auto it = m_markers.cbegin(); it != m_markers.cend(); ++it)
        if (!m_markerNames.contains(it.value(), it.key()))
            return QStringLiteral("marker index out of step for ") + it.key();
    return {};
}

} // namespace tovan
