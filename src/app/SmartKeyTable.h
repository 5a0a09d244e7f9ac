#pragma once

#include <QList>
#include <QString>

namespace tovan {

// A script that answers a typed key sequence in editors of one document type.
struct SmartKeyEntry
{
    QString eventString;  // the typed text that fires it, compared with case
    QString handlerPath;  // absolute path of the handler script
    QString title;        // shown in the Smart Keys list
    bool active = true;
};

// A document type's smart keys, one entry per event string, in the order they were first registered.
class SmartKeyTable
{
public:
    // Adds the entry, or updates the one with the same event string in place (keeping its position).
    void put(const SmartKeyEntry &entry)
    {
        if (SmartKeyEntry *existing = find(entry.eventString))
            *existing = entry;
        else
            m_entries.append(entry);
    }
    SmartKeyEntry *find(const QString &eventString)
    {
        for (SmartKeyEntry &entry : m_entries)
            if (entry.eventString == eventString)
                return &entry;
        return nullptr;
    }
    const SmartKeyEntry *find(const QString &eventString) const
    {
        return const_cast<SmartKeyTable *>(this)->find(eventString);
    }
    const QList<SmartKeyEntry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<SmartKeyEntry> m_entries;
};

} // namespace tovan
