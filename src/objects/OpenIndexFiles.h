#pragma once

#include "platform/ScriptValue.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

namespace tovan {

class CXIndexFile;
class OutputSink;

// The index files scripts opened, one object per file for the whole session, so every script gets the same one.
// A relative name lives in the given folder. Safe to call from script threads.
class OpenIndexFiles
{
public:
    OpenIndexFiles(QString directory, OutputSink &output);
    ~OpenIndexFiles();

    // ".index" is added to a name without extension; another extension is an error. Null when the file can be
    // neither read nor made (or the name is empty).
    ScriptResult<std::shared_ptr<CXIndexFile>> get(const QString &name, bool create);
    // Clean-up at exit: every object is let go, saving its changes.
    void releaseAll();

private:
    const QString m_directory;
    OutputSink &m_output;
    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<CXIndexFile>> m_files;
};

} // namespace tovan
