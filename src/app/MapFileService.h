#pragma once

#include "app/MapFile.h"
#include "platform/ScriptValue.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

namespace tovan {

class OutputSink;

// Opens map files by name and keeps one object per file for the whole session, so every script and the IDE share
// it. A bare (relative) name lives in the Data folder; the cache is keyed by the resolved absolute path, so two
// spellings of one file give one object. Safe to call from script threads.
class MapFileService
{
public:
    MapFileService(QString dataDirectory, OutputSink &output);
    ~MapFileService();
    MapFileService(const MapFileService &) = delete;
    MapFileService &operator=(const MapFileService &) = delete;

    // Where object classes register how they are stored in map files; register before the first map file opens.
    ObjectRecordRegistry &objectRecords() { return m_objectRecords; }

    // The cached map file, else the file read (or, with `create`, made when it cannot be read; with `create` and
    // `empty`, made without reading). A null pointer when it can be neither read nor made. A name with another
    // extension than ".map" is an error. An empty name gives a null pointer.
    ScriptResult<std::shared_ptr<MapFile>> getMapFile(const QString &name, bool create = true, bool empty = false);
    // The key's value in the named map file (made when missing), or the default.
    ScriptResult<ScriptValue> getMapFileValue(const QString &name, const QString &key, const ScriptValue &defaultValue);
    // Overwrites the start of the file so that it reads back as an empty map, keeping its length; a cached object
    // takes on the emptied state. True when the file now reads back empty (or there is no file); false, after one
    // warning, when it could not be written.
    ScriptResult<bool> deleteMapFile(const QString &name);

    // The IDE's own map files, made when missing; null only when the Data folder cannot hold them.
    std::shared_ptr<MapFile> preferencesMap() { return open(QStringLiteral("Preferences.map"), true, false); }
    std::shared_ptr<MapFile> smartKeysActiveStateMap() { return open(QStringLiteral("SmartKeysActiveState.map"), true, false); }
    std::shared_ptr<MapFile> activeFileTypesMap() { return open(QStringLiteral("ActiveFileTypes.map"), true, false); }

    // Clean-up at exit: every cached map file with its modified flag set writes its file; the cache is emptied.
    void releaseAll();

    // The absolute path a map file name stands for (".map" already added): "\" reads as "/", and a relative name
    // is taken in the Data folder.
    QString resolvePath(const QString &fileName) const;

private:
    // The cached object for a checked file name, else one read or made as `getMapFile` describes.
    std::shared_ptr<MapFile> open(const QString &fileName, bool create, bool empty);
    QString cacheKey(const QString &path) const;

    const QString m_dataDirectory;
    OutputSink &m_output;
    ObjectRecordRegistry m_objectRecords;
    QMutex m_mutex;
    QHash<QString, std::shared_ptr<MapFile>> m_cache; // by cacheKey of the resolved path
};

} // namespace tovan
