#pragma once

#include <QString>
#include <vector>

namespace tovan {

class LineRecord;
class LineInner;

// Node of the sequence tree: counts the lines and the visible lines (display rows) below it.
class LineNode
{
public:
    LineInner *parent = nullptr;
    int lines = 0;
    int rows = 0;
    int count = 0;   // slots or children in use
    int minDepth = 0;   // the least outline depth of the lines below, so outline searches skip whole nodes
    bool isLeaf;

protected:
    explicit LineNode(bool leaf) : isLeaf(leaf) {}
};

class LineLeaf : public LineNode
{
public:
    static constexpr int kCapacity = 128;
    LineLeaf() : LineNode(true) {}
    LineLeaf *next = nullptr;
    LineLeaf *prev = nullptr;
    LineRecord *items[kCapacity];
};

class LineInner : public LineNode
{
public:
    static constexpr int kCapacity = 32;
    LineInner() : LineNode(false) {}
    LineNode *children[kCapacity];
};

// The lines of a document in document order, as a B+ tree whose nodes count lines and display rows:
// index -> line, row -> line, line -> index and line -> row are O(log n), and inserting or removing a line touches
// one leaf and its ancestors. The sequence does not own the records; it only places them.
class LineSequence
{
public:
    LineSequence() = default;
    LineSequence(const LineSequence &) = delete;
    LineSequence &operator=(const LineSequence &) = delete;
    ~LineSequence();

    int lineCount() const { return m_root ? m_root->lines : 0; }
    int rowCount() const { return m_root ? m_root->rows : 0; }

    LineRecord *at(int index) const;
    LineRecord *atRow(int row) const;
    int indexOf(const LineRecord *line) const;
    // The number of visible lines before the line in document order (its row when it is visible).
    int rowsBefore(const LineRecord *line) const;

    // Places the record before the line at `index` (index == lineCount() appends). Its Hidden flag counts as set.
    void insert(int index, LineRecord *line);
    // Takes `count` lines out from `first` on, appending them to `removed`.
    void remove(int first, int count, std::vector<LineRecord *> &removed);
    void setHidden(LineRecord *line, bool hidden);
    // The outline depths of lines first..last changed: their nodes take the new least depth.
    void depthsChanged(int first, int last);
    // The first line at or after `from` whose depth is at most `depth`, or lineCount() when none is.
    int nextAtMost(int from, int depth) const;
    // The last line at or before `from` whose depth is at most `depth`, or -1 when none is.
    int previousAtMost(int from, int depth) const;
    // Drops every node; the records are the caller's.
    void clear();

    // Walks lines in document order from a position; cheap per step.
    class Cursor
    {
    public:
        LineRecord *line() const;
        bool atEnd() const { return m_leaf == nullptr; }
        void next();
        void previous();

    private:
        friend class LineSequence;
        Cursor(LineLeaf *leaf, int slot) : m_leaf(leaf), m_slot(slot) {}
        LineLeaf *m_leaf;
        int m_slot;
    };
    Cursor cursorAt(int index) const;
    Cursor cursorAt(const LineRecord *line) const;

    // Describes the first broken link or count, or returns an empty string.
    QString checkConsistency() const;

private:
    LineLeaf *leafFor(int &index) const;
    void insertChild(LineInner *parent, LineNode *left, LineNode *right);
    void adjustCounts(LineNode *from, int lines, int rows);
    void detach(LineNode *node);
    void shrinkRoot();
    static void recount(LineNode *node);
    static void recountMinDepth(LineNode *node);
    static int slotOf(const LineLeaf *leaf, const LineRecord *line);
    static int childSlot(const LineInner *parent, const LineNode *child);
    QString checkNode(const LineNode *node, const LineInner *parent, int depth, int &leafDepth) const;

    LineNode *m_root = nullptr;
    LineLeaf *m_first = nullptr;
    LineLeaf *m_last = nullptr;   // appending, as loading does, goes straight here
};

} // namespace tovan
