/*
 * Converts script values into index properties and back, and writes and reads those properties as
 * tagged records. Conversion walks a script value recursively, refusing collections that contain
 * themselves and nesting past MaximumIndexNesting, and wraps each non-integer element of a map,
 * list or array in a Deferred with no offsets yet. Writing puts each deferred property inline
 * behind its start and end file offsets, so it must already be loaded. Reading checks those
 * offsets and steps over the bytes, leaving `loaded` null until toScript or loadAll asks the
 * DeferredLoader for it. Depth travels through every recursion, so converting, reading and loading
 * stop at the same limit.
 */
#include "IndexProperty.h"

#include "app/StringRecord.h"
#include "objects/Array.h"
#include "objects/Association.h"
#include "objects/List.h"
#include "objects/Map.h"
#include "platform/Overloaded.h"
#include "scripting/ScriptClass.h"

#include <cmath>

namespace tovan {

namespace {

// The alternative stored in `content` alone decides the property's kind.
IndexPropertyPtr make(decltype(IndexProperty::content) content)
{
    auto property = std::make_unique<IndexProperty>();
    property->content = std::move(content);
    return property;
}

// Elements of a map, list or array other than integers are kept deferred.
IndexPropertyPtr asElement(IndexPropertyPtr property)
{
    if (property->kind() == IndexKind::Integer)
        return property;
    // Both offsets stay zero here. writeRecord computes the real ones from `loaded`, so zeros
    // never reach a file.
    return make(IndexProperty::Deferred{0, 0, std::move(property)});
}

// The collections being converted, outermost first: one met again contains itself.
class Conversion
{
public:
    // A null result from any level travels up through every caller, so one value nested too deep
    // fails the whole conversion, not just its branch.
    IndexPropertyPtr convert(const ScriptValue &value, int depth)
    {
        if (depth > MaximumIndexNesting)
            return nullptr;
        using Kind = ScriptValue::Kind;
        switch (value.kind()) {
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Byte:
        case Kind::Boolean:
            return make(qint32(*ScriptArguments::toInt(value)));
        case Kind::Float:
        case Kind::Double: {
            const double number = value.floatPayload();
            // Only whole numbers that fit qint32 become integers. 3.0 becomes 3, while 3.5, 3e10
            // and NaN (NaN never equals its own trunc) are kept as their text. Both bounds are
            // included.
            if (std::trunc(number) == number && number >= -2147483648.0 && number <= 2147483647.0)
                return make(qint32(number));
            return make(ScriptArguments::toText(value).value_or(QString()));
        }
        case Kind::Object:
            return convertObject(value.object(), depth);
        default:
            return make(ScriptArguments::toText(value).value_or(QString()));
        }
    }

private:
    IndexPropertyPtr convertObject(const ScriptObjectPtr &object, int depth)
    {
        // `m_open` holds only the objects on the path from the top value down to this one. A list
        // that holds itself is found here and refused. The pop afterwards lets one object appear
        // twice as siblings; it is then converted twice.
        if (!object || std::find(m_open.begin(), m_open.end(), object.get()) != m_open.end())
            return nullptr;
        m_open.push_back(object.get());
        IndexPropertyPtr converted = convertCollection(*object, depth);
        m_open.pop_back();
        return converted;
    }

    IndexPropertyPtr convertCollection(const ScriptObject &object, int depth)
    {
        if (const auto *association = dynamic_cast<const CXAssociation *>(&object)) {
            // The value is converted only when the key succeeded. Pair members are not passed
            // through asElement, so they stay inline.
            IndexPropertyPtr key = convert(association->key(), depth + 1);
            IndexPropertyPtr value = key ? convert(association->value(), depth + 1) : nullptr;
            return value ? make(IndexProperty::Pair{std::move(key), std::move(value)}) : nullptr;
        }
        if (const auto *map = dynamic_cast<const CXMap *>(&object)) {
            IndexProperty::Dictionary dictionary;
            for (const ValueMap::Entries::Entry &entry : map->values().entries()) {
                IndexPropertyPtr value = convert(entry.value, depth + 1);
                if (!value)
                    return nullptr;
                // The first value that cannot be converted abandons the whole map.
                dictionary.entries.assign(entry.key, asElement(std::move(value)));
            }
            return make(std::move(dictionary));
        }
        if (const auto *list = dynamic_cast<const CXList *>(&object)) {
            IndexProperty::List converted;
            if (!convertElements(list->values(), converted.elements, depth))
                return nullptr;
            return make(std::move(converted));
        }
        if (const auto *array = dynamic_cast<const CXArray *>(&object)) {
            IndexProperty::Array converted;
            if (!convertElements(array->values(), converted.elements, depth))
                return nullptr;
            return make(std::move(converted));
        }
        return nullptr;
    }

