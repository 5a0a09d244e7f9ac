#pragma once

#include "help/HelpIndex.h"

#include <QStringList>

#include <atomic>

#include <functional>
#include <memory>

namespace tovan {

class OutputSink;

struct HelpIndexPlaces
{
    QStringList indexFolders;  // where index files are found: the tree's Documents, and the user's twin
    QString writableFolder;    // where made indexes go (the first writable of them)
    QString cacheFolder;       // MasterIndex.bin and MasterIndex.set (the Data folder)
    QStringList javadocFolders; // API documentation folders to index: the JDK's and the user's [Help] list
    const std::atomic_bool *cancel = nullptr; // set when the build is no longer wanted (the program ends)
};

// The document folder of an index file, by its name (the `onGetDocumentFolder.script` event); empty leaves the
// file out of the set.
using DocumentFolderOf = std::function<QString(const QString &fileName)>;

// Builds the help set on the calling thread (a worker): indexes missing or older API documentation, gathers the
// `.index` files (never `master.index`), asks each one's document folder, orders them by path case-insensitively,
// keeps at most 254 (one notice for the rest), and reads the merged list from the cache when it was made for
// exactly these files, else merges and caches it.
std::shared_ptr<HelpIndex> buildHelpIndex(const HelpIndexPlaces &places, const DocumentFolderOf &documentFolderOf,
                                          OutputSink &output);

// The index file an API documentation folder becomes: `jdk-<version>.index` for a JDK's, else named after the
// folder that holds it.
QString javadocIndexName(const QString &apiFolder);

} // namespace tovan
