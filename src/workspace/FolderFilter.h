#pragma once

#include <QString>

namespace tovan {

// The file types a folder tree lists: extensions each followed by ".", such as ".txt.script.". A file passes when
// its lower-cased extension and "." match one entry whole (".t." never matches inside ".txt."); a name without an
// extension never passes. A folder is listed when something below it passes, searched until the first hit.
class FolderFilter
{
public:
    explicit FolderFilter(QString types);

    static FolderFilter toolsTree();
    // The other folder trees: the common types and the tree's extra type (".pdoc", ".pxv").
    static FolderFilter folderTree(const QString &extraType);

    bool passes(const QString &fileName) const;
    bool folderHasContent(const QString &folderPath) const;
    const QString &types() const { return m_types; }

private:
    QString m_types;
};

} // namespace tovan
