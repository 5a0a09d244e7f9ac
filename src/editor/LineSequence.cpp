/*
 * Keeps a document's lines in order in a B-tree whose leaves hold LineRecord pointers and are
 * chained from m_first to m_last. Every node caches its number of lines, of visible lines (rows)
 * and the least depth among its lines. A line is therefore found by index or by row in one
 * descent, and a search for a line at or above a depth skips whole subtrees. Each record points
 * back at its leaf, so indexOf and rowsBefore climb parent links instead of searching. insert and
 * remove keep the caches along the touched path; after changing a placed line's depth,
 * depthsChanged must be called, and visibility must change through setHidden. checkConsistency
 * verifies every one of these invariants.
 */
#include "LineSequence.h"

#include "LineRecord.h"

#include <algorithm>
#include <cstring>

namespace tovan {

namespace {

// Depths are quint16, so any real depth replaces this value in a minimum, and an empty node never
// stops a depth search.
constexpr int kNoDepth = 0x7fffffff;   // the least depth of a node without lines

void destroyNode(LineNode *node)
{
    // A null root is the empty sequence.
    if (!node)
        return;
    if (node->isLeaf) {
        delete static_cast<LineLeaf *>(node);
        return;
    }
    auto *inner = static_cast<LineInner *>(node);
    for (int i = 0; i < inner->count; ++i)
        destroyNode(inner->children[i]);
    delete inner;
}

} // namespace

LineSequence::~LineSequence()
{
    clear();
}

void LineSequence::clear()
{
    destroyNode(m_root);
    m_root = nullptr;
    m_first = nullptr;
    m_last = nullptr;
}

int LineSequence::slotOf(const LineLeaf *leaf, const LineRecord *line)
{
    // Gives leaf->count when the line is not in the leaf.
    return int(std::find(leaf->items, leaf->items + leaf->count, line) - leaf->items);
}

int LineSequence::childSlot(const LineInner *parent, const LineNode *child)
{
    return int(std::find(parent->children, parent->children + parent->count, child) - parent->children);
}

// index goes in as a sequence position and comes out as the slot within the returned leaf; the
// last child takes any remainder.
LineLeaf *LineSequence::leafFor(int &index) const
{
    LineNode *node = m_root;
    while (!node->isLeaf) {
        auto *inner = static_cast<LineInner *>(node);
        int i = 0;
        // A position between two children goes to the end of the left one.
        while (i < inner->count - 1 && index > inner->children[i]->lines) {
            index -= inner->children[i]->lines;
            ++i;
        }
        node = inner->children[i];
    }
    return static_cast<LineLeaf *>(node);
}

LineRecord *LineSequence::at(int index) const
{
    if (index < 0 || index >= lineCount())
        return nullptr;
    LineNode *node = m_root;
    while (!node->isLeaf) {
        auto *inner = static_cast<LineInner *>(node);
        int i = 0;
        // Strict descent, unlike leafFor: with children of 3 and 4, index 3 is slot 0 of the
        // second child.
        while (index >= inner->children[i]->lines) {
            index -= inner->children[i]->lines;
            ++i;
        }
        node = inner->children[i];
    }
    return static_cast<LineLeaf *>(node)->items[index];
}

LineRecord *LineSequence::atRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    LineNode *node = m_root;
    while (!node->isLeaf) {
        auto *inner = static_cast<LineInner *>(node);
        int i = 0;
        while (row >= inner->children[i]->rows) {
            row -= inner->children[i]->rows;
            ++i;
        }
        node = inner->children[i];
    }
    auto *leaf = static_cast<LineLeaf *>(node);
    // The descent by rows guarantees the chosen leaf holds at least row + 1 visible lines, so the
    // scan ends inside it.
    for (int i = 0;; ++i)
        if (leaf->items[i]->isVisible() && row-- == 0)
            return leaf->items[i];
}

int LineSequence::indexOf(const LineRecord *line) const
{
    // The line must belong to this sequence; at each level the lines of every left sibling are
    // added to its slot.
    const LineLeaf *leaf = line->m_leaf;
    int index = slotOf(leaf, line);
    for (const LineNode *node = leaf; node->parent; node = node->parent) {
        const LineInner *parent = node->parent;
        for (int i = 0; parent->children[i] != node; ++i)
            index += parent->children[i]->lines;
    }
    return index;
}

