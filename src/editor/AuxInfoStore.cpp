/*
 * Keeps an index from keys to per-document files in the AuxInfo folder and stores fold outlines
 * and markers through it. load parses the index file, then maintain prunes entries whose document
 * or file has vanished. The write and remove calls change files on disk at once but change only
 * the in-memory index; the index reaches disk only through save. Every file is written with
 * QSaveFile, and problems are reported as warnings through the OutputSink.
 */
#include "AuxInfoStore.h"

#include "app/StringRecord.h"
#include "platform/OutputSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tovan {

namespace {

const QString kLinesSuffix = QStringLiteral(".lines");
const QString kMarksSuffix = QStringLiteral(".marks");
// Sentinel in the 16-bit count field meaning that a 32-bit count follows.
constexpr quint16 kWideCount = 0xFFFF;
// An element is at least two one-byte string records.
constexpr qsizetype kSmallestElement = 2;

// QSaveFile writes to a temporary file and replaces the target only when commit succeeds. After a
// failed open or a short write, the old file stays as it was.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, OutputSink &output)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    output.output(QStringLiteral("Warning: cannot write the file \"%1\": %2").arg(path, file.errorString()));
    return false;
}

} // namespace

AuxInfoStore::AuxInfoStore(const QString &dataFolder)
    : m_dataFolder(dataFolder),
      m_folder(dataFolder + QStringLiteral("/AuxInfo")),
      m_holdingFolder(dataFolder + QStringLiteral("/AuxInfoTemp"))
{
}

QString AuxInfoStore::indexPath() const
{
    return m_dataFolder + QStringLiteral("/AuxInfo.bin");
}

QByteArray AuxInfoStore::serializeIndex(const Index &index)
{
    RecordWriter writer;
    const auto count = quint32(index.size());
    // 65534 entries fit in the 16-bit field. 65535 or more write the sentinel and then the real
    // count, so the sentinel is never read as a count.
    if (count < kWideCount) {
        writer.writeUInt16(quint16(count));
    } else {
        writer.writeUInt16(kWideCount);
        writer.writeUInt32(count);
    }
    // QMap iterates in key order, so an equal index always serializes to equal bytes.
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        writer.writeText(it.key());
        writer.writeText(it.value());
    }
    return writer.bytes();
}

std::optional<AuxInfoStore::Index> AuxInfoStore::parseIndex(QByteArrayView bytes)
{
    RecordReader reader(bytes);
    quint32 count = reader.readUInt16();
    if (count == kWideCount)
        count = reader.readUInt32();
    // Each element needs at least kSmallestElement bytes, so a count of 1000 with 100 bytes left
    // is refused before any loop. The product is taken in 64 bits so a 32-bit count cannot
    // overflow it.
    if (reader.failed() || qint64(count) * kSmallestElement > reader.remaining())
        return std::nullopt;
    Index index;
    for (quint32 i = 0; i < count; ++i) {
        const QString key = reader.readText();
        const QString value = reader.readText();
        if (reader.failed())
            return std::nullopt;
        // A key that occurs twice keeps the later value.
        index.insert(key, value);
    }
    return index;
}

QString AuxInfoStore::documentPathOfKey(const QString &key)
{
    // Only one suffix is stripped. An older-layout key, the document path alone, comes back
    // unchanged.
    for (const QString &suffix : {kLinesSuffix, kMarksSuffix})
        if (key.endsWith(suffix))
            return key.chopped(suffix.size());
    return key;
}

bool AuxInfoStore::load(OutputSink &output)
{
    // Cleared first, so an unreadable or damaged index leaves the store empty.
    m_index.clear();
    QFile file(indexPath());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        output.output(QStringLiteral("Warning: cannot read the file \"%1\": %2").arg(indexPath(), file.errorString()));
        return false;
    }
    std::optional<Index> index = parseIndex(file.readAll());
    if (!index) {
        output.output(QStringLiteral("Warning: the file \"%1\" is damaged and has been ignored").arg(indexPath()));
        return false;
    }
    m_index = std::move(*index);
    // Pruning changes only memory. The pruned index reaches disk only on the next save.
    maintain();
    return true;
}

bool AuxInfoStore::save(OutputSink &output) const
{
    if (!QDir().mkpath(m_dataFolder)) {
        output.output(QStringLiteral("Warning: cannot create the folder \"%1\"").arg(m_dataFolder));
        return false;
    }
    return writeFileAtomically(indexPath(), serializeIndex(m_index), output);
}

