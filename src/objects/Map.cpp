/*
 * Exposes a string-keyed dictionary object to scripts. Its mutators check the key and pass the
 * work to the ValueMap, which holds the entries, while the name is guarded by its own mutex.
 * Iteration runs on positions the ValueMap hands out, and getNext wraps each entry in a new
 * association. writeFields and readFields give the stored form, and reading stops at the first
 * empty key or failed read.
 */
#include "Map.h"

#include "app/MapFile.h"
#include "objects/Association.h"

namespace tovan {

namespace {

// callName is the script-visible call as registered in scriptClass, so the message names the call
// the script made, e.g. "Invalid parameter 1 in call to Map.add()".
ScriptError emptyKeyError(const char *callName)
{
    return {ScriptError::ObjectErrorCode,
            QStringLiteral("Invalid parameter 1 in call to ") + QString::fromLatin1(callName)};
}

} // namespace

// add() and setValue() share this path, so both go through set() and differ only in the call name
// given in the error.
ScriptResult<bool> CXMap::store(const QString &key, const ScriptValue &value, const char *callName)
{
    if (key.isEmpty())
        return emptyKeyError(callName);
    m_values->set(key, value);
    return true;
}

ScriptResult<bool> CXMap::add(const QString &key, const ScriptValue &value)
{
    return store(key, value, "Map.add()");
}

ScriptResult<bool> CXMap::setValue(const QString &key, const ScriptValue &value)
{
    return store(key, value, "Map.setValue()");
}

ScriptResult<bool> CXMap::define(const QString &key, const ScriptValue &item)
{
    if (key.isEmpty())
        return emptyKeyError("Map.define()");
    return m_values->define(key, item);
}

bool CXMap::remove(const QString &key)
{
    return m_values->remove(key);
}

bool CXMap::removeAll()
{
    m_values->clear();
    return true;
}

ScriptValue CXMap::lookup(const QString &key, const ScriptValue &defaultValue) const
{
    if (std::optional<ScriptValue> value = m_values->get(key))
        return *value;
    // A missing second argument yields an empty value rather than the missing marker, so the
    // script never gets a missing value back; an explicit default is returned as given.
    return defaultValue.isMissing() ? ScriptValue() : defaultValue;
}

std::shared_ptr<CXPosition> CXMap::getHeadPosition() const
{
    return m_values->headPosition();
}

ScriptValue CXMap::getNext(const std::shared_ptr<CXPosition> &position) const
{
    std::optional<ValueMap::Entries::Entry> entry = m_values->next(*position);
    if (!entry)
        return {};
    // Each call builds a new association object, so two calls on the same entry give two distinct
    // objects.
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXAssociation>(ScriptValue(entry->key), entry->value)));
}

int CXMap::count() const
{
    return m_values->count();
}

QString CXMap::name() const
{
    std::lock_guard lock(m_nameMutex);
    return m_name;
}

void CXMap::setName(const QString &name)
{
    std::lock_guard lock(m_nameMutex);
    m_name = name;
}

void CXMap::writeFields(const CXMap &map, ValueRecordWriter &writer)
{
    writer.writeText(map.name());
    for (const ValueMap::Entries::Entry &entry : map.values().entries()) {
        writer.writeText(entry.key);
        writer.writeValue(entry.value);
    }
    writer.writeText(QString());
}

void CXMap::readFields(CXMap &map, ValueRecordReader &reader)
{
    map.setName(reader.readText());
    // A failed read at any point ends the loop, and the entries read before it are kept; a pair
    // whose value failed to read is dropped.
    while (!reader.failed()) {
        const QString key = reader.readText();
        // An empty key is the terminator, and a failed key read also stops, so no value is read
        // after a broken key.
        if (key.isEmpty() || reader.failed())
            break;
        const ScriptValue value = reader.readValue();
        if (!reader.failed())
            map.values().set(key, value);
    }
}

// Built once, on first use, as a function-local static; each entry gives the script member name,
// the call name used in errors, the C++ member and the kinds of its parameters.
const ScriptClass &CXMap::scriptClass()
{
    using namespace param;
    static const ScriptClass mapClass({
        readWrite<CXMap>(QStringLiteral("name"), QStringLiteral("Map.name"), &CXMap::name, &CXMap::setName,
                         RequiredString{}),
        readOnly<CXMap>(QStringLiteral("count"), &CXMap::count),
        method<CXMap>(QStringLiteral("add"), QStringLiteral("Map.add()"), &CXMap::add, RequiredString{}, Value{}),
        method<CXMap>(QStringLiteral("setValue"), QStringLiteral("Map.setValue()"), &CXMap::setValue,
                      RequiredString{}, Value{}),
        method<CXMap>(QStringLiteral("define"), QStringLiteral("Map.define()"), &CXMap::define, RequiredString{},
                      Value{}),
        method<CXMap>(QStringLiteral("remove"), QStringLiteral("Map.remove()"), &CXMap::remove, RequiredString{}),
        method<CXMap>(QStringLiteral("removeAll"), QStringLiteral("Map.removeAll()"), &CXMap::removeAll),
        method<CXMap>(QStringLiteral("lookup"), QStringLiteral("Map.lookup()"), &CXMap::lookup, RequiredString{},
                      Value{}),
        method<CXMap>(QStringLiteral("getHeadPosition"), QStringLiteral("Map.getHeadPosition()"),
                      &CXMap::getHeadPosition),
        method<CXMap>(QStringLiteral("getNext"), QStringLiteral("Map.getNext"), &CXMap::getNext,
                      RequiredObject<CXPosition>{QStringLiteral("Position")}),
    });
    return mapClass;
}

} // namespace tovan
