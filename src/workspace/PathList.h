#pragma once

#include <QSet>
#include <QStringList>

namespace tovan {

// An ordered set of paths: kept in the order they came, looked up by hash (file lists run to tens of thousands).
class PathList
{
public:
    bool contains(const QString &path) const { return m_index.contains(path); }
    bool add(const QString &path);
    bool remove(const QString &path);
    void clear();
    const QStringList &paths() const { return m_paths; }
    qsizetype size() const { return m_paths.size(); }
    bool isEmpty() const { return m_paths.isEmpty(); }

    friend bool operator==(const PathList &a, const PathList &b) { return a.m_paths == b.m_paths; }

private:
    QStringList m_paths;
    QSet<QString> m_index;
};

} // namespace tovan
