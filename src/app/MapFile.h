#pragma once

#include "app/StringRecord.h"
#include "platform/ScriptValue.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

namespace tovan {

class OutputSink;
class ValueRecordReader;
class ValueRecordWriter;

// How script objects of each class are stored inside map files. A class registers under its stored class name
// ("CXList") with the code that writes and reads its own fields; objects of classes not registered are stored as
// "no object" and read back as empty. Filled once at start-up, read-only afterwards.
class ObjectRecordRegistry
{
public:
    struct ObjectClass {
        QString className;
        std::function<ScriptObjectPtr()> create;
        std::function<void(const ScriptObject &, ValueRecordWriter &)> writeFields;
        std::function<void(ScriptObject &, ValueRecordReader &)> readFields;
        // Lets go of the values the object holds, so that objects thrown away together cannot keep each other
        // alive through a reference cycle; none for classes that hold no values.
        std::function<void(ScriptObject &)> releaseFields;
    };

    template <typename T>
    void registerClass(const QString &className, std::function<void(const T &, ValueRecordWriter &)> writeFields,
                       std::function<void(T &, ValueRecordReader &)> readFields,
                       std::function<void(T &)> releaseFields = {})
    {
        add(typeid(T), ObjectClass{className, [] { return std::make_shared<T>(); },
                                   [writeFields](const ScriptObject &object, ValueRecordWriter &writer) {
                                       writeFields(static_cast<const T &>(object), writer);
                                   },
                                   [readFields](ScriptObject &object, ValueRecordReader &reader) {
                                       readFields(static_cast<T &>(object), reader);
                                   },
                                   [releaseFields](ScriptObject &object) {
                                       if (releaseFields)
                                           releaseFields(static_cast<T &>(object));
                                   }});
    }

    const ObjectClass *forObject(const ScriptObject &object) const;
    const ObjectClass *forClassName(const QString &className) const;
    // Objects stored under an older class name read as objects of a registered class.
    void addReadName(const QString &storedName, const QString &className);

private:
    void add(std::type_index type, ObjectClass objectClass);

    std::vector<std::unique_ptr<ObjectClass>> m_classes;
    QHash<std::type_index, const ObjectClass *> m_byType;
    QHash<QString, const ObjectClass *> m_byName;
};

// Writes value records, and the object records inside them, for one file: objects already written are referred to
// by index, so an object stored twice is written once.
class ValueRecordWriter
{
public:
    explicit ValueRecordWriter(const ObjectRecordRegistry &registry) : m_registry(registry) {}

    RecordWriter &records() { return m_records; }
    void writeText(const QString &text) { m_records.writeText(text); }
    void writeInt32(qint32 value) { m_records.writeUInt32(quint32(value)); }
    void writeValue(const ScriptValue &value);
    // An object record alone, without the value's type code and marker; false for a class not registered.
    bool writeObjectRecord(const ScriptObject &object);

    // The folder stored paths are written relative to (a project file's own folder); empty for absolute paths.
    void setBaseDirectory(QString directory) { m_baseDirectory = std::move(directory); }
    const QString &baseDirectory() const { return m_baseDirectory; }

    const QByteArray &bytes() const { return m_records.bytes(); }

private:
    void writeObject(const ScriptObject &object, const ObjectRecordRegistry::ObjectClass &objectClass);
    void writeIndexTag(quint32 index, bool isClass);

    const ObjectRecordRegistry &m_registry;
    RecordWriter m_records;
    QHash<const ScriptObject *, quint32> m_objectIndex;
    QHash<const ObjectRecordRegistry::ObjectClass *, quint32> m_classIndex;
    quint32 m_nextIndex = 1;
    int m_depth = 0;
    QString m_baseDirectory;
};

// Reads what ValueRecordWriter wrote. A damaged record marks the reader failed (see RecordReader). Values whose type
// the format keeps no payload for (arrays, unknown type codes) read as empty and are reported, so that a caller can
// leave them out rather than pass them off as empty values.
class ValueRecordReader
{
public:
    ValueRecordReader(const ObjectRecordRegistry &registry, QByteArrayView bytes)
        : m_registry(registry), m_records(bytes)
    {
    }
    ValueRecordReader(const ObjectRecordRegistry &, QByteArray &&) = delete;

    RecordReader &records() { return m_records; }
    QString readText() { return m_records.readText(); }
    qint32 readInt32() { return qint32(m_records.readUInt32()); }
    ScriptValue readValue();
    // An object record alone, as writeObjectRecord wrote it.
    ScriptValue readObjectRecord() { return readObject(); }
    void setBaseDirectory(QString directory) { m_baseDirectory = std::move(directory); }
    const QString &baseDirectory() const { return m_baseDirectory; }
    // Whether the value just returned by the outermost `readValue` had a type that cannot be read back.
    bool lastValueUnreadable() const { return m_lastValueUnreadable; }
    // The type codes that could not be read back since the last call, at any depth.
    std::vector<quint16> takeUnreadableTypeCodes() { return std::exchange(m_unreadableTypeCodes, {}); }

