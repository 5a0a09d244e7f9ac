/*
 * Holds a named set of index properties that scripts read and write, and keeps them in a binary
 * file: a header word, a path text, a property count, then each property's name and record.
 * Loading reads every top-level record, but records it marks as deferred keep only their byte
 * range and are read from the file on first use through a second, long-lived handle. All state
 * sits under one mutex; warnings gathered while it is held are written to the output only
 * afterwards, by report(). Changes set a modified flag that save() and the destructor act on, and
 * the tracker's generation lets positions notice when entries move.
 */
#include "IndexFile.h"

#include "app/StringRecord.h"
#include "objects/Association.h"
#include "platform/OutputSink.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tovan {

namespace {

// The smallest top-level property: a one-byte name and the smallest record.
constexpr qsizetype MinimumPropertySize = 3;

} // namespace

CXIndexFile::CXIndexFile(QString path, OutputSink &output)
    : m_path(std::move(path)), m_output(output), m_tracker(std::make_shared<EntryTracker>())
{
}

CXIndexFile::~CXIndexFile()
{
    // Unsaved changes are written when the last holder lets go; the output sink must still be
    // alive for the warnings.
    save();
}

std::shared_ptr<CXIndexFile> CXIndexFile::open(const QString &name, bool create, const QString &indexDirectory,
                                               OutputSink &output)
{
    // Backslashes become slashes so Windows-style names resolve the same way; a relative name is
    // placed under the index directory.
    const QString given = QString(name).replace(u'\\', u'/');
    const QString path = QDir::isAbsolutePath(given) ? given : QDir(indexDirectory).filePath(given);
    if (QFileInfo(path).isFile()) {
        auto indexFile = std::make_shared<CXIndexFile>(path, output);
        // load() fails only when the file cannot be opened; a damaged file still comes back with
        // the properties read before the damage.
        if (indexFile->load())
            return indexFile;
        // Not released with changes: there is nothing of its own to write.
        indexFile->m_modified = false;
    }
    if (!create || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return nullptr;
    // Only a file made here counts: one that exists but could not be read is left alone.
    QFile made(path);
    // NewOnly fails when the file already exists, so a file that could not be read is never
    // overwritten by an empty one.
    if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return nullptr;
    return std::make_shared<CXIndexFile>(path, output);
}

void CXIndexFile::changed()
{
    m_modified = true;
    // Passing the new size lets positions taken before a removal stop working instead of skipping
    // or repeating entries.
    m_tracker->changed(m_properties.size());
}

void CXIndexFile::report()
{
    QStringList warnings;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock and written after it, so output never runs while the mutex is
        // held.
        warnings.swap(m_warnings);
    }
    for (const QString &warning : warnings)
        m_output.output(warning + u'\n', OutputKind::Text);
}

bool CXIndexFile::isModified() const
{
    std::lock_guard lock(m_mutex);
    return m_modified;
}

quint32 CXIndexFile::header() const
{
    std::lock_guard lock(m_mutex);
    return m_header;
}

bool CXIndexFile::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    deserialise(bytes);
    return true;
}

bool CXIndexFile::deserialise(QByteArrayView bytes)
{
    bool whole = false;
    {
        std::lock_guard lock(m_mutex);
        whole = deserialiseLocked(bytes);
    }
    report();
    return whole;
}

bool CXIndexFile::deserialiseLocked(QByteArrayView bytes)
{
    // Deferred ranges belong to the file being replaced, so the read handle is dropped before the
    // old properties are.
    m_readFile.close();
    m_properties.takeAll();
    RecordReader reader(bytes);
    m_header = reader.readUInt32();
    // The path stored in the file is not used: the object keeps the path it was opened from.
    reader.readStringRecord();
    const quint32 count = reader.readCount(MinimumPropertySize);
    // Stops at the first failed record; the properties already read are kept.
    for (quint32 index = 0; index < count && !reader.failed(); ++index) {
        const QString name = reader.readText();
        // Base offset 0 and depth 0: top-level records measure deferred ranges from the start of
        // the file.
        if (IndexPropertyPtr property = IndexRecords::read(reader, 0, 0))
            m_properties.assign(name, std::move(property));
    }
    m_tracker->changed(m_properties.size());
    m_modified = false;
    if (!reader.failed())
        return true;
    m_warnings << QStringLiteral("Warning: the index file \"%1\" is damaged at byte %2; the properties before it are "
                                 "kept")
                      .arg(m_path)
                      .arg(reader.position());
    return false;
}

