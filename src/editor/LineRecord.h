#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace tovan {

class LineLeaf;
class LinePool;

// One line of a document: its bytes (no line separator) and the per-line state that folding and colouring keep.
// A record keeps its address for its whole life, so markers and views may hold it across edits.
//
// Records are compact because a document may hold millions. A line read from a file borrows its text: the record
// (32 bytes) points at its slice of the file's bytes, which the store's pool keeps, until the line is first changed.
// A line made by editing holds its text inline in the record's own block (one allocation per line, from the pool);
// a line that outgrows its block moves its text to a separate buffer while the record stays where it is. Rarely
// used data (markers) lives in side tables of the store.
// The fold forest is not stored as links: a line's depth in the outline and its expanded flag define it
// (a collapsed line hides the following lines that are deeper than it).
class LineRecord
{
public:
    LineRecord(const LineRecord &) = delete;
    LineRecord &operator=(const LineRecord &) = delete;

    QByteArrayView text() const { return {data(), qsizetype(m_length)}; }
    int length() const { return int(m_length); }
    // Whether the text is still the slice of the file's bytes the line was read with.
    bool borrowsText() const { return m_flags & Borrowed; }

    // Outline state.
    int depth() const { return m_depth; }
    bool isExpanded() const { return m_flags & Expanded; }
    bool isVisible() const { return !(m_flags & Hidden); }

    // Colouring state: rebuilt lazily, scanned forward from the first line that needs it.
    bool needsColouring() const { return m_flags & NeedsColouring; }
    void setNeedsColouring(bool needs) { setFlag(NeedsColouring, needs); }
    quint32 carryState() const { return m_carryState; }
    void setCarryState(quint32 state) { m_carryState = state; }
    int sectionKind() const { return m_sectionKind; }
    void setSectionKind(int kind) { m_sectionKind = quint16(kind); }

    bool hasMarkers() const { return m_flags & HasMarkers; }

private:
    friend class LinePool;
    friend class LineSequence;
    friend class LineStore;

    enum Flag : quint8 {
        Expanded = 1,
        Hidden = 2,
        NeedsColouring = 4,
        TextOutside = 8,
        HasMarkers = 16,
        Borrowed = 32,   // the text is a slice of a buffer the pool keeps
    };

    LineRecord(quint8 sizeClass, QByteArrayView text);
    LineRecord(quint8 sizeClass, const char *borrowed, int length);
    ~LineRecord();

    void setFlag(Flag flag, bool on) { m_flags = on ? quint8(m_flags | flag) : quint8(m_flags & ~flag); }
    void setExpanded(bool expanded) { setFlag(Expanded, expanded); }
    void setDepth(int depth) { m_depth = quint16(depth); }
    // A line outside a store keeps the level delta it will be placed by where a placed line keeps its depth.
    int pendingLevelDelta() const { return qint16(m_depth); }
    void setPendingLevelDelta(int delta) { m_depth = quint16(qint16(delta)); }

    // Replaces the bytes [from, to) by `bytes`; positions must be valid. A borrowed line takes text of its own.
    void replaceBytes(int from, int to, QByteArrayView bytes);

    static int headerBytes();
    const char *data() const;
    char *data();
    int capacity() const;
    int inlineCapacity() const;

    // The separate buffer of a line that outgrew its block.
    struct ExternalText
    {
        quint32 capacity;
        char bytes[1];
    };
    ExternalText *external() const;
    void setExternal(ExternalText *text);
    const char *borrowedText() const;
    void takeOwnText(int from, int to, QByteArrayView bytes);

    LineLeaf *m_leaf = nullptr;
    quint32 m_length = 0;
    quint32 m_carryState = 0;
    quint16 m_depth = 0;
    quint16 m_sectionKind = 0;
    quint8 m_flags = Expanded | NeedsColouring;
    quint8 m_sizeClass;     // block size in units of the pool's granule
    char m_inline[6];       // the text continues past the end of the struct, up to the block size
};

// Frees a record that is not (or no longer) part of a store.
struct LineRecordDeleter
{
    std::shared_ptr<LinePool> pool;
    void operator()(LineRecord *record) const;
};
using OwnedLine = std::unique_ptr<LineRecord, LineRecordDeleter>;

// Hands out line blocks of 8-byte size classes from large slabs, so that a line costs its header and its text
// rounded up to 8 bytes, without a general allocator's per-block overhead.
class LinePool
{
public:
    LinePool() = default;
    LinePool(const LinePool &) = delete;
    LinePool &operator=(const LinePool &) = delete;
    ~LinePool();

    LineRecord *create(QByteArrayView text);
    // A line whose text stays in `text`, which must lie in a buffer handed to keep() before.
    LineRecord *createBorrowed(QByteArrayView text);
    void destroy(LineRecord *record);

    // Keeps a buffer that lines borrow their text from; it is let go once no line borrows from this pool.
    const QByteArray &keep(QByteArray buffer);
    // A borrowed line took text of its own.
    void noteOwnText();

private:
    static constexpr int kGranule = 8;
    static constexpr int kMaxPooledBlock = 255 * kGranule;
    // Slabs start small, so that a short document costs little, and double up to a fixed size.
    static constexpr size_t kFirstSlabBytes = 16 << 10;
    static constexpr size_t kLargestSlabBytes = 1 << 20;

    void *allocateBlock(int sizeClass);
    void addSlab();
    void releaseBorrowed();

    struct FreeBlock { FreeBlock *next; };
    FreeBlock *m_free[kMaxPooledBlock / kGranule + 1] = {};
    std::vector<std::unique_ptr<char[]>> m_slabs;
    size_t m_nextSlabBytes = kFirstSlabBytes;
    char *m_bump = nullptr;
    char *m_bumpEnd = nullptr;
    std::vector<QByteArray> m_buffers;
    qsizetype m_borrowingLines = 0;
};

} // namespace tovan
