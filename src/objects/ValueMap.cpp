/*
 * Keeps script map entries in key order behind a mutex, together with an EntryTracker shared with
 * the positions it hands out. Adding, removing or clearing entries reports the new size to the
 * tracker. next accepts a position only when it belongs to this map's tracker and carries the
 * tracker's current generation, so a walk started with headPosition stops once entries are added
 * or removed.
 */
#include "ValueMap.h"

namespace tovan {

ValueMap::ValueMap() : m_tracker(std::make_shared<EntryTracker>()) {}

void ValueMap::set(const QString &key, const ScriptValue &value)
{
    // Declared before the lock so that a replaced value is freed after the mutex is released.
    std::optional<ScriptValue> replaced;
    std::lock_guard lock(m_mutex);
    replaced = m_entries.assign(key, value);
    // Replacing the value of an existing key leaves the tracker alone, so walks in progress stay
    // valid.
    if (!replaced)
        m_tracker->changed(m_entries.size());
}

bool ValueMap::define(const QString &key, const ScriptValue &value)
{
    std::lock_guard lock(m_mutex);
    // Unlike set, define never overwrites: an existing key leaves the map untouched and returns
    // false.
    if (!m_entries.insertNew(key, value))
        return false;
    m_tracker->changed(m_entries.size());
    return true;
}

std::optional<ScriptValue> ValueMap::get(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const ScriptValue *value = m_entries.find(key);
    return value ? std::optional<ScriptValue>(*value) : std::nullopt;
}

bool ValueMap::remove(const QString &key)
{
    std::optional<ScriptValue> removed;
    std::lock_guard lock(m_mutex);
    removed = m_entries.take(key);
    if (!removed)
        return false;
    m_tracker->changed(m_entries.size());
    return true;
}

bool ValueMap::contains(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_entries.find(key) != nullptr;
}

QStringList ValueMap::keys() const
{
    std::lock_guard lock(m_mutex);
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const Entries::Entry &entry : m_entries.entries())
        keys << entry.key;
    return keys;
}

int ValueMap::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

void ValueMap::clear()
{
    // The taken entries are freed after the lock is released, as in set and remove.
    std::vector<Entries::Entry> released;
    std::lock_guard lock(m_mutex);
    released = m_entries.takeAll();
    m_tracker->changed(0);
}

std::vector<ValueMap::Entries::Entry> ValueMap::entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.entries();
}

std::shared_ptr<CXPosition> ValueMap::headPosition() const
{
    return std::make_shared<CXPosition>(KeyedPlace{m_tracker, KeyedPlace::BeforeFirst, 0});
}

std::optional<ValueMap::Entries::Entry> ValueMap::next(CXPosition &position) const
{
    const std::optional<KeyedPlace> place = keyedPlaceIn(position, m_tracker);
    if (!place)
        return std::nullopt;
    std::optional<Entries::Entry> entry;
    PositionPlace moved;
    {
        std::lock_guard lock(m_mutex);
        const quint64 generation = m_tracker->generation.load();
        // BeforeFirst positions skip the generation check, so a fresh head position works no
        // matter how often the map has changed.
        const bool fromStart = place->index == KeyedPlace::BeforeFirst;
        const qsizetype index = fromStart ? 0 : place->index;
        if ((!fromStart && place->generation != generation) || index >= m_entries.size())
            return std::nullopt;
        entry = m_entries.at(index);
        // When the last entry is returned, moved stays default-constructed and the position is
        // left with no further place.
        if (index + 1 < m_entries.size())
            moved = KeyedPlace{m_tracker, index + 1, generation};
    }
    position.setPlace(std::move(moved));
    return entry;
}

} // namespace tovan
