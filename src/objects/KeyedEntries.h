#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tovan {

// Entries under text keys (exact, case-sensitive) in a vector with an index by key, so that lookup, removal and
// iteration by entry index are all constant-time. The order is neither sorted nor the insertion order (a removal
// moves the last entry into the gap), but it stays the same while no key is added or removed.
template <typename V>
class KeyedEntries
{
public:
    struct Entry {
        QString key;
        V value;
    };

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry &at(qsizetype index) const { return m_entries[std::size_t(index)]; }
    Entry &at(qsizetype index) { return m_entries[std::size_t(index)]; }
    const std::vector<Entry> &entries() const { return m_entries; }

    const V *find(const QString &key) const
    {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &m_entries[std::size_t(*found)].value;
    }
    V *find(const QString &key)
    {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &m_entries[std::size_t(*found)].value;
    }

    // Stores the value under the key; the replaced value, if there was one, is handed back so that the caller can
    // let it go outside any lock.
    std::optional<V> assign(const QString &key, V value)
    {
        if (V *existing = find(key))
            return std::exchange(*existing, std::move(value));
        m_index.insert(key, size());
        m_entries.push_back(Entry{key, std::move(value)});
        return std::nullopt;
    }
    // Stores the value only when the key is missing.
    bool insertNew(const QString &key, V value)
    {
        if (m_index.contains(key))
            return false;
        assign(key, std::move(value));
        return true;
    }
    // Removes the entry and hands its value back.
    std::optional<V> take(const QString &key)
    {
        const auto found = m_index.constFind(key);
        if (found == m_index.cend())
            return std::nullopt;
        const qsizetype position = *found;
        m_index.erase(found);
        V value = std::move(m_entries[std::size_t(position)].value);
        if (position != size() - 1) {
            m_entries[std::size_t(position)] = std::move(m_entries.back());
            m_index[m_entries[std::size_t(position)].key] = position;
        }
        m_entries.pop_back();
        return value;
    }
    // Empties the entries, handing them back.
    std::vector<Entry> takeAll()
    {
        m_index.clear();
        return std::exchange(m_entries, {});
    }

private:
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

} // namespace tovan
