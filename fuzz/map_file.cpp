// Reads arbitrary bytes as a map file, writes what was read and reads that back. Reading must never crash, hang or
// trust a length it cannot check; what was read must be written so that it reads back whole.
#include "app/MapFile.h"
#include "objects/Array.h"
#include "objects/Association.h"
#include "objects/Collections.h"
#include "objects/List.h"
#include "objects/Map.h"
#include "platform/OutputSink.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <unordered_set>

using namespace tovan;

namespace {

class DiscardedOutput final : public OutputSink
{
public:
    void output(const QString &, OutputKind) override {}
};

// Empties every collection reachable from the values, so that reference cycles read from hostile bytes are broken
// after each input.
void breakCycles(std::vector<ScriptValue> pending)
{
    std::unordered_set<const ScriptObject *> visited;
    while (!pending.empty()) {
        const ScriptObjectPtr object = pending.back().object();
        pending.pop_back();
        if (!object || !visited.insert(object.get()).second)
            continue;
        std::vector<ScriptValue> held;
        if (auto *list = dynamic_cast<CXList *>(object.get())) {
            held = list->values();
            list->removeAll();
        } else if (auto *map = dynamic_cast<CXMap *>(object.get())) {
            for (const ValueMap::Entries::Entry &entry : map->values().entries())
                held.push_back(entry.value);
            map->removeAll();
        } else if (auto *array = dynamic_cast<CXArray *>(object.get())) {
            held = array->values();
            array->removeAll();
        } else if (auto *association = dynamic_cast<CXAssociation *>(object.get())) {
            held = {association->key(), association->value()};
            association->setKey({});
            association->setValue({});
        }
        std::move(held.begin(), held.end(), std::back_inserter(pending));
    }
}

const ObjectRecordRegistry &objectRecords()
{
    static const ObjectRecordRegistry registry = [] {
        ObjectRecordRegistry made;
        ScriptClassRegistry scriptClasses;
        registerCollectionClasses(scriptClasses, made);
        return made;
    }();
    return registry;
}

std::vector<ScriptValue> valuesOf(const MapFile &mapFile)
{
    std::vector<ScriptValue> values;
    MapFilePosition position = mapFile.getHeadPosition();
    while (const std::optional<MapFile::Entry> entry = mapFile.getNext(position))
        values.push_back(entry->value);
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DiscardedOutput output;
    MapFile read(QStringLiteral("fuzz.map"), objectRecords(), output);
    read.deserialise(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));

    MapFile reread(QStringLiteral("fuzz.map"), objectRecords(), output);
    const bool whole = reread.deserialise(read.serialise());
    const bool same = whole && reread.name() == read.name() && reread.count() == read.count();
    breakCycles(valuesOf(read));
    breakCycles(valuesOf(reread));
    if (!same)
        std::abort();
    return 0;
}
