#include "MapFileService.h"

#include "platform/OutputSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <optional>

namespace tovan {

namespace {

ScriptError notAMapFile(const QString &call, const QString &name)
{
    return {ScriptError::ObjectErrorCode,
            QStringLiteral("Parameter 1 \"\n") + name + QStringLiteral("\" in call to ") + call
                + QStringLiteral("() is not a .map file")};
}

// The file name a map file name stands for: "\" read as "/", ".map" added when the last component has no
// extension. Nothing when it has another extension.
std::optional<QString> mapFileName(const QString &name)
{
    QString fileName = name;
    fileName.replace(u'\\', u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < fileName.lastIndexOf(u'/'))
        return fileName + QStringLiteral(".map");
    if (QStringView(fileName).sliced(dot + 1).compare(u"map", Qt::CaseInsensitive) == 0)
        return fileName;
    return std::nullopt;
}

} // namespace

MapFileService::MapFileService(QString dataDirectory, OutputSink &output)
    : m_dataDirectory(std::move(dataDirectory)), m_output(output)
{
}

MapFileService::~MapFileService() = default;

QString MapFileService::resolvePath(const QString &fileName) const
{
    QString path = fileName;
    path.replace(u'\\', u'/');
    if (QDir::isRelativePath(path))
        path = m_dataDirectory + u'/' + path;
    return QDir::cleanPath(QDir(path).absolutePath());
}

QString MapFileService::cacheKey(const QString &path) const
{
    // The folder is resolved through links, so that two routes to one file share one object; the file itself may
    // not exist yet.
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.path()).canonicalFilePath();
    return folder.isEmpty() ? path : folder + u'/' + file.fileName();
}

ScriptResult<std::shared_ptr<MapFile>> MapFileService::getMapFile(const QString &name, bool create, bool empty)
{
    if (name.isEmpty())
        return std::shared_ptr<MapFile>();
    const std::optional<QString> fileName = mapFileName(name);
    if (!fileName)
        return notAMapFile(QStringLiteral("getMapFile"), name);
    return open(*fileName, create, empty);
}

ScriptResult<ScriptValue> MapFileService::getMapFileValue(const QString &name, const QString &key,
                                                          const ScriptValue &defaultValue)
{
    const std::optional<QString> fileName = mapFileName(name);
    if (!fileName)
        return notAMapFile(QStringLiteral("getMapFileValue"), name);
    const std::shared_ptr<MapFile> mapFile = name.isEmpty() ? nullptr : open(*fileName, true, false);
    return mapFile ? mapFile->lookup(key, defaultValue) : defaultValue;
}

ScriptResult<bool> MapFileService::deleteMapFile(const QString &name)
{
    const std::optional<QString> fileName = mapFileName(name);
    if (!fileName)
        return notAMapFile(QStringLiteral("deleteMapFile"), name);
    if (name.isEmpty())
        return false;
    const QString path = resolvePath(*fileName);
    QFile file(path);
    if (file.exists()) {
        // Overwritten in place, not truncated: an empty name and the terminator make it read back as an empty map.
        if (!file.open(QIODevice::ReadWrite) || file.write(QByteArray(2, '\0')) != 2 || !file.flush()) {
            m_output.output(QStringLiteral("Warning: cannot empty the map file \"%1\": %2").arg(path, file.errorString()));
            return false;
        }
    }
    QMutexLocker lock(&m_mutex);
    // An object still open on the file must not write its old entries back at exit.
    if (const std::shared_ptr<MapFile> cached = m_cache.value(cacheKey(path)))
        cached->adoptEmptiedFile();
    return true;
}

std::shared_ptr<MapFile> MapFileService::open(const QString &fileName, bool create, bool empty)
{
    const QString path = resolvePath(fileName);
    const QString key = cacheKey(path);
    {
        QMutexLocker lock(&m_mutex);
        if (std::shared_ptr<MapFile> cached = m_cache.value(key))
            return cached;
    }
    // Read without the lock held: reading may report to the output, which may wait for the user-interface thread.
    auto mapFile = std::make_shared<MapFile>(path, m_objectRecords, m_output);
    const bool ready = create && empty ? mapFile->createFile() : mapFile->load() || (create && mapFile->createFile());
    QMutexLocker lock(&m_mutex);
    // Another thread may have opened the same file meanwhile; its object is the one everybody shares.
    if (std::shared_ptr<MapFile> cached = m_cache.value(key))
        return cached;
    if (!ready)
        return nullptr;
    m_cache.insert(key, mapFile);
    return mapFile;
}

void MapFileService::releaseAll()
{
    QHash<QString, std::shared_ptr<MapFile>> released;
    {
        QMutexLocker lock(&m_mutex);
        released.swap(m_cache);
    }
    for (const std::shared_ptr<MapFile> &mapFile : std::as_const(released))
        if (mapFile->isModified())
            mapFile->save();
}

} // namespace tovan