int LineSequence::rowsBefore(const LineRecord *line) const
{
    const LineLeaf *leaf = line->m_leaf;
    // Hidden lines before the line add nothing, and the line's own row is not counted.
    int rows = 0;
    for (int i = 0; leaf->items[i] != line; ++i)
        rows += leaf->items[i]->isVisible();
    for (const LineNode *node = leaf; node->parent; node = node->parent) {
        const LineInner *parent = node->parent;
        for (int i = 0; parent->children[i] != node; ++i)
            rows += parent->children[i]->rows;
    }
    return rows;
}

void LineSequence::adjustCounts(LineNode *from, int lines, int rows)
{
    // Inner totals are sums of their children, so adding the same deltas along one leaf-to-root
    // path keeps every total right.
    for (LineNode *node = from; node; node = node->parent) {
        node->lines += lines;
        node->rows += rows;
    }
}

// Recomputes only this node from its items or from its children's totals, so children must already
// be correct.
void LineSequence::recount(LineNode *node)
{
    node->lines = 0;
    node->rows = 0;
    recountMinDepth(node);
    if (node->isLeaf) {
        auto *leaf = static_cast<LineLeaf *>(node);
        leaf->lines = leaf->count;
        for (int i = 0; i < leaf->count; ++i)
            leaf->rows += leaf->items[i]->isVisible();
        return;
    }
    auto *inner = static_cast<LineInner *>(node);
    for (int i = 0; i < inner->count; ++i) {
        inner->lines += inner->children[i]->lines;
        inner->rows += inner->children[i]->rows;
    }
}

void LineSequence::recountMinDepth(LineNode *node)
{
    int least = kNoDepth;
    if (node->isLeaf) {
        auto *leaf = static_cast<LineLeaf *>(node);
        for (int i = 0; i < leaf->count; ++i)
            least = std::min(least, leaf->items[i]->depth());
    } else {
        auto *inner = static_cast<LineInner *>(node);
        for (int i = 0; i < inner->count; ++i)
            if (inner->children[i]->count > 0)
                least = std::min(least, inner->children[i]->minDepth);
    }
    node->minDepth = least;
}

void LineSequence::depthsChanged(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, lineCount() - 1);
    // A range that clamps to nothing changes nothing.
    if (first > last)
        return;
    // Each touched leaf once, then each touched ancestor once per level: neighbours share their parents.
    std::vector<LineNode *> level;
    int slot = first;
    LineLeaf *leaf = leafFor(slot);
    // A boundary position from leafFor is moved to the start of the next leaf.
    if (slot == leaf->count) {
        leaf = leaf->next;
        slot = 0;
    }
    for (int remaining = last - first + 1; leaf && remaining > 0; leaf = leaf->next) {
        recountMinDepth(leaf);
        level.push_back(leaf);
        // The first leaf covers only its lines from slot on; each later leaf counts in full.
        remaining -= leaf->count - slot;
        slot = 0;
    }
    // Levels stay in sequence order, so siblings with the same parent sit next to each other and
    // comparing with the last parent pushed removes duplicates; the climb ends at the root, which
    // has no parent.
    while (!level.empty() && level.front()->parent) {
        std::vector<LineNode *> parents;
        for (LineNode *node : level)
            if (parents.empty() || parents.back() != node->parent)
                parents.push_back(node->parent);
        for (LineNode *parent : parents)
            recountMinDepth(parent);
        level = std::move(parents);
    }
}

namespace {

// The caller passes a node whose minDepth is at most depth, so both loops find a child and a line
// before running off the end.
const LineRecord *firstAtMost(const LineNode *node, int depth)
{
    while (!node->isLeaf) {
        auto *inner = static_cast<const LineInner *>(node);
        int i = 0;
        while (inner->children[i]->minDepth > depth)
            ++i;
        node = inner->children[i];
    }
    auto *leaf = static_cast<const LineLeaf *>(node);
    int i = 0;
    while (leaf->items[i]->depth() > depth)
        ++i;
    return leaf->items[i];
}

// The mirror of firstAtMost: the rightmost qualifying child at each level, then the last
// qualifying line.
const LineRecord *lastAtMost(const LineNode *node, int depth)
{
    while (!node->isLeaf) {
        auto *inner = static_cast<const LineInner *>(node);
        int i = inner->count - 1;
        while (inner->children[i]->minDepth > depth)
            --i;
        node = inner->children[i];
    }
    auto *leaf = static_cast<const LineLeaf *>(node);
    int i = leaf->count - 1;
    while (leaf->items[i]->depth() > depth)
        --i;
    return leaf->items[i];
}

} // namespace

