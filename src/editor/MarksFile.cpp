/*
 * Writes and reads a document's marker list as a version number followed by records built with
 * RecordWriter and read with RecordReader. serialize and parse are each other's inverse for
 * markers that have a name. parseOldLayout reads the earlier unversioned layout and leaves text
 * and character index at their defaults.
 */
#include "MarksFile.h"

#include "app/StringRecord.h"

namespace tovan {

namespace MarksFile {

QByteArray serialize(const std::vector<StoredMarker> &markers)
{
    RecordWriter writer;
    writer.writeUInt32(kVersion);
    auto writeRecord = [&writer](const StoredMarker &marker) {
        writer.writeText(marker.name);
        writer.writeText(marker.text);
        // Signed fields are written through an unsigned cast and parse casts them back, so
        // negative values such as the default -1 come back unchanged.
        writer.writeUInt32(quint32(marker.line));
        writer.writeUInt32(quint32(marker.characterIndex));
        writer.writeUInt32(quint32(marker.referenceCount));
        writer.writeUInt32(quint32(marker.kind));
    };
    // A marker with an empty name would read back as the terminator and end the list early, so it
    // is not written.
    for (const StoredMarker &marker : markers)
        if (!marker.name.isEmpty())
            writeRecord(marker);
    writeRecord(StoredMarker{});
    return writer.bytes();
}

std::optional<std::vector<StoredMarker>> parse(QByteArrayView bytes)
{
    RecordReader reader(bytes);
    if (reader.readUInt32() != kVersion || reader.failed())
        return std::nullopt;
    std::vector<StoredMarker> markers;
    // Each record takes at least 18 bytes, so the loop is bounded by the input.
    for (;;) {
        StoredMarker marker;
        marker.name = reader.readText();
        marker.text = reader.readText();
        marker.line = qint32(reader.readUInt32());
        marker.characterIndex = qint32(reader.readUInt32());
        marker.referenceCount = qint32(reader.readUInt32());
        marker.kind = qint32(reader.readUInt32());
        if (reader.failed())
            return std::nullopt;
        // The terminator's number fields are read and checked for failure, then dropped.
        if (marker.name.isEmpty())
            return markers;
        markers.push_back(std::move(marker));
    }
}

std::optional<std::vector<StoredMarker>> parseOldLayout(QByteArrayView bytes)
{
    RecordReader reader(bytes);
    std::vector<StoredMarker> markers;
    for (;;) {
        StoredMarker marker;
        marker.name = reader.readText();
        // In the old layout the terminator is the name alone, so the loop returns before reading
        // any number fields.
        if (!reader.failed() && marker.name.isEmpty())
            return markers;
        marker.line = qint32(reader.readUInt32());
        marker.referenceCount = qint32(reader.readUInt32());
        marker.kind = qint32(reader.readUInt32());
        if (reader.failed())
            return std::nullopt;
        markers.push_back(std::move(marker));
    }
}

} // namespace MarksFile

} // namespace tovan
