/*
 * Builds line records and the pool that hands out their blocks. The flags choose where a record's
 * text lives: a borrowed slice of a buffer the pool keeps, the inline tail of the record's own
 * block, or a malloc'd ExternalText whose pointer is stored in the inline area. data() and
 * capacity() read the flags to make that choice. The pool cuts fixed-size blocks from growing
 * slabs and reuses freed blocks through one free list per size class. It also counts borrowing
 * lines so that kept file buffers are dropped once the last borrower is gone.
 */
#include "LineRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tovan {

int LineRecord::headerBytes()
{
    // Everything before m_inline is header; the block's room for text begins there.
    return int(offsetof(LineRecord, m_inline));
}

LineRecord::LineRecord(quint8 sizeClass, QByteArrayView text) : m_sizeClass(sizeClass)
{
    replaceBytes(0, 0, text);
}

LineRecord::LineRecord(quint8 sizeClass, const char *borrowed, int length)
    : m_length(quint32(length)), m_flags(Expanded | NeedsColouring | Borrowed), m_sizeClass(sizeClass)
{
    // The pointer is copied bytewise because m_inline is not pointer-aligned and may be narrower
    // than a pointer; its bytes run on into the block's tail, which the static_assert in
    // createBorrowed checks.
    std::memcpy(m_inline, &borrowed, sizeof borrowed);
}

LineRecord::~LineRecord()
{
    // The record owns only a separate buffer: inline text goes back to the pool with the block,
    // and borrowed text belongs to a kept buffer.
    if (m_flags & TextOutside)
        std::free(external());
}

int LineRecord::inlineCapacity() const
{
    // The room from m_inline to the block's end; if the header were 22 bytes, a 4-granule block of
    // 32 bytes would hold 10 bytes inline.
    return int(m_sizeClass) * 8 - LineRecord::headerBytes();
}

int LineRecord::capacity() const
{
    if (m_flags & Borrowed)
        return 0;
    return (m_flags & TextOutside) ? int(external()->capacity) : inlineCapacity();
}

LineRecord::ExternalText *LineRecord::external() const
{
    ExternalText *text;
    std::memcpy(&text, m_inline, sizeof text);
    return text;
}

void LineRecord::setExternal(ExternalText *text)
{
    std::memcpy(m_inline, &text, sizeof text);
    setFlag(TextOutside, true);
}

const char *LineRecord::borrowedText() const
{
    const char *text;
    std::memcpy(&text, m_inline, sizeof text);
    return text;
}

const char *LineRecord::data() const
{
    if (m_flags & Borrowed)
        return borrowedText();
    return (m_flags & TextOutside) ? external()->bytes : m_inline;
}

char *LineRecord::data()
{
    // There is no borrowed case, because replaceBytes turns a borrowed line into an owned one
    // before it writes.
    return (m_flags & TextOutside) ? external()->bytes : m_inline;
}

// The first change of a borrowed line copies its text into the record's block, or a buffer of its own when it
// does not fit there.
void LineRecord::takeOwnText(int from, int to, QByteArrayView bytes)
{
    // The borrowed pointer is read first: setExternal, or plain copying into m_inline, overwrites
    // the bytes it is stored in.
    const char *const old = borrowedText();
    const int oldLength = length();
    const int newLength = oldLength - (to - from) + int(bytes.size());
    char *text = m_inline;
    if (newLength > inlineCapacity()) {
        // Room for a few more keystrokes before the line grows again.
        const int newCapacity = newLength + 16;
        auto *own = static_cast<ExternalText *>(std::malloc(offsetof(ExternalText, bytes) + size_t(newCapacity)));
        if (!own)
            throw std::bad_alloc();
        own->capacity = quint32(newCapacity);
        text = own->bytes;
        setExternal(own);
    }
    // The source is another buffer, so memcpy cannot overlap here; example: length 10, [3,5)
    // replaced by 4 bytes gives 12, and old [5,10) lands at [7,12).
    std::memcpy(text, old, size_t(from));
    std::memcpy(text + from + bytes.size(), old + to, size_t(oldLength - to));
    if (!bytes.isEmpty())
        std::memcpy(text + from, bytes.data(), size_t(bytes.size()));
    m_length = quint32(newLength);
    setFlag(Borrowed, false);
}

void LineRecord::replaceBytes(int from, int to, QByteArrayView bytes)
{
    if (m_flags & Borrowed) {
        takeOwnText(from, to, bytes);
        return;
    }
    const int oldLength = length();
    const int newLength = oldLength - (to - from) + int(bytes.size());
    // Example: a 10-byte line with capacity 10 and one byte typed gives newLength 11 and a new
    // capacity of 20.
    if (newLength > capacity()) {
        // Grow geometrically, so that a line typed into grows in amortised constant time.
        const int newCapacity = qMax(newLength, capacity() * 2);
        auto *grown = static_cast<ExternalText *>(std::malloc(offsetof(ExternalText, bytes) + size_t(newCapacity)));
        if (!grown)
            throw std::bad_alloc();
        grown->capacity = quint32(newCapacity);
        // The prefix and suffix are copied out before the old buffer is freed, leaving a gap at
        // from for the new bytes.
        std::memcpy(grown->bytes, data(), size_t(from));
        std::memcpy(grown->bytes + from + bytes.size(), data() + to, size_t(oldLength - to));
        if (m_flags & TextOutside)
            std::free(external());
        setExternal(grown);
    } else {
        char *text = data();
        // In place, the suffix moves within the same buffer and source and destination overlap, so
        // memmove is needed.
        std::memmove(text + from + bytes.size(), text + to, size_t(oldLength - to));
    }
    if (!bytes.isEmpty())
        std::memcpy(data() + from, bytes.data(), size_t(bytes.size()));
    m_length = quint32(newLength);
}