// Gives the index of the first line at or after from with depth at most depth, or lineCount() when
// there is none.
int LineSequence::nextAtMost(int from, int depth) const
{
    from = std::max(from, 0);
    if (from >= lineCount())
        return lineCount();
    int slot = from;
    const LineLeaf *leaf = leafFor(slot);
    if (slot == leaf->count) {
        leaf = leaf->next;
        slot = 0;
    }
    for (int i = slot; i < leaf->count; ++i)
        if (leaf->items[i]->depth() <= depth)
            return from + i - slot;
    // Climbing, the right siblings at each level are checked nearest first, so the first subtree
    // whose minDepth qualifies holds the nearest match.
    for (const LineNode *node = leaf; node->parent; node = node->parent) {
        const LineInner *parent = node->parent;
        for (int k = childSlot(parent, node) + 1; k < parent->count; ++k)
            if (parent->children[k]->minDepth <= depth)
                return indexOf(firstAtMost(parent->children[k], depth));
    }
    return lineCount();
}

// Gives the index of the last line at or before from with depth at most depth, or -1; a from past
// the end starts at the last line.
int LineSequence::previousAtMost(int from, int depth) const
{
    from = std::min(from, lineCount() - 1);
    if (from < 0)
        return -1;
    int slot = from;
    const LineLeaf *leaf = leafFor(slot);
    if (slot == leaf->count) {
        leaf = leaf->next;
        slot = 0;
    }
    for (int i = slot; i >= 0; --i)
        if (leaf->items[i]->depth() <= depth)
            return from - (slot - i);
    for (const LineNode *node = leaf; node->parent; node = node->parent) {
        const LineInner *parent = node->parent;
        // Left siblings are checked nearest first, and lastAtMost takes the rightmost qualifying
        // line within the subtree found.
        for (int k = childSlot(parent, node) - 1; k >= 0; --k)
            if (parent->children[k]->minDepth <= depth)
                return indexOf(lastAtMost(parent->children[k], depth));
    }
    return -1;
}

// index may range from 0 to lineCount(); appending goes straight to m_last, and the first insert
// makes a lone leaf the root.
void LineSequence::insert(int index, LineRecord *line)
{
    if (!m_root) {
        m_first = m_last = new LineLeaf;
        m_root = m_first;
    }
    LineLeaf *leaf;
    if (index == lineCount()) {
        leaf = m_last;
        index = leaf->count;
    } else {
        leaf = leafFor(index);
    }
    if (leaf->count == LineLeaf::kCapacity) {
        // Appending at a leaf's end starts a fresh leaf, so that lines read in order fill their leaves.
        const int split = index == leaf->count ? leaf->count : leaf->count / 2;
        auto *right = new LineLeaf;
        right->count = leaf->count - split;
        std::memcpy(right->items, leaf->items + split, sizeof(LineRecord *) * size_t(right->count));
        for (int i = 0; i < right->count; ++i)
            right->items[i]->m_leaf = right;
        leaf->count = split;
        // Both halves are recounted before linking, and the parent's totals stay right because
        // lines only moved between its children.
        recount(leaf);
        recount(right);
        right->next = leaf->next;
        right->prev = leaf;
        if (leaf->next)
            leaf->next->prev = right;
        else
            m_last = right;
        leaf->next = right;
        insertChild(leaf->parent, leaf, right);
        if (index >= split) {
            index -= split;
            leaf = right;
        }
    }
    // Shifts the tail one slot right to open slot index.
    std::memmove(leaf->items + index + 1, leaf->items + index, sizeof(LineRecord *) * size_t(leaf->count - index));
    leaf->items[index] = line;
    ++leaf->count;
    line->m_leaf = leaf;
    adjustCounts(leaf, 1, line->isVisible() ? 1 : 0);
    // A node whose only line is the new one takes its depth outright, since there is no earlier
    // minimum to compare with.
    for (LineNode *node = leaf; node; node = node->parent)
        node->minDepth = node->lines == 1 ? line->depth() : std::min(node->minDepth, line->depth());
}