// Called with the mutex held. Example: start 100 and end 140 ask for 40 bytes; if only 30 come
// back, nothing is parsed and the warning names byte 100 plus the reader's position.
IndexPropertyPtr CXIndexFile::loadDeferred(quint32 start, quint32 end, int depth)
{
    if (!m_readFile.isOpen()) {
        m_readFile.setFileName(m_path);
        // Unbuffered: each record is read where it lies now, not from bytes read ahead earlier.
        if (!m_readFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            m_warnings << QStringLiteral("Warning: cannot read the index file \"%1\": %2")
                              .arg(m_path, m_readFile.errorString());
            return nullptr;
        }
    }
    QByteArray bytes;
    if (m_readFile.seek(start))
        bytes = m_readFile.read(qint64(end) - qint64(start));
    RecordReader reader(bytes);
    IndexPropertyPtr property =
        bytes.size() == qsizetype(end - start) ? IndexRecords::read(reader, start, depth + 1) : nullptr;
    // The record must fill its range exactly; bytes left over count as damage too.
    if (!property || !reader.atEnd()) {
        m_warnings << QStringLiteral("Warning: the index file \"%1\" is damaged at byte %2")
                          .arg(m_path)
                          .arg(qsizetype(start) + reader.position());
        return nullptr;
    }
    return property;
}

QByteArray CXIndexFile::serialise()
{
    QByteArray bytes;
    {
        std::lock_guard lock(m_mutex);
        bytes = serialiseLocked();
    }
    report();
    return bytes;
}

QByteArray CXIndexFile::serialiseLocked()
{
    // Every deferred record is read into memory first, because writing replaces the file its byte
    // ranges point into.
    for (qsizetype index = 0; index < m_properties.size(); ++index)
        if (!IndexConversion::loadAll(*m_properties.at(index).value, *this))
            return {};
    RecordWriter writer;
    writer.writeUInt32(m_header);
    // The current path is written, though loading ignores it.
    writer.writeText(m_path);
    writer.writeUInt32(quint32(m_properties.size()));
    for (const auto &entry : m_properties.entries()) {
        writer.writeText(entry.key);
        if (!IndexRecords::write(*entry.value, writer, 0)) {
            m_warnings << QStringLiteral("Warning: the index file \"%1\" would be too large to write").arg(m_path);
            return {};
        }
    }
    return writer.bytes();
}

bool CXIndexFile::save()
{
    bool saved = true;
    {
        std::lock_guard lock(m_mutex);
        if (m_modified) {
            // An empty result means serialising failed; it is never a valid file, since the header
            // alone takes bytes.
            const QByteArray bytes = serialiseLocked();
            saved = !bytes.isEmpty();
            if (saved) {
                // Closed before the commit so the handle does not keep reading the replaced file.
                m_readFile.close();
                QSaveFile file(m_path);
                // QSaveFile writes to a temporary file and only replaces the index on commit, so a
                // failed write leaves the old file whole.
                saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
                if (!saved)
                    m_warnings << QStringLiteral("Warning: cannot write the index file \"%1\": %2")
                                      .arg(m_path, file.errorString());
            }
            // Stays modified after a failure, so a later save or the destructor tries again.
            m_modified = !saved;
        }
    }
    report();
    return saved;
}