    bool failed() const { return m_records.failed(); }

    // Where the objects read so far end; after a failed read the objects made since a mark are thrown away, and
    // since a value read only in part may refer to itself, what they hold is released first.
    std::size_t objectMark() const { return m_indexed.size(); }
    void releaseObjectsSince(std::size_t mark);

private:
    ScriptValue readObject();
    ScriptObjectPtr readNewObject(const ObjectRecordRegistry::ObjectClass &objectClass);
    const ObjectRecordRegistry::ObjectClass *readClassIntroduction();

    using IndexedItem = std::variant<const ObjectRecordRegistry::ObjectClass *, ScriptObjectPtr>;

    const ObjectRecordRegistry &m_registry;
    RecordReader m_records;
    std::vector<IndexedItem> m_indexed; // entry i holds index i + 1
    std::vector<quint16> m_unreadableTypeCodes;
    bool m_lastValueUnreadable = false;
    int m_depth = 0;
    QString m_baseDirectory;
};

// Where an iteration over a map file stands: before or at an entry of one particular map file.
struct MapFilePosition
{
    quint64 ownerId = 0;
    qsizetype index = 0;
};

// A persistent dictionary from keys (exact, case-sensitive) to script values, backed by a ".map" file. The file is
// read when opened and written, through a temporary file renamed over the old one, when the object is released
// with its modified flag set. Scripts on several threads share one object, so every member locks; nothing is
// reported to the output while the lock is held.
class MapFile final : public ScriptObject
{
public:
    struct Entry {
        QString key;
        ScriptValue value;
    };

    // The registry and the output must outlive the object.
    MapFile(QString filePath, const ObjectRecordRegistry &registry, OutputSink &output);

    QString typeName() const override { return QStringLiteral("MapFile"); }

    // Script members.
    QString name() const;
    void setName(const QString &name);
    const QString &fileName() const { return m_filePath; }
    qsizetype count() const;
    QString type() const { return typeName(); }
    bool add(const QString &key, const ScriptValue &value);
    bool setValue(const QString &key, const ScriptValue &value);
    bool define(const QString &key, const ScriptValue &value);
    bool remove(const QString &key);
    bool removeAll();
    ScriptValue lookup(const QString &key, const ScriptValue &defaultValue = {}) const;
    MapFilePosition getHeadPosition() const;
    // The entry at the position, which then moves on; nothing when the position designates no entry of this map.
    std::optional<Entry> getNext(MapFilePosition &position) const;
    bool designatesEntry(const MapFilePosition &position) const;
    void forceUpdate();

    bool contains(const QString &key) const;
    bool isModified() const;
    // True after reading a file that was damaged; such a file is never rewritten unless the map changes afterwards,
    // and then the damaged original is kept beside it.
    bool isDamaged() const;

    // Reads the file, replacing the contents. False only when the file cannot be opened; damage inside the file
    // keeps the entries read before it and reports one warning.
    bool load();
    // Makes a new empty file; false when the file exists already or cannot be made.
    bool createFile();
    // Writes the file; on failure reports one warning, leaves the old file whole and keeps the modified flag.
    bool save();
    // The file was emptied on disk behind the object's back: take on that state, so nothing stale is written.
    void adoptEmptiedFile();

    QByteArray serialise() const;
    // Reads file bytes; returns false when they are damaged (the entries before the damage are kept).
    bool deserialise(QByteArrayView bytes);

private:
    // The name and the entries; entries sit in a vector indexed by key, so that lookups, removals and iteration
    // by position are all constant-time.
    struct Contents {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, qsizetype> index; // key -> position in entries

        void store(const QString &key, const ScriptValue &value);
        void erase(qsizetype position);
    };

    bool refusesValue(const ScriptValue &value) const;
    // These expect the lock held and leave their reports in `warnings`.
    QByteArray writeContents(QStringList &warnings) const;
    bool readContents(QByteArrayView bytes, QStringList &warnings);
    bool keepDamagedOriginal(QStringList &warnings) const;
    bool writeFile(QStringList &warnings);
    void report(const QStringList &warnings) const;

    const QString m_filePath;
    const ObjectRecordRegistry &m_registry;
    OutputSink &m_output;
    const quint64 m_id;
    mutable QMutex m_mutex;
    Contents m_contents;
    bool m_modified = true;
    bool m_damaged = false;
};

} // namespace tovan
