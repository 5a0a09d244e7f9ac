/*
 * Keeps m_paths and m_index in step. add appends only unseen paths, remove drops a path from both,
 * and each returns whether anything changed.
 */
#include "PathList.h"

namespace tovan {

bool PathList::add(const QString &path)
{
    if (m_index.contains(path))
        return false;
    m_index.insert(path);
    m_paths.append(path);
    return true;
}

bool PathList::remove(const QString &path)
{
    if (!m_index.remove(path))
        return false;
    m_paths.removeOne(path);
    return true;
}

void PathList::clear()
{
    m_paths.clear();
    m_index.clear();
}

} // namespace tovan
