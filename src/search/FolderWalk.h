#pragma once

#include "search/FileMask.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace tovan {

// Walks a folder tree in a fixed order (the entries of each folder sorted by name, files and folders as they come)
// and hands every file whose name matches one of the masks to `onFile`. Symbolic links are followed and each real
// folder is walked once; entries known to be pipes, devices or sockets are passed over.
class FolderWalk
{
public:
    // `fileTypes`: masks with "*" and "?" separated by ";", letters compared without regard to case.
    FolderWalk(const QString &fileTypes, bool subFolders, const std::atomic<bool> &stopRequested);

    void walk(const QByteArray &folder, const std::function<void(const QByteArray &path)> &onFile);

private:
    bool matchesMask(const QByteArray &name) const;

    std::vector<FileMask> m_masks;
    const bool m_subFolders;
    const std::atomic<bool> &m_stopRequested;
    std::set<std::pair<dev_t, ino_t>> m_visited;
};

} // namespace tovan