ScriptResult<bool> CXIndexFile::writeProperty(const QString &name, const ScriptValue &value)
{
    if (name.isEmpty())
        return false;
    IndexPropertyPtr property = IndexConversion::fromScript(value);
    if (!property)
        return ScriptError{ScriptError::ObjectErrorCode,
                           QStringLiteral("Invalid parameter 2 in call to IndexFile.writeProperty()")};
    // Declared before the lock, so a replaced property is destroyed only after the mutex is
    // released.
    std::optional<IndexPropertyPtr> replaced;
    std::lock_guard lock(m_mutex);
    replaced = m_properties.assign(name, std::move(property));
    m_modified = true;
    // Only a new name shifts the entries; replacing one keeps every index, so positions stay
    // valid.
    if (!replaced)
        m_tracker->changed(m_properties.size());
    return true;
}

ScriptValue CXIndexFile::readProperty(const QString &name, const QString &key)
{
    ScriptValue value;
    {
        std::lock_guard lock(m_mutex);
        IndexPropertyPtr *property = m_properties.find(name);
        if (!property)
            return {};
        auto *dictionary = std::get_if<IndexProperty::Dictionary>(&(*property)->content);
        // The key is used only when the stored property is a dictionary; otherwise the whole
        // property is converted and the key is ignored.
        if (dictionary && !key.isEmpty()) {
            IndexPropertyPtr *entry = dictionary->entries.find(key);
            if (entry)
                value = IndexConversion::toScript(**entry, *this, 1);
        } else {
            value = IndexConversion::toScript(**property, *this);
        }
    }
    report();
    return value;
}

void CXIndexFile::assignProperty(const QString &name, IndexPropertyPtr property)
{
    std::lock_guard lock(m_mutex);
    // Same rule as writeProperty: the tracker moves only when the name was not there before.
    if (!m_properties.assign(name, std::move(property)))
        m_tracker->changed(m_properties.size());
    m_modified = true;
}

IndexProperty *CXIndexFile::resolvedLocked(IndexProperty &property, int depth)
{
    auto *deferred = std::get_if<IndexProperty::Deferred>(&property.content);
    if (!deferred)
        return &property;
    // Loaded once and kept; after a failure `loaded` stays null, so the next use tries the file
    // again.
    if (!deferred->loaded)
        deferred->loaded = loadDeferred(deferred->start, deferred->end, depth);
    return deferred->loaded.get();
}

std::vector<IndexPropertyPtr> *CXIndexFile::elementsLocked(const QString &name)
{
    // Null for a missing name, an unreadable deferred record, or a property that is neither an
    // array nor a list.
    IndexPropertyPtr *property = m_properties.find(name);
    IndexProperty *resolved = property ? resolvedLocked(**property, 0) : nullptr;
    if (!resolved)
        return nullptr;
    if (auto *array = std::get_if<IndexProperty::Array>(&resolved->content))
        return &array->elements;
    if (auto *list = std::get_if<IndexProperty::List>(&resolved->content))
        return &list->elements;
    return nullptr;
}

int CXIndexFile::elementCount(const QString &name)
{
    // -1 tells a missing or non-list property apart from an empty one.
    int count = -1;
    {
        std::lock_guard lock(m_mutex);
        if (const std::vector<IndexPropertyPtr> *elements = elementsLocked(name))
            count = int(elements->size());
    }
    report();
    return count;
}

ScriptValue CXIndexFile::element(const QString &name, int index)
{
    ScriptValue value;
    {
        std::lock_guard lock(m_mutex);
        std::vector<IndexPropertyPtr> *elements = elementsLocked(name);
        if (elements && index >= 0 && std::size_t(index) < elements->size())
            value = IndexConversion::toScript(*(*elements)[std::size_t(index)], *this, 1);
    }
    report();
    return value;
}

std::optional<QString> CXIndexFile::stringElement(const QString &name, int index)
{
    std::optional<QString> text;
    {
        std::lock_guard lock(m_mutex);
        std::vector<IndexPropertyPtr> *elements = elementsLocked(name);
        if (elements && index >= 0 && std::size_t(index) < elements->size())
            if (IndexProperty *element = resolvedLocked(*(*elements)[std::size_t(index)], 1))
                if (const auto *string = std::get_if<QString>(&element->content))
                    text = *string;
    }
    report();
    return text;
}

