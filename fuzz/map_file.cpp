// Reads arbitrary bytes as a map file, writes what was read and reads that back. Reading must never crash, hang or
// trust a length it cannot check; what was read must be written so that it reads back whole.
#include "app/MapFile.h"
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

class StoredList;
// Every list alive, so that reference cycles among lists read from hostile bytes can be broken after each input,
// including lists of entries that damage kept out of the map.
std::unordered_set<StoredList *> liveLists;

// Stands in for the collection classes: a name and a sequence of values, the stored form of a list.
class StoredList final : public ScriptObject
{
public:
    StoredList() { liveLists.insert(this); }
    ~StoredList() override { liveLists.erase(this); }
    QString typeName() const override { return QStringLiteral("List"); }
    QString name;
    std::vector<ScriptValue> elements;
};

void writeList(const StoredList &list, ValueRecordWriter &writer)
{
    writer.writeText(list.name);
    writer.writeInt32(qint32(list.elements.size()));
    for (const ScriptValue &element : list.elements)
        writer.writeValue(element);
}

void readList(StoredList &list, ValueRecordReader &reader)
{
    list.name = reader.readText();
    const quint32 count = reader.records().readCount(2);
    for (quint32 i = 0; i < count && !reader.failed(); ++i)
        list.elements.push_back(reader.readValue());
}

void breakCycles()
{
    std::vector<ScriptValue> released;
    for (StoredList *list : liveLists) {
        std::move(list->elements.begin(), list->elements.end(), std::back_inserter(released));
        list->elements.clear();
    }
    // Lists die here, after the walk over the set they leave.
}

const ObjectRecordRegistry &objectRecords()
{
    static const ObjectRecordRegistry registry = [] {
        ObjectRecordRegistry made;
        made.registerClass<StoredList>(QStringLiteral("CXList"), writeList, readList);
        return made;
    }();
    return registry;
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
    breakCycles();
    if (!same)
        std::abort();
    return 0;
}