// Adds right just after left under left's parent; with no parent, left was the root and a new
// two-child root is made.
void LineSequence::insertChild(LineInner *parent, LineNode *left, LineNode *right)
{
    if (!parent) {
        auto *root = new LineInner;
        root->children[0] = left;
        root->children[1] = right;
        root->count = 2;
        left->parent = root;
        right->parent = root;
        recount(root);
        m_root = root;
        return;
    }
    int slot = childSlot(parent, left) + 1;
    auto place = [&](LineInner *node, int at) {
        std::memmove(node->children + at + 1, node->children + at, sizeof(LineNode *) * size_t(node->count - at));
        node->children[at] = right;
        ++node->count;
        right->parent = node;
    };
    if (parent->count < LineInner::kCapacity) {
        // The totals stay: the right half was split off one of the parent's children.
        place(parent, slot);
        return;
    }
    // The same rule as for leaves: adding past the last child starts a fresh sibling instead of
    // halving the node.
    const int split = slot == parent->count ? parent->count : parent->count / 2;
    auto *sibling = new LineInner;
    sibling->count = parent->count - split;
    std::memcpy(sibling->children, parent->children + split, sizeof(LineNode *) * size_t(sibling->count));
    for (int i = 0; i < sibling->count; ++i)
        sibling->children[i]->parent = sibling;
    parent->count = split;
    // split == kCapacity happens only when adding past the end of a full node; the parent stays
    // full, so right becomes the sibling's first child.
    if (slot > split || split == LineInner::kCapacity)
        place(sibling, slot - split);
    else
        place(parent, slot);
    // recount also refreshes minDepth, which now includes right's lines.
    recount(parent);
    recount(sibling);
    insertChild(parent->parent, parent, sibling);
}

// Removes count lines starting at first and appends their records to removed in order; the range
// must lie inside the sequence, and the caller then owns the records.
void LineSequence::remove(int first, int count, std::vector<LineRecord *> &removed)
{
    while (count > 0) {
        int slot = first;
        // first stays the same on each pass, because the lines after a removed run shift down into
        // its place.
        LineLeaf *leaf = leafFor(slot);
        if (slot == leaf->count) {   // leafFor puts a boundary position at the end of the left leaf
            leaf = leaf->next;
            slot = 0;
        }
        const int taken = std::min(count, leaf->count - slot);
        int rows = 0;
        for (int i = slot; i < slot + taken; ++i) {
            rows += leaf->items[i]->isVisible();
            // A null leaf link marks the record as outside the tree; setHidden relies on it.
            leaf->items[i]->m_leaf = nullptr;
            removed.push_back(leaf->items[i]);
        }
        std::memmove(leaf->items + slot, leaf->items + slot + taken,
                     sizeof(LineRecord *) * size_t(leaf->count - slot - taken));
        leaf->count -= taken;
        adjustCounts(leaf, -taken, -rows);
        // A removed line may have been a node's minimum, so the whole path is recomputed.
        for (LineNode *node = leaf; node; node = node->parent)
            recountMinDepth(node);
        // Only empty leaves are removed; underfull leaves are kept as they are.
        if (leaf->count == 0)
            detach(leaf);
        count -= taken;
    }
    // Collapses roots left with a single child by the removals.
    shrinkRoot();
}

void LineSequence::detach(LineNode *node)
{
    // The leaf is unlinked from the chain, and m_first or m_last moves when it was at an end.
    if (node->isLeaf) {
        auto *leaf = static_cast<LineLeaf *>(node);
        if (leaf->prev)
            leaf->prev->next = leaf->next;
        else
            m_first = leaf->next;
        if (leaf->next)
            leaf->next->prev = leaf->prev;
        else
            m_last = leaf->prev;
    }
    // The node's counts are already zero, so no ancestor total needs changing.
    LineInner *parent = node->parent;
    if (!parent) {
        // The last line went: keep an empty tree.
        m_root = nullptr;
        m_first = nullptr;
        m_last = nullptr;
        destroyNode(node);
        return;
    }
    const int slot = childSlot(parent, node);
    std::memmove(parent->children + slot, parent->children + slot + 1,
                 sizeof(LineNode *) * size_t(parent->count - slot - 1));
    --parent->count;
    if (node->isLeaf)
        delete static_cast<LineLeaf *>(node);
    else
        delete static_cast<LineInner *>(node);
    // An inner node left without children is removed the same way, which may cascade to the root.
    if (parent->count == 0)
        detach(parent);
}

void LineSequence::shrinkRoot()
{
    // Dropping a whole top level keeps every leaf at the same depth.
    while (m_root && !m_root->isLeaf && m_root->count == 1) {
        auto *old = static_cast<LineInner *>(m_root);
        m_root = old->children[0];
        m_root->parent = nullptr;
        delete old;
    }
}