bool CXIndexFile::removeProperty(const QString &name)
{
    // Held outside the lock's lifetime, like `replaced` in writeProperty, so the removed property
    // is freed unlocked.
    std::optional<IndexPropertyPtr> removed;
    std::lock_guard lock(m_mutex);
    removed = m_properties.take(name);
    if (!removed)
        return false;
    changed();
    return true;
}

void CXIndexFile::removeAll()
{
    std::vector<KeyedEntries<IndexPropertyPtr>::Entry> removed;
    std::lock_guard lock(m_mutex);
    removed = m_properties.takeAll();
    changed();
}

std::shared_ptr<CXPosition> CXIndexFile::getHeadPosition() const
{
    // No lock is needed: only the tracker, fixed at construction, is used.
    return std::make_shared<CXPosition>(KeyedPlace{m_tracker, KeyedPlace::BeforeFirst, 0});
}

ScriptValue CXIndexFile::readNextProperty(const std::shared_ptr<CXPosition> &position)
{
    // Empty when the position was not made by this file's tracker.
    const std::optional<KeyedPlace> place = keyedPlaceIn(*position, m_tracker);
    if (!place)
        return {};
    ScriptValue association;
    PositionPlace moved;
    {
        std::lock_guard lock(m_mutex);
        const quint64 generation = m_tracker->generation.load();
        const bool fromStart = place->index == KeyedPlace::BeforeFirst;
        const qsizetype index = fromStart ? 0 : place->index;
        // A head position works at any generation; any other is refused once entries were added or
        // removed since it was taken.
        if ((!fromStart && place->generation != generation) || index >= m_properties.size())
            return {};
        auto &entry = m_properties.at(index);
        association = ScriptValue(ScriptObjectPtr(std::make_shared<CXAssociation>(
            ScriptValue(entry.key), IndexConversion::toScript(*entry.value, *this))));
        // Example with three properties: reading index 0 moves to 1, then 2; reading 2 leaves
        // `moved` empty, so the position holds no place after the last property.
        if (index + 1 < m_properties.size())
            moved = KeyedPlace{m_tracker, index + 1, generation};
    }
    position->setPlace(std::move(moved));
    report();
    return association;
}

int CXIndexFile::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_properties.size());
}

const ScriptClass &CXIndexFile::scriptClass()
{
    using namespace param;
    // Built once on first use and shared by every index file.
    static const ScriptClass indexFileClass({
        readOnly<CXIndexFile>(QStringLiteral("count"), &CXIndexFile::count),
        readOnly<CXIndexFile>(QStringLiteral("fileName"), &CXIndexFile::fileName),
        method<CXIndexFile>(QStringLiteral("writeProperty"), QStringLiteral("IndexFile.writeProperty()"),
                            &CXIndexFile::writeProperty, RequiredString{}, Value{}),
        method<CXIndexFile>(QStringLiteral("readProperty"), QStringLiteral("IndexFile.readProperty()"),
                            &CXIndexFile::readProperty, RequiredString{}, OptionalString{}),
        method<CXIndexFile>(QStringLiteral("removeProperty"), QStringLiteral("IndexFile.removeProperty()"),
                            &CXIndexFile::removeProperty, RequiredString{}),
        method<CXIndexFile>(QStringLiteral("removeAll"), QStringLiteral("IndexFile.removeAll()"),
                            &CXIndexFile::removeAll),
        method<CXIndexFile>(QStringLiteral("getHeadPosition"), QStringLiteral("IndexFile.getHeadPosition()"),
                            &CXIndexFile::getHeadPosition),
        method<CXIndexFile>(QStringLiteral("readNextProperty"), QStringLiteral("IndexFile.readNextProperty"),
                            &CXIndexFile::readNextProperty,
                            RequiredObject<CXPosition>{QStringLiteral("Position")}),
    });
    return indexFileClass;
}

} // namespace tovan
