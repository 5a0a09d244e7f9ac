#pragma once

#include "platform/ScriptValue.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace tovan {

// The process-wide named values every script shares (Host.setGlobal, Host.getGlobal, the globals Map), also
// reached from worker threads. Values are copied in and out under one lock.
class ScriptGlobals
{
public:
    // Replaces any earlier value.
    void set(const QString &key, const ScriptValue &value);
    std::optional<ScriptValue> get(const QString &key) const;
    // True when a value was stored and is now gone.
    bool remove(const QString &key);
    bool contains(const QString &key) const;
    QStringList keys() const;
    int count() const;
    // Clean-up at exit: the values are released outside the lock, since releasing an object may run its code.
    void clear();

private:
    mutable std::mutex m_mutex;
    QHash<QString, ScriptValue> m_values;
};

} // namespace tovan
