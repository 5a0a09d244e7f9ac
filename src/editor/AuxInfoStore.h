#pragma once

#include "editor/LineStateList.h"
#include "editor/MarksFile.h"

#include <QMap>
#include <QString>
#include <optional>
#include <vector>

namespace tovan {

class OutputSink;

// The per-file auxiliary store in the Data folder: the index `AuxInfo.bin` maps keys to files in the `AuxInfo`
// folder. "<document path>.lines" names the fold outline, "<document path>.marks" the markers, and the document
// path alone the markers in the older layout (read only). Every file is written through a temporary file renamed
// over the old one.
class AuxInfoStore
{
public:
    using Index = QMap<QString, QString>;   // key -> file name in the AuxInfo folder (or an absolute path)

    explicit AuxInfoStore(const QString &dataFolder);

    QString indexPath() const;
    const QString &folder() const { return m_folder; }
    // Where the files of documents that disappeared are moved.
    const QString &holdingFolder() const { return m_holdingFolder; }
    const Index &index() const { return m_index; }

    // Reads the index (a missing one is empty) and checks every entry against the disk. A damaged index is
    // reported, left as it is on disk, and read as empty.
    bool load(OutputSink &output);
    bool save(OutputSink &output) const;
    // Drops entries whose files are gone; the files of vanished documents move to the holding folder.
    void maintain();

    // The stored outline, or none when there is none or it cannot be read.
    std::optional<LineStateList> readOutline(const QString &documentPath) const;
    // A nested outline is stored; a flat one removes what was stored.
    bool writeOutline(const QString &documentPath, const LineStateList &outline, OutputSink &output);

    // The markers from the ".marks" entry, or from the older layout when there is no ".marks" entry.
    std::optional<std::vector<StoredMarker>> readMarkers(const QString &documentPath) const;
    bool hasMarkers(const QString &documentPath) const;
    bool writeMarkers(const QString &documentPath, const std::vector<StoredMarker> &markers, OutputSink &output);

    // Element count (16-bit below 0xFFFF, else 0xFFFF and a 32-bit count), then key and value string records.
    static QByteArray serializeIndex(const Index &index);
    // None when the bytes are not a whole index; counts that the remaining bytes cannot hold are refused.
    static std::optional<Index> parseIndex(QByteArrayView bytes);

    // The document a key belongs to: the key without its ".lines" or ".marks".
    static QString documentPathOfKey(const QString &key);

private:
    QString filePathOf(const QString &value) const;
    QString newFileName(const QString &documentPath, const QString &extension) const;
    std::optional<QByteArray> readEntry(const QString &key) const;
    bool writeEntry(const QString &key, const QString &extension, const QByteArray &bytes, OutputSink &output);
    void removeEntry(const QString &key);

    QString m_dataFolder;
    QString m_folder;
    QString m_holdingFolder;
    Index m_index;
};

} // namespace tovan
