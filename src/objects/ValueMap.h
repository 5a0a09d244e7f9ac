#pragma once

#include "objects/KeyedEntries.h"
#include "objects/Position.h"
#include "platform/ScriptValue.h"

#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace tovan {

// A dictionary from text keys (exact, case-sensitive) to script values behind one lock, so that scripts on several
// threads may share it: the contents of a Map object, and the process-wide globals that Map views of them reach.
// Values are copied in and out; replaced and removed values are let go outside the lock, since releasing an object
// may run its code. Positions over it stay safe however it changes (see EntryTracker).
class ValueMap
{
public:
    ValueMap();

    // Stores a copy under the key, replacing any earlier value.
    void set(const QString &key, const ScriptValue &value);
    // Stores a copy only when the key is missing; false otherwise.
    bool define(const QString &key, const ScriptValue &value);
    std::optional<ScriptValue> get(const QString &key) const;
    // True when a value was stored and is now gone.
    bool remove(const QString &key);
    bool contains(const QString &key) const;
    QStringList keys() const;
    int count() const;
    void clear();

    using Entries = KeyedEntries<ScriptValue>;
    // A copy of every entry, in iteration order.
    std::vector<Entries::Entry> entries() const;

    // Iteration by positions: a position before the first entry, and the entry at a position, which then moves on
    // (and designates nothing after the last entry). Nothing for a position of another dictionary or one the
    // dictionary's changes left behind.
    std::shared_ptr<CXPosition> headPosition() const;
    std::optional<Entries::Entry> next(CXPosition &position) const;

private:
    mutable std::mutex m_mutex;
    Entries m_entries;
    std::shared_ptr<EntryTracker> m_tracker;
};

} // namespace tovan
