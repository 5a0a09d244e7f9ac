#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace tovan {

// The Tools folder as a user sees it: their own folder laid over the shipped one. A file below it is looked up in
// the personal folder first, then in the shipped folder, so a personal copy of a shipped script takes its place
// and an update of the shipped tree never touches it. Listings show the union of both.
class ToolsFolders
{
public:
    ToolsFolders() = default;
    // A plain Tools folder is the one-layer case: without a personal folder (or with the shipped one again) there
    // is one layer only.
    ToolsFolders(QString shipped, QString personal = QString()); // NOLINT(google-explicit-constructor)

    const QString &shipped() const { return m_shipped; }
    const QString &personal() const { return m_personal; }
    // The personal folder first.
    QStringList layers() const;

    // The path `relative` (`\` read as `/`, leading separators ignored) stands for: in the personal folder when it
    // exists there, else in the shipped folder, whether it exists or not, so messages name the shipped place.
    QString locate(const QString &relative) const;
    // Where the folder `relative` names is, or goes when it is made: the shipped tree while this user may write
    // there, else the personal folder.
    QString placeForFolder(const QString &relative) const;
    // The names in the folder `relative` names, in every layer, sorted and each once.
    QStringList entryList(const QString &relative, const QStringList &nameFilters, QDir::Filters filters) const;
    // Where the personal copy of a file below the shipped folder goes; empty for any other file, and when there is
    // no personal folder.
    QString personalCopyPath(const QString &path) const;

    // Whether files can be made in `path`, an existing folder: by access rights, and by its mode too, so that a tree
    // made read-only stays untouched even by a user whom the access rights let through.
    static bool isWritableFolder(const QString &path);

private:
    QString m_shipped;
    QString m_personal;
};

} // namespace tovan
