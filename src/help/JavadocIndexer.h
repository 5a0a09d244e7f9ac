#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

namespace tovan {

class OutputSink;

// Turns the API documentation the JDK's documentation tool writes (a `docs/api` folder) into a help index file:
// `Title`, `Files` (pages), `Items` (topics: pages as `n`, members as `n#<anchor>`), `Keywords` and
// `SortedKeywords` (simple, nested and qualified type names, packages, modules, members and `Type.member`),
// `Content` (module → package → types), `DocumentFolder` (the api folder) and `Topics` (keyword → list of title →
// page path below the api folder, so that a script reads one entry rather than all items).
class JavadocIndexer
{
public:
    // The JDK's api folder: `$JAVA_HOME/docs/api`, else the one beside the `javac` on the PATH; empty when neither
    // has one.
    static QString jdkApiFolder();
    // Whether the index at `indexPath` is missing or older than the documentation it was made from.
    static bool isStale(const QString &apiFolder, const QString &indexPath);
    // Reads the documentation and writes the index; false (with a warning) when the folder holds no
    // documentation or the index cannot be written. A damaged search index is used as far as it is whole, with
    // one warning naming it.
    // A set `cancel` ends the work early; nothing is written then.
    static bool build(const QString &apiFolder, const QString &indexPath, OutputSink &output,
                      const std::atomic_bool *cancel = nullptr);
    // The files the index is made from, below the api folder.
    static const QStringList &sourceFiles();
};

} // namespace tovan
