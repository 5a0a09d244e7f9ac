#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace tovan {

// A named marker as the auxiliary store keeps it: its line and the fields the marker objects give it.
struct StoredMarker
{
    QString name;
    QString text;
    qint32 line = 0;
    qint32 characterIndex = -1;
    qint32 referenceCount = 1;
    qint32 kind = -1;

    friend bool operator==(const StoredMarker &, const StoredMarker &) = default;
};

// The markers file of a document: a 32-bit version (1), then marker records (name, text, line, character index,
// reference count, kind), then a record with an empty name. The older layout has no version and no text or
// character index: name, line, reference count, kind until an empty name.
namespace MarksFile {

inline constexpr quint32 kVersion = 1;

QByteArray serialize(const std::vector<StoredMarker> &markers);
// None when the bytes are not a complete markers file of the known version.
std::optional<std::vector<StoredMarker>> parse(QByteArrayView bytes);
std::optional<std::vector<StoredMarker>> parseOldLayout(QByteArrayView bytes);

} // namespace MarksFile

} // namespace tovan