    bool convertElements(const std::vector<ScriptValue> &values, std::vector<IndexPropertyPtr> &elements, int depth)
    {
        // On the first failure the vector is left partly filled; the caller then discards the
        // whole collection.
        elements.reserve(values.size());
        for (const ScriptValue &value : values) {
            IndexPropertyPtr element = convert(value, depth + 1);
            if (!element)
                return false;
            elements.push_back(asElement(std::move(element)));
        }
        return true;
    }

    std::vector<const ScriptObject *> m_open;
};

// Declared ahead because writeRecord and writeElements call each other.
bool writeRecord(const IndexProperty &property, RecordWriter &writer, quint64 baseOffset);

bool writeElements(const std::vector<IndexPropertyPtr> &elements, RecordWriter &writer, quint64 baseOffset)
{
    writer.writeUInt32(quint32(elements.size()));
    for (const IndexPropertyPtr &element : elements)
        if (!writeRecord(*element, writer, baseOffset))
            return false;
    return true;
}

bool writeRecord(const IndexProperty &property, RecordWriter &writer, quint64 baseOffset)
{
    // The kind byte comes first, as the tag the reader switches on. An integer is written as its
    // 32-bit pattern, so -1 goes out as 0xFFFFFFFF and the reader's qint32 cast restores it.
    writer.writeUInt8(quint8(property.kind()));
    return std::visit(
        Overloaded{
            [&](qint32 integer) {
                writer.writeUInt32(quint32(integer));
                return true;
            },
            [&](const QString &text) {
                writer.writeText(text);
                return true;
            },
            [&](const IndexProperty::Pair &pair) {
                return writeRecord(*pair.key, writer, baseOffset) && writeRecord(*pair.value, writer, baseOffset);
            },
            [&](const IndexProperty::Dictionary &dictionary) {
                writer.writeUInt32(quint32(dictionary.entries.size()));
                // Each entry is its key's text and then a full record for the value. The key has
                // no kind byte.
                for (const auto &entry : dictionary.entries.entries()) {
                    writer.writeText(entry.key);
                    if (!writeRecord(*entry.value, writer, baseOffset))
                        return false;
                }
                return true;
            },
            [&](const IndexProperty::List &list) { return writeElements(list.elements, writer, baseOffset); },
            [&](const IndexProperty::Array &array) { return writeElements(array.elements, writer, baseOffset); },
            [&](const IndexProperty::Deferred &deferred) {
                // The inner record is made first, at the offset it will have, so both offsets are known before it.
                const quint64 start = baseOffset + quint64(writer.bytes().size()) + 8;
                // `start` counts the bytes already written, including this record's kind byte,
                // plus 8 for the two offsets. Example: with baseOffset 100 and 5 bytes written,
                // start is 113. The inner record is written with 113 as its base, so its own
                // deferred offsets are also file offsets.
                RecordWriter inner;
                // An unloaded deferred property fails the write, so callers run loadAll before
                // writing.
                if (!deferred.loaded || !writeRecord(*deferred.loaded, inner, start))
                    return false;
                const quint64 end = start + quint64(inner.bytes().size());
                // `start` is below `end`, so this one check keeps both offsets inside 32 bits.
                // With start 113 and a 20-byte inner record, end is 133.
                if (end > 0xFFFFFFFFu)
                    return false;
                writer.writeUInt32(quint32(start));
                writer.writeUInt32(quint32(end));
                writer.writeBytes(inner.bytes());
                return true;
            },
        },
        property.content);
}

// The smallest record (a kind byte and the shortest payload) and the smallest map entry, for checking counts.
constexpr qsizetype MinimumRecordSize = 2;
// Passed to readCount as the fewest bytes each counted item can take, so a count the remaining
// bytes could not hold can be checked against them.
constexpr qsizetype MinimumEntrySize = 1 + MinimumRecordSize;

void readElements(RecordReader &reader, quint64 baseOffset, int depth, std::vector<IndexPropertyPtr> &elements)
{
    const quint32 count = reader.readCount(MinimumRecordSize);
    // Reading stops once the reader fails. IndexRecords::read returns null only with the reader
    // failed, and the caller's final check then discards the collection.
    for (quint32 index = 0; index < count && !reader.failed(); ++index)
        if (IndexPropertyPtr element = IndexRecords::read(reader, baseOffset, depth + 1))
            elements.push_back(std::move(element));
}

} // namespace

IndexPropertyPtr IndexConversion::fromScript(const ScriptValue &value)
{
    // A fresh Conversion each call, so its list of open objects starts empty.
    return Conversion().convert(value, 0);
}

ScriptValue IndexConversion::toScript(IndexProperty &property, DeferredLoader &loader, int depth)
{
    const auto object = [](std::shared_ptr<ScriptObject> made) { return ScriptValue(ScriptObjectPtr(std::move(made))); };
    return std::visit(
        Overloaded{
            [](qint32 integer) { return ScriptValue(int(integer)); },
            [](const QString &text) { return ScriptValue(text); },
            [&](IndexProperty::Pair &pair) {
                return object(std::make_shared<CXAssociation>(toScript(*pair.key, loader, depth + 1),
                                                              toScript(*pair.value, loader, depth + 1)));
            },
            [&](IndexProperty::Dictionary &dictionary) {
                auto map = std::make_shared<CXMap>();
                for (qsizetype index = 0; index < dictionary.entries.size(); ++index) {
                    auto &entry = dictionary.entries.at(index);
                    // A map cannot hold the empty key; such an entry is reachable only through its index file.
                    if (!entry.key.isEmpty())
                        map->values().set(entry.key, toScript(*entry.value, loader, depth + 1));
                }
                return object(map);
            },
            [&](IndexProperty::List &list) {
                auto made = std::make_shared<CXList>();
                for (const IndexPropertyPtr &element : list.elements)
                    made->append(toScript(*element, loader, depth + 1));
                return object(made);
            },
            [&](IndexProperty::Array &array) {
                std::vector<ScriptValue> values;
                values.reserve(array.elements.size());
                for (const IndexPropertyPtr &element : array.elements)
                    values.push_back(toScript(*element, loader, depth + 1));
                return object(std::make_shared<CXArray>(std::move(values)));
            },
            [&](IndexProperty::Deferred &deferred) {
                // The loader gets the deferred node's own depth, and the loaded property is
                // converted one level deeper. A failed load leaves `loaded` null, so a later call
                // tries the file again; this call yields an empty value. A successful load is
                // kept, so the file is read once.
                if (!deferred.loaded)
                    deferred.loaded = loader.loadDeferred(deferred.start, deferred.end, depth);
                return deferred.loaded ? toScript(*deferred.loaded, loader, depth + 1) : ScriptValue();
            },
        },
        property.content);
}

// Stops at the first load that fails. Properties loaded before it stay loaded.
bool IndexConversion::loadAll(IndexProperty &property, DeferredLoader &loader, int depth)
{
    const auto all = [&](std::vector<IndexPropertyPtr> &elements) {
        for (const IndexPropertyPtr &element : elements)
            if (!loadAll(*element, loader, depth + 1))
                return false;
        return true;
    };
    return std::visit(Overloaded{
                          [](qint32) { return true; },
                          [](const QString &) { return true; },
                          [&](IndexProperty::Pair &pair) {
                              return loadAll(*pair.key, loader, depth + 1) && loadAll(*pair.value, loader, depth + 1);
                          },
                          [&](IndexProperty::Dictionary &dictionary) {
                              for (qsizetype index = 0; index < dictionary.entries.size(); ++index)
                                  if (!loadAll(*dictionary.entries.at(index).value, loader, depth + 1))
                                      return false;
                              return true;
                          },
                          [&](IndexProperty::List &list) { return all(list.elements); },
                          [&](IndexProperty::Array &array) { return all(array.elements); },
                          [&](IndexProperty::Deferred &deferred) {
                              if (!deferred.loaded)
                                  deferred.loaded = loader.loadDeferred(deferred.start, deferred.end, depth);
                              return deferred.loaded && loadAll(*deferred.loaded, loader, depth + 1);
                          },
                      },
                      property.content);
}

bool IndexRecords::write(const IndexProperty &property, RecordWriter &writer, quint64 baseOffset)
{
    return writeRecord(property, writer, baseOffset);
}

IndexPropertyPtr IndexRecords::read(RecordReader &reader, quint64 baseOffset, int depth)
{
    // Failing the reader as well as returning null makes every enclosing read fail too, so no
    // partial tree survives a record nested too deep.
    if (depth > MaximumIndexNesting) {
        reader.fail();
        return nullptr;
    }
    const quint8 kind = reader.readUInt8();
    if (reader.failed())
        return nullptr;
    IndexPropertyPtr property;
    // A byte outside the kinds 1 to 7 falls to `default` and fails the reader.
    switch (IndexKind(kind)) {
    case IndexKind::Integer:
        property = make(qint32(reader.readUInt32()));
        break;
    case IndexKind::String:
        property = make(reader.readText());
        break;
    case IndexKind::Association: {
        IndexPropertyPtr key = read(reader, baseOffset, depth + 1);
        // The value is read only after the key succeeded, so a damaged key never leads to reading
        // bytes as a value.
        IndexPropertyPtr value = key ? read(reader, baseOffset, depth + 1) : nullptr;
        if (value)
            property = make(IndexProperty::Pair{std::move(key), std::move(value)});
        break;
    }
    case IndexKind::Map: {
        IndexProperty::Dictionary dictionary;
        const quint32 count = reader.readCount(MinimumEntrySize);
        // Entries are read until the count is reached or the reader fails. After a failure, the
        // property made below is still thrown away by the final check.
        for (quint32 index = 0; index < count && !reader.failed(); ++index) {
            const QString key = reader.readText();
            if (IndexPropertyPtr value = read(reader, baseOffset, depth + 1))
                dictionary.entries.assign(key, std::move(value));
        }
        property = make(std::move(dictionary));
        break;
    }
    case IndexKind::List: {
        IndexProperty::List list;
        readElements(reader, baseOffset, depth, list.elements);
        property = make(std::move(list));
        break;
    }
    case IndexKind::Array: {
        IndexProperty::Array array;
        readElements(reader, baseOffset, depth, array.elements);
        property = make(std::move(array));
        break;
    }
    case IndexKind::Deferred: {
        const quint32 start = reader.readUInt32();
        const quint32 end = reader.readUInt32();
        // `contentStart` is the file offset just after the two offsets. Example: with baseOffset 0
        // and the kind byte at offset 4, the offsets fill 5 to 12, so start must be 13; an end of
        // 33 then needs 20 bytes still in the reader.
        const quint64 contentStart = baseOffset + quint64(reader.position());
        if (reader.failed() || start != contentStart || end <= start
            || quint64(end) > baseOffset + quint64(reader.position() + reader.remaining())) {
            reader.fail();
            break;
        }
        // The inner bytes are stepped over without parsing. The DeferredLoader reads them later
        // from `start` to `end`.
        reader.readBytes(qsizetype(end - start));
        property = make(IndexProperty::Deferred{start, end, nullptr});
        break;
    }
    default:
        reader.fail();
        break;
    }
    // Failure anywhere below, even in a nested read, makes this whole record null.
    return reader.failed() ? nullptr : std::move(property);
}

} // namespace tovan
