#pragma once

#include <QString>

namespace tovan {

// Backup copies of opened files in the Data folder's `Temp`, and backups of a document's text into a chosen folder.
class BackupStore
{
public:
    explicit BackupStore(const QString &dataFolder);

    const QString &folder() const { return m_folder; }

    // Copies the file into the Temp folder under a flat name (its folders and name joined by "_", a hexadecimal
    // number and ".tmp"). Returns the copy's path, or an empty string when no copy could be made.
    QString takeCopy(const QString &path);
    // Puts the copy's bytes back over the file (through a safe replace); false when that failed.
    static bool restore(const QString &copyPath, const QString &path, QString *message = nullptr);

    // The flat name of a path: no separator is left in it.
    static QString flatName(const QString &path);

    // Where `Application.backupAll` and an editor's backup put a document's text: its path below `folder` with the
    // last "." of the file name made "_" and ".bak" appended; an untitled document goes to "Unsaved Files/" with its
    // title cut at the first of "#%;*" and the type's default extension.
    static QString folderBackupPath(const QString &folder, const QString &documentPath, const QString &title,
                                    const QString &defaultExtension);

private:
    QString m_folder;
    unsigned m_counter = 0;
};

} // namespace tovan
