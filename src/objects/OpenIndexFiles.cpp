/*
 * Keeps one index-file object per cleaned absolute path, so repeated get() calls for the same file
 * share it. The mutex guards the table through both lookup and opening, and releaseAll() empties
 * it at exit.
 */
#include "OpenIndexFiles.h"

#include "objects/IndexFile.h"

#include <QDir>
#include <QFileInfo>

namespace tovan {

OpenIndexFiles::OpenIndexFiles(QString directory, OutputSink &output)
    : m_directory(std::move(directory)), m_output(output)
{
}

OpenIndexFiles::~OpenIndexFiles() = default;

ScriptResult<std::shared_ptr<CXIndexFile>> OpenIndexFiles::get(const QString &name, bool create)
{
    if (name.isEmpty())
        return std::shared_ptr<CXIndexFile>();
    QString fileName = QString(name).replace(u'\\', u'/');
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        fileName += QStringLiteral(".index");
    else if (suffix != QLatin1StringView("index"))
        return ScriptError{ScriptError::ObjectErrorCode, QStringLiteral("Parameter 1 \"\n") + name
                                                             + QStringLiteral("\" in call to getIndexFile() is not an .index file")};
    // The key is the cleaned absolute path, so "a.index", "./a.index" and the folder path plus
    // "/a.index" share one entry; backslashes were already turned into slashes above.
    const QString key = QDir::cleanPath(QDir::isAbsolutePath(fileName) ? fileName : m_directory + u'/' + fileName);
    std::lock_guard lock(m_mutex);
    if (std::shared_ptr<CXIndexFile> open = m_files.value(key))
        return open;
    std::shared_ptr<CXIndexFile> file = CXIndexFile::open(fileName, create, m_directory, m_output);
    if (file)
        m_files.insert(key, file);
    return file;
}

void OpenIndexFiles::releaseAll()
{
    // Declared before the lock, so it is destroyed after the lock is released: the file objects
    // swapped into it are let go outside the mutex.
    QHash<QString, std::shared_ptr<CXIndexFile>> released;
    std::lock_guard lock(m_mutex);
    released.swap(m_files);
}

} // namespace tovan