void LineSequence::setHidden(LineRecord *line, bool hidden)
{
    // Returning when nothing changes keeps the row counts from being adjusted twice.
    if (hidden == !line->isVisible())
        return;
    line->setFlag(LineRecord::Hidden, hidden);
    // A line outside the tree only gets its flag changed.
    if (line->m_leaf)
        adjustCounts(line->m_leaf, 0, hidden ? -1 : 1);
}

LineRecord *LineSequence::Cursor::line() const
{
    // Valid only while the cursor points at a line.
    return m_leaf->items[m_slot];
}

void LineSequence::Cursor::next()
{
    // Stepping past the last line leaves a null leaf.
    if (++m_slot == m_leaf->count) {
        m_leaf = m_leaf->next;
        m_slot = 0;
    }
}

void LineSequence::Cursor::previous()
{
    // The slot is decremented after the test, so slot 0 moves to the previous leaf's last line, or
    // to a null leaf before the first line.
    if (m_slot-- == 0) {
        m_leaf = m_leaf->prev;
        m_slot = m_leaf ? m_leaf->count - 1 : 0;
    }
}

LineSequence::Cursor LineSequence::cursorAt(int index) const
{
    if (index < 0 || index >= lineCount())
        return {nullptr, 0};
    LineLeaf *leaf = leafFor(index);
    // A boundary position from leafFor stands for the next leaf's first line.
    if (index == leaf->count)
        return {leaf->next, 0};
    return {leaf, index};
}

LineSequence::Cursor LineSequence::cursorAt(const LineRecord *line) const
{
    // The cursor comes from the line's leaf link and a scan of that one leaf.
    return {line->m_leaf, slotOf(line->m_leaf, line)};
}

// Returns the first problem found or an empty string; leafDepth holds the first leaf's depth, -1
// until then, and every leaf must match it so the tree stays balanced.
QString LineSequence::checkNode(const LineNode *node, const LineInner *parent, int depth, int &leafDepth) const
{
    if (node->parent != parent)
        return QStringLiteral("node with a wrong parent link");
    if (node->count == 0)
        return QStringLiteral("empty node left in the tree");
    const int lines = node->lines;
    const int rows = node->rows;
    if (node->isLeaf) {
        if (leafDepth >= 0 && leafDepth != depth)
            return QStringLiteral("leaves at different depths");
        leafDepth = depth;
        auto *leaf = static_cast<const LineLeaf *>(node);
        int visible = 0;
        for (int i = 0; i < leaf->count; ++i) {
            if (leaf->items[i]->m_leaf != leaf)
                return QStringLiteral("line with a wrong leaf link");
            visible += leaf->items[i]->isVisible();
        }
        if (lines != leaf->count || rows != visible)
            return QStringLiteral("leaf counts do not match its lines");
        int least = kNoDepth;
        for (int i = 0; i < leaf->count; ++i)
            least = std::min(least, leaf->items[i]->depth());
        if (least != leaf->minDepth)
            return QStringLiteral("leaf's least depth out of step");
        return {};
    }
    auto *inner = static_cast<const LineInner *>(node);
    int sumLines = 0, sumRows = 0, least = kNoDepth;
    for (int i = 0; i < inner->count; ++i) {
        const QString problem = checkNode(inner->children[i], inner, depth + 1, leafDepth);
        if (!problem.isEmpty())
            return problem;
        sumLines += inner->children[i]->lines;
        sumRows += inner->children[i]->rows;
        least = std::min(least, inner->children[i]->minDepth);
    }
    if (least != inner->minDepth)
        return QStringLiteral("inner node's least depth out of step");
    if (sumLines != lines || sumRows != rows)
        return QStringLiteral("inner counts do not match its children");
    return {};
}

// After the tree is checked, the leaf chain must link both ways, end at m_last and hold every
// line.
QString LineSequence::checkConsistency() const
{
    if (!m_root)
        return m_first ? QStringLiteral("leaf list without a tree") : QString();
    int leafDepth = -1;
    const QString problem = checkNode(m_root, nullptr, 0, leafDepth);
    if (!problem.isEmpty())
        return problem;
    int counted = 0;
    const LineLeaf *previous = nullptr;
    for (const LineLeaf *leaf = m_first; leaf; previous = leaf, leaf = leaf->next) {
        if (leaf->prev != previous)
            return QStringLiteral("broken leaf chain");
        counted += leaf->count;
    }
    if (previous != m_last)
        return QStringLiteral("last leaf link out of step");
    if (counted != lineCount())
        return QStringLiteral("leaf chain does not hold every line");
    return {};
}

} // namespace tovan
