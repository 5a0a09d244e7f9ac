/*
 * Writes and reads an editor's saved state as sixteen unsigned 32-bit values, with both directions
 * walking one shared list of field pointers so their order cannot drift apart.
 */
#include "EditorStateRecord.h"

#include "app/StringRecord.h"

#include <array>

namespace tovan {

namespace {

// The fields in stored order.
template <typename Record>
auto fieldsOf(Record &r)
{
    // This order is the stored format, so reordering the list changes how existing files are read.
    return std::array{&r.placementFlags,   &r.showState,         &r.minimizedX,        &r.minimizedY,
                      &r.maximizedX,       &r.maximizedY,        &r.normalLeft,        &r.normalTop,
                      &r.normalRight,      &r.normalBottom,      &r.firstRow,          &r.firstColumn,
                      &r.selectionStartRow, &r.selectionStartColumn, &r.selectionEndRow, &r.selectionEndColumn};
}

} // namespace

void EditorStateRecord::write(RecordWriter &writer) const
{
    // The cast keeps the bit pattern, so -1 is written as 0xFFFFFFFF and reads back as -1.
    for (const qint32 *field : fieldsOf(*this))
        writer.writeUInt32(quint32(*field));
}

EditorStateRecord EditorStateRecord::read(RecordReader &reader)
{
    EditorStateRecord record;
    for (qint32 *field : fieldsOf(record))
        *field = qint32(reader.readUInt32());
    // A failed read gives the all-zero record, never a partly filled one.
    return reader.failed() ? EditorStateRecord() : record;
}

} // namespace tovan
