/*
 * Makes numbered backup copies of files in the Data folder's Temp, puts them back through
 * SafeFileWriter, and works out where folder backups of a document's text go. m_counter keeps
 * rising across takeCopy calls on one store, so each call tries new names first.
 */
#include "BackupStore.h"

#include "editor/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovan {

BackupStore::BackupStore(const QString &dataFolder) : m_folder(dataFolder + QStringLiteral("/Temp")) {}

QString BackupStore::flatName(const QString &path)
{
    QString flat = path;
    // Both separator kinds become "_": "/home/a/b.txt" becomes "_home_a_b.txt" and, after the
    // loop, "home_a_b.txt".
    flat.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    while (flat.startsWith(QLatin1Char('_')))
        flat.remove(0, 1);
    return flat;
}

QString BackupStore::takeCopy(const QString &path)
{
    if (!QDir().mkpath(m_folder))
        return {};
    const QString stem = m_folder + QLatin1Char('/') + flatName(path);
    QString copy;
    // The counter is appended in hexadecimal, "home_a_b.txt" + "a" + ".tmp", and rises past any
    // name already on disk.
    do
        copy = stem + QString::number(m_counter++, 16) + QStringLiteral(".tmp");
    while (QFileInfo::exists(copy));
    // Failure of the folder, of the copy or of anything else gives the same empty string.
    return QFile::copy(path, copy) ? copy : QString();
}

bool BackupStore::restore(const QString &copyPath, const QString &path, QString *message)
{
    QFile copy(copyPath);
    if (!copy.open(QIODevice::ReadOnly)) {
        if (message)
            *message = QStringLiteral("Cannot read the backup copy \"%1\": %2").arg(copyPath, copy.errorString());
        return false;
    }
    // The whole copy is read into memory and written in one call.
    const SafeFileWriter::Outcome outcome = SafeFileWriter::write(path, copy.readAll(), true);
    if (!outcome.ok && message)
        *message = outcome.message;
    return outcome.ok;
}

QString BackupStore::folderBackupPath(const QString &folder, const QString &documentPath, const QString &title,
                                      const QString &defaultExtension)
{
    QString relative;
    if (documentPath.isEmpty()) {
        qsizetype cut = 0;
        // The title is cut at the first '#', '%', ';' or '*': "Note*" keeps "Note". With no such
        // character, the whole title is kept.
        while (cut < title.size() && !QStringLiteral("#%;*").contains(title[cut]))
            ++cut;
        QString extension = defaultExtension;
        // "txt" and ".txt" both give ".txt"; an empty default adds no extension.
        if (!extension.isEmpty() && !extension.startsWith(QLatin1Char('.')))
            extension.prepend(QLatin1Char('.'));
        relative = QStringLiteral("Unsaved Files/") + title.left(cut).replace(QLatin1Char('/'), QLatin1Char('_')) + extension;
    } else {
        relative = documentPath;
        // lastIndexOf gives -1 without a '/', so nameStart is 0. A dot only in a folder name, as
        // in "/a.b/c", is left alone.
        const qsizetype nameStart = relative.lastIndexOf(QLatin1Char('/')) + 1;
        const qsizetype dot = relative.lastIndexOf(QLatin1Char('.'));
        if (dot >= nameStart)
            relative[dot] = QLatin1Char('_');
        // Leading slashes are removed so that the path is joined below folder: "/docs/a.txt"
        // becomes "docs/a_txt.bak".
        while (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);
        relative += QStringLiteral(".bak");
    }
    // cleanPath removes doubled separators and "." or ".." segments from the joined path.
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

} // namespace tovan
