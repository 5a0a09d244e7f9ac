#pragma once

#include "objects/KeyedEntries.h"
#include "platform/ScriptValue.h"

#include <QByteArrayView>

#include <memory>
#include <variant>
#include <vector>

namespace tovan {

class RecordReader;
class RecordWriter;

// The kinds of index property; each number is also the kind's tag in the file.
enum class IndexKind : quint8 { Integer = 1, String, Association, Map, List, Array, Deferred };

struct IndexProperty;
using IndexPropertyPtr = std::unique_ptr<IndexProperty>;

// One value of an index file. Inside a map, list or array every element that is not an integer is deferred: the
// file keeps it until it is needed, so a reader can fetch one entry of a large map without reading the rest.
struct IndexProperty
{
    struct Pair {
        IndexPropertyPtr key;
        IndexPropertyPtr value;
    };
    struct Dictionary {
        KeyedEntries<IndexPropertyPtr> entries;
    };
    struct List {
        std::vector<IndexPropertyPtr> elements;
    };
    struct Array {
        std::vector<IndexPropertyPtr> elements;
    };
    // Where the record lies in the file (from `start` up to `end`), and the property once it was read.
    struct Deferred {
        quint32 start = 0;
        quint32 end = 0;
        IndexPropertyPtr loaded;
    };

    // In the order of the kinds, so that the alternative's index plus one is the kind.
    std::variant<qint32, QString, Pair, Dictionary, List, Array, Deferred> content;

    IndexKind kind() const { return IndexKind(content.index() + 1); }
};

// Deeper nesting than this is refused when converting and reading, so neither recurses without bound.
constexpr int MaximumIndexNesting = 100;

// Reads a deferred record's property from the file on demand; null when the record cannot be read.
class DeferredLoader
{
public:
    virtual ~DeferredLoader() = default;
    virtual IndexPropertyPtr loadDeferred(quint32 start, quint32 end, int depth) = 0;
};

// Script values to properties and back.
namespace IndexConversion {

// Null for a value an index file cannot hold: an object other than an association, map, list or array, a
// collection that contains itself, or nesting beyond the limit. Other plain values are kept as their text, whole
// numbers and booleans as integers.
IndexPropertyPtr fromScript(const ScriptValue &value);
// New objects every call; deferred properties are loaded first (and stay loaded). An unreadable one reads as empty.
ScriptValue toScript(IndexProperty &property, DeferredLoader &loader, int depth = 0);
// Loads every deferred property at any depth; false when one cannot be read.
bool loadAll(IndexProperty &property, DeferredLoader &loader, int depth = 0);

} // namespace IndexConversion

// Property records in the file format: the kind byte, then its payload. Offsets of deferred records count from the
// start of the file.
namespace IndexRecords {

// `baseOffset` is the file offset of the writer's first byte. Every deferred property must be loaded. False when the
// file would outgrow the 32-bit offsets.
bool write(const IndexProperty &property, RecordWriter &writer, quint64 baseOffset);
// Reads one record from `reader`, whose bytes begin at file offset `baseOffset`. Deferred records are checked to
// lie right after their offsets and within the bytes read, then stepped over; so every deferred record lies strictly
// inside the one around it, and records cannot point at each other. Null, with the reader failed, on damage.
IndexPropertyPtr read(RecordReader &reader, quint64 baseOffset, int depth);

} // namespace IndexRecords

} // namespace tovan
