#pragma once

#include "objects/ValueMap.h"
#include "scripting/ScriptClass.h"

#include <memory>
#include <mutex>

namespace tovan {

class ValueRecordReader;
class ValueRecordWriter;

// A string-keyed dictionary of values with a name. It owns its dictionary, or is a view of one owned elsewhere
// (the process globals): a view's changes go straight to that dictionary, which outlives the view.
class CXMap final : public ScriptObject
{
public:
    CXMap() : m_values(std::make_shared<ValueMap>()) {}
    explicit CXMap(std::shared_ptr<ValueMap> viewed) : m_values(std::move(viewed)) {}

    QString typeName() const override { return QStringLiteral("Map"); }
    static const ScriptClass &scriptClass();

    // The empty key is refused: the stored form ends a map at an empty key, so such an entry could not come back.
    ScriptResult<bool> add(const QString &key, const ScriptValue &value);
    ScriptResult<bool> setValue(const QString &key, const ScriptValue &value);
    ScriptResult<bool> define(const QString &key, const ScriptValue &item);
    bool remove(const QString &key);
    bool removeAll();
    ScriptValue lookup(const QString &key, const ScriptValue &defaultValue) const;
    std::shared_ptr<CXPosition> getHeadPosition() const;
    // A new association of the entry's key and value; empty when the position designates no entry of this map.
    ScriptValue getNext(const std::shared_ptr<CXPosition> &position) const;
    int count() const;
    QString name() const;
    void setName(const QString &name);

    ValueMap &values() const { return *m_values; }

    // The stored form inside map files: name, each key and value, an empty key as the end.
    static void writeFields(const CXMap &map, ValueRecordWriter &writer);
    static void readFields(CXMap &map, ValueRecordReader &reader);

private:
    ScriptResult<bool> store(const QString &key, const ScriptValue &value, const char *callName);

    const std::shared_ptr<ValueMap> m_values;
    mutable std::mutex m_nameMutex;
    QString m_name;
};

} // namespace tovan
