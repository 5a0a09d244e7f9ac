#pragma once

#include "objects/IndexProperty.h"
#include "objects/KeyedEntries.h"
#include "objects/Position.h"
#include "scripting/ScriptClass.h"

#include <QFile>

#include <memory>
#include <optional>
#include <mutex>

namespace tovan {

class OutputSink;

// A persistent dictionary from property names (exact, case-sensitive) to index properties, backed by an index file.
// Reading keeps deferred records in the file until they are needed; the file stays open for reading meanwhile.
// The object writes the file it was opened from, never a path stored inside the file, through a temporary file
// renamed over the old one, when it is saved or released with changes. The header value stays with its own file.
// Scripts on several threads share one object (the open-file cache), so every member locks; reports go out after
// the lock is released.
class CXIndexFile final : public ScriptObject, private DeferredLoader
{
public:
    // An empty object for `path`, with the modified flag set. `output` must outlive the object.
    CXIndexFile(QString path, OutputSink &output);
    // Saves when modified.
    ~CXIndexFile() override;

    // Finds the file for a name (".index" already added): an absolute name as given, any other in the index
    // folder; reads it. When there is none and `create` is set, makes a new empty file there (with its folders)
    // and an empty object. Null when the file can be neither read nor made.
    static std::shared_ptr<CXIndexFile> open(const QString &name, bool create, const QString &indexDirectory,
                                             OutputSink &output);

    QString typeName() const override { return QStringLiteral("IndexFile"); }
    static const ScriptClass &scriptClass();

    // Reads the file, replacing the contents. False when it cannot be opened; damage keeps the properties before
    // it and reports one warning.
    bool load();
    // Writes the file when modified; on failure reports one warning, leaves the old file whole and stays modified.
    bool save();
    bool isModified() const;

    ScriptResult<bool> writeProperty(const QString &name, const ScriptValue &value);
    ScriptValue readProperty(const QString &name, const QString &key);
    bool removeProperty(const QString &name);
    void removeAll();
    std::shared_ptr<CXPosition> getHeadPosition() const;
    ScriptValue readNextProperty(const std::shared_ptr<CXPosition> &position);
    int count() const;
    const QString &fileName() const { return m_path; }

    // Native access for readers that want one element, not a script value of a whole property: a property made
    // outside the script layer, the length of an array or list property (-1 for another kind or none), and one
    // element of it (deferred records read as needed; a string element as text, empty when it is not one).
    void assignProperty(const QString &name, IndexPropertyPtr property);
    int elementCount(const QString &name);
    ScriptValue element(const QString &name, int index);
    std::optional<QString> stringElement(const QString &name, int index);
    quint32 header() const;

    // The whole file as it would be written, every deferred property read first; empty when one cannot be read or
    // the file would outgrow its 32-bit offsets.
    QByteArray serialise();
    // Reads file bytes into the properties; false on damage (the properties before it are kept). Deferred records
    // are later read from the file at `fileName`.
    bool deserialise(QByteArrayView bytes);

private:
    IndexPropertyPtr loadDeferred(quint32 start, quint32 end, int depth) override;
    // These expect the lock held.
    QByteArray serialiseLocked();
    // The elements of an array or list property, the property's own deferred record read first; null otherwise.
    std::vector<IndexPropertyPtr> *elementsLocked(const QString &name);
    IndexProperty *resolvedLocked(IndexProperty &property, int depth);
    bool deserialiseLocked(QByteArrayView bytes);
    void changed();
    void report();

    const QString m_path;
    OutputSink &m_output;
    mutable std::mutex m_mutex;
    KeyedEntries<IndexPropertyPtr> m_properties;
    std::shared_ptr<EntryTracker> m_tracker;
    quint32 m_header = 0;
    bool m_modified = true;
    QFile m_readFile;
    QStringList m_warnings; // gathered under the lock, reported after it
};

} // namespace tovan
