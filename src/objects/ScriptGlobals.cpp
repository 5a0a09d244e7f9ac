/*
 * Stores the shared named values in a QHash behind one mutex. Every method copies values in or
 * out, and the ones that drop values release them only after the lock is gone.
 */
#include "ScriptGlobals.h"

namespace tovan {

void ScriptGlobals::set(const QString &key, const ScriptValue &value)
{
    // Declared before the lock, so it is destroyed after the lock is released and the old value is
    // freed outside the mutex.
    ScriptValue replaced;
    std::lock_guard lock(m_mutex);
    ScriptValue &slot = m_values[key];
    replaced = std::exchange(slot, value);
}

std::optional<ScriptValue> ScriptGlobals::get(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return found.value();
}

bool ScriptGlobals::remove(const QString &key)
{
    // Same ordering as in set: the removed value outlives the lock.
    ScriptValue removed;
    std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return false;
    removed = std::move(found.value());
    m_values.erase(found);
    return true;
}

bool ScriptGlobals::contains(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

QStringList ScriptGlobals::keys() const
{
    std::lock_guard lock(m_mutex);
    return m_values.keys();
}

int ScriptGlobals::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_values.size());
}

void ScriptGlobals::clear()
{
    // Swapping into an empty local hash leaves m_values empty, and the old values are freed once
    // the lock has been released.
    QHash<QString, ScriptValue> released;
    std::lock_guard lock(m_mutex);
    released.swap(m_values);
}

} // namespace tovan
