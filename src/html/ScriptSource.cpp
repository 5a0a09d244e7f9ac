/*
 * Resolves a script's SRC value to a local file and reads it. Any query or fragment is dropped,
 * and empty and remote values are refused before the file system is touched.
 */
#include "ScriptSource.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

namespace tovan::html {

std::optional<ScriptSource> ScriptSource::read(const QString &pageFolder, const QString &srcValue)
{
    QString value = srcValue.trimmed();
    value.replace(u'\\', u'/');
    // A query or fragment is no part of the file's name.
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    if (const qsizetype cut = value.indexOf(queryOrFragment); cut >= 0)
        value.truncate(cut);
    // A leading scheme such as "http:", or a leading "//", marks a remote value; a drive letter
    // like "C:" matches the scheme pattern too.
    static const QRegularExpression remote(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*:|//)"));
    if (value.isEmpty() || remote.match(value).hasMatch())
        return std::nullopt;
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(value) ? value : pageFolder + u'/' + value);
    struct stat status{};
    const QByteArray native = QFile::encodeName(path);
    // Checked with stat before opening, so a FIFO or device is never opened.
    if (::stat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    ScriptSource source{path, file.read(maxBytes)};
    return source;
}

} // namespace tovan::html
