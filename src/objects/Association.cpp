/*
 * Implements the script-visible Association, a name, a key and a value each read and written under
 * one mutex. The setters copy the new value before locking and swap it in, so the old value is
 * destroyed after the unlock. writeFields and readFields store the three fields as name, key,
 * value, and that order must stay the same in both. releaseHeldValues empties the key and value,
 * leaving the name.
 */
#include "Association.h"

#include "app/MapFile.h"

#include <utility>

namespace tovan {

ScriptValue CXAssociation::key() const
{
    std::lock_guard lock(m_mutex);
    return m_key;
}

void CXAssociation::setKey(const ScriptValue &key)
{
    // Holds the old key after the swap; it is destroyed after the guard, since it was declared
    // first.
    ScriptValue replaced = key;
    std::lock_guard lock(m_mutex);
    std::swap(m_key, replaced);
}

ScriptValue CXAssociation::value() const
{
    std::lock_guard lock(m_mutex);
    return m_value;
}

void CXAssociation::setValue(const ScriptValue &value)
{
    ScriptValue replaced = value;
    std::lock_guard lock(m_mutex);
    std::swap(m_value, replaced);
}

QString CXAssociation::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void CXAssociation::setName(const QString &name)
{
    std::lock_guard lock(m_mutex);
    m_name = name;
}

void CXAssociation::writeFields(const CXAssociation &association, ValueRecordWriter &writer)
{
    // Each getter takes and releases the lock separately, so the three fields are not read as one
    // consistent snapshot.
    writer.writeText(association.name());
    writer.writeValue(association.key());
    writer.writeValue(association.value());
}

void CXAssociation::releaseHeldValues()
{
    ScriptValue key;
    ScriptValue value;
    {
        std::lock_guard lock(m_mutex);
        // Each field is left holding an empty value, and its old contents move into the locals.
        key = std::exchange(m_key, {});
        value = std::exchange(m_value, {});
    }
    // Released outside the lock: the last reference to an object may lead back here.
}

void CXAssociation::readFields(CXAssociation &association, ValueRecordReader &reader)
{
    // The fields are read in the order writeFields wrote them, each going through its locking
    // setter.
    association.setName(reader.readText());
    association.setKey(reader.readValue());
    association.setValue(reader.readValue());
}

const ScriptClass &CXAssociation::scriptClass()
{
    using namespace param;
    static const ScriptClass associationClass({
        readWrite<CXAssociation>(QStringLiteral("key"), QStringLiteral("Association.key"), &CXAssociation::key,
                                 &CXAssociation::setKey, Value{}),
        readWrite<CXAssociation>(QStringLiteral("value"), QStringLiteral("Association.value"), &CXAssociation::value,
                                 &CXAssociation::setValue, Value{}),
        readWrite<CXAssociation>(QStringLiteral("name"), QStringLiteral("Association.name"), &CXAssociation::name,
                                 &CXAssociation::setName, RequiredString{}),
    });
    return associationClass;
}

} // namespace tovan
