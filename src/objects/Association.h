#pragma once

#include "platform/ScriptValue.h"
#include "scripting/ScriptClass.h"

#include <mutex>

namespace tovan {

class ValueRecordReader;
class ValueRecordWriter;

// A pair of values, `key` and `value`, with a name: what map iteration, index files and string searches hand out.
class CXAssociation final : public ScriptObject
{
public:
    CXAssociation() = default;
    CXAssociation(ScriptValue key, ScriptValue value) : m_key(std::move(key)), m_value(std::move(value)) {}

    QString typeName() const override { return QStringLiteral("Association"); }
    // Lets go of the key and the value (a map file read that failed drops the association).
    void releaseHeldValues();
    static const ScriptClass &scriptClass();

    ScriptValue key() const;
    void setKey(const ScriptValue &key);
    ScriptValue value() const;
    void setValue(const ScriptValue &value);
    QString name() const;
    void setName(const QString &name);

    // The stored form inside map files: name, key, value.
    static void writeFields(const CXAssociation &association, ValueRecordWriter &writer);
    static void readFields(CXAssociation &association, ValueRecordReader &reader);

private:
    mutable std::mutex m_mutex;
    ScriptValue m_key;
    ScriptValue m_value;
    QString m_name;
};

} // namespace tovan