void AuxInfoStore::maintain()
{
    // erase returns the next iterator, so removed entries are skipped without invalidating the
    // loop.
    for (auto it = m_index.begin(); it != m_index.end();) {
        const QString auxFile = filePathOf(it.value());
        const bool documentExists = QFileInfo::exists(documentPathOfKey(it.key()));
        const bool auxExists = QFileInfo::exists(auxFile);
        if (documentExists && auxExists) {
            ++it;
            continue;
        }
        // A file whose document is gone is kept in the holding folder; an entry whose file is gone
        // is just dropped. An older held file of the same name is removed first so the rename can
        // succeed. The entry is erased even when the move fails.
        if (auxExists && QDir().mkpath(m_holdingFolder)) {
            const QString held = m_holdingFolder + QLatin1Char('/') + QFileInfo(auxFile).fileName();
            QFile::remove(held);
            QFile::rename(auxFile, held);
        }
        it = m_index.erase(it);
    }
}

QString AuxInfoStore::filePathOf(const QString &value) const
{
    // QDir::absoluteFilePath returns an absolute value unchanged, so index values may be absolute
    // paths.
    return QDir(m_folder).absoluteFilePath(value);
}

QString AuxInfoStore::newFileName(const QString &documentPath, const QString &extension) const
{
    // Names are the document's base name plus the first unused number: "notes.txt" gives
    // "notes1.lines", then "notes2.lines" if that one exists.
    const QString base = QFileInfo(documentPath).completeBaseName();
    for (int number = 1;; ++number) {
        const QString name = base + QString::number(number) + extension;
        if (!QFileInfo::exists(filePathOf(name)))
            return name;
    }
}

std::optional<QByteArray> AuxInfoStore::readEntry(const QString &key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return std::nullopt;
    QFile file(filePathOf(it.value()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool AuxInfoStore::writeEntry(const QString &key, const QString &extension, const QByteArray &bytes,
                              OutputSink &output)
{
    if (!QDir().mkpath(m_folder)) {
        output.output(QStringLiteral("Warning: cannot create the folder \"%1\"").arg(m_folder));
        return false;
    }
    // An existing entry keeps its file name, so rewriting replaces the same file instead of
    // creating a new one.
    QString name = m_index.value(key);
    if (name.isEmpty())
        name = newFileName(documentPathOfKey(key), extension);
    // The index gains the entry only after the file was written.
    if (!writeFileAtomically(filePathOf(name), bytes, output))
        return false;
    m_index.insert(key, name);
    return true;
}

void AuxInfoStore::removeEntry(const QString &key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return;
    // The entry is dropped even if the file cannot be removed.
    QFile::remove(filePathOf(it.value()));
    m_index.erase(it);
}

std::optional<LineStateList> AuxInfoStore::readOutline(const QString &documentPath) const
{
    const std::optional<QByteArray> bytes = readEntry(documentPath + kLinesSuffix);
    return bytes ? LineStateList::deserialize(*bytes) : std::nullopt;
}

bool AuxInfoStore::writeOutline(const QString &documentPath, const LineStateList &outline, OutputSink &output)
{
    const QString key = documentPath + kLinesSuffix;
    // A flat outline needs no storage, so any stored one is removed and the call counts as
    // success.
    if (!outline.isNested()) {
        removeEntry(key);
        return true;
    }
    return writeEntry(key, kLinesSuffix, outline.serialize(), output);
}

std::optional<std::vector<StoredMarker>> AuxInfoStore::readMarkers(const QString &documentPath) const
{
    // A ".marks" entry takes precedence. Only without it is the older entry, keyed by the bare
    // document path, parsed in the old layout.
    if (m_index.contains(documentPath + kMarksSuffix)) {
        const std::optional<QByteArray> bytes = readEntry(documentPath + kMarksSuffix);
        return bytes ? MarksFile::parse(*bytes) : std::nullopt;
    }
    const std::optional<QByteArray> old = readEntry(documentPath);
    return old ? MarksFile::parseOldLayout(*old) : std::nullopt;
}

bool AuxInfoStore::hasMarkers(const QString &documentPath) const
{
    return m_index.contains(documentPath + kMarksSuffix);
}

bool AuxInfoStore::writeMarkers(const QString &documentPath, const std::vector<StoredMarker> &markers,
                                OutputSink &output)
{
    // Nothing is written when there are no markers and none stored. An empty list over a stored
    // entry is written, so the old markers are replaced.
    if (markers.empty() && !hasMarkers(documentPath))
        return true;
    return writeEntry(documentPath + kMarksSuffix, kMarksSuffix, MarksFile::serialize(markers), output);
}

} // namespace tovan