void LineRecordDeleter::operator()(LineRecord *record) const
{
    // The shared pointer keeps the pool alive while any detached line still needs to return its
    // block.
    pool->destroy(record);
}

LinePool::~LinePool() = default;

void *LinePool::allocateBlock(int sizeClass)
{
    // Freed blocks of the same class are reused last-in, first-out before any new slab space is
    // touched.
    if (FreeBlock *block = m_free[sizeClass]) {
        m_free[sizeClass] = block->next;
        return block;
    }
    const int bytes = sizeClass * kGranule;
    if (m_bumpEnd - m_bump < bytes)
        addSlab();   // the rest of the old slab, less than one block, stays unused
    void *block = m_bump;
    m_bump += bytes;
    return block;
}

void LinePool::addSlab()
{
    const size_t bytes = m_nextSlabBytes;
    // The slab is left uninitialised; slab sizes go 16 KiB, 32 KiB and so on, capped at 1 MiB.
    m_slabs.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    m_bump = m_slabs.back().get();
    m_bumpEnd = m_bump + bytes;
    m_nextSlabBytes = std::min(bytes * 2, kLargestSlabBytes);
}

LineRecord *LinePool::create(QByteArrayView text)
{
    // The inline area must at least hold the pointer to a separate buffer.
    const int wanted = LineRecord::headerBytes() + qMax(int(text.size()), int(sizeof(void *)));
    // The struct's own size is a lower bound, so the class always covers sizeof(LineRecord); if
    // the header were 22 bytes, 20 bytes of text would need 42 and get a 6-granule, 48-byte block.
    int sizeClass = (qMax(wanted, int(sizeof(LineRecord))) + kGranule - 1) / kGranule;
    // Class 255, 2040 bytes, is the most a quint8 size class and the free-list table cover.
    if (sizeClass * kGranule > kMaxPooledBlock) {
        // A very long line keeps its text in a buffer of its own.
        sizeClass = (LineRecord::headerBytes() + int(sizeof(void *)) + kGranule - 1) / kGranule;
        auto *record = new (allocateBlock(sizeClass)) LineRecord(quint8(sizeClass), {});
        // The inline capacity is below the text length, so replaceBytes makes a buffer of
        // max(length, 2 × inline capacity), which is the exact length for a line this long.
        record->replaceBytes(0, 0, text);
        return record;
    }
    return new (allocateBlock(sizeClass)) LineRecord(quint8(sizeClass), text);
}

LineRecord *LinePool::createBorrowed(QByteArrayView text)
{
    constexpr int sizeClass = (sizeof(LineRecord) + kGranule - 1) / kGranule;
    static_assert(offsetof(LineRecord, m_inline) + sizeof(const char *) <= sizeClass * kGranule);
    // Each borrowed line adds one borrower; it is taken back by noteOwnText or destroy.
    ++m_borrowingLines;
    return new (allocateBlock(sizeClass)) LineRecord(quint8(sizeClass), text.data(), int(text.size()));
}

const QByteArray &LinePool::keep(QByteArray buffer)
{
    // Bytes the buffer does not own (raw data) may go away under the lines: copy them.
    if (!buffer.isEmpty() && !buffer.data_ptr().isMutable())
        buffer = QByteArray(buffer.constData(), buffer.size());
    // The bytes never move: the buffer is neither changed nor detached again.
    m_buffers.push_back(std::move(buffer));
    // Later keep calls may reallocate the vector and move the QByteArray handles but not their
    // bytes, so slices lines already borrow stay valid.
    return m_buffers.back();
}

void LinePool::noteOwnText()
{
    releaseBorrowed();
}

void LinePool::releaseBorrowed()
{
    // When the count reaches zero every kept buffer is dropped at once, so each borrower must be
    // released exactly once.
    if (--m_borrowingLines == 0)
        m_buffers.clear();
}

void LinePool::destroy(LineRecord *record)
{
    if (record->borrowsText())
        releaseBorrowed();
    // The size class is read before the destructor ends the record's lifetime.
    const int sizeClass = record->m_sizeClass;
    record->~LineRecord();
    // The freed block's first bytes become the free-list link, and the next request for this class
    // gets the block back.
    auto *block = reinterpret_cast<FreeBlock *>(record);
    block->next = m_free[sizeClass];
    m_free[sizeClass] = block;
}

} // namespace tovan
