#pragma once

#include "app/Profile.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tovan {

class OutputSink;

// The registry scripts and toolbars keep values in: `registry.ini` beside the profile, one section per root and
// key path ("HKEY_CLASSES_ROOT/SOFTWARE/x", a `\` read as `/`), names and paths compared without regard to case.
// Strings are kept as escaped text, binary values (toolbar placements) marked as such, so reading one as a string
// gives nothing. Characters that would end a section, a name or a line are escaped in paths and names. A damaged
// file is reported once and never written over; writing goes through a temporary file, as the profile's does.
class RegistryStandIn
{
public:
    explicit RegistryStandIn(QString path);

    bool load(OutputSink &output);
    bool save(OutputSink &output) const;
    const QString &path() const { return m_file.path(); }

    // The roots scripts may name ("hkey_local_machine" too); none for any other text.
    static std::optional<QString> scriptRoot(const QString &root);
    static QString currentUserRoot() { return QStringLiteral("HKEY_CURRENT_USER"); }

    // An empty name is the key's default value.
    std::optional<QString> readString(const QString &root, const QString &key, const QString &name) const;
    void writeString(const QString &root, const QString &key, const QString &name, const QString &value);
    std::optional<QByteArray> readBinary(const QString &root, const QString &key, const QString &name) const;
    void writeBinary(const QString &root, const QString &key, const QString &name, const QByteArray &value);

private:
    static QString section(const QString &root, const QString &key);
    static QString entryName(const QString &name);
    std::optional<QString> stored(const QString &root, const QString &key, const QString &name) const;

    Profile m_file;
};

} // namespace tovan
