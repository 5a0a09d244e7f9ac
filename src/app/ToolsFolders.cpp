/*
 * Resolves paths below the Tools folder across two layers, checking the personal folder before the
 * shipped one. relativePart normalises the caller's relative path and below joins it to a layer.
 * locate, placeForFolder and entryList build on these, and personalCopyPath maps a shipped file to
 * its place in the personal layer.
 */
#include "ToolsFolders.h"

#include <QFileInfo>

#include <unistd.h>

namespace tovan {

namespace {

QString relativePart(const QString &relative)
{
    QString path = relative;
    path.replace(u'\\', u'/');
    // Example: "\tools\a.js" becomes "tools/a.js", so below appends it to the layer.
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

QString below(const QString &folder, const QString &relative)
{
    if (relative.isEmpty())
        return folder;
    return folder.endsWith(u'/') ? folder + relative : folder + u'/' + relative;
}

} // namespace

// m_personal is declared after m_shipped, so m_shipped is already set when the two are compared. A
// personal folder that equals the shipped one after cleanPath is dropped.
ToolsFolders::ToolsFolders(QString shipped, QString personal)
    : m_shipped(std::move(shipped))
    , m_personal(QDir::cleanPath(personal) == QDir::cleanPath(m_shipped) ? QString() : std::move(personal))
{
}

QStringList ToolsFolders::layers() const
{
    return m_personal.isEmpty() ? QStringList{m_shipped} : QStringList{m_personal, m_shipped};
}

QString ToolsFolders::locate(const QString &relative) const
{
    const QString path = relativePart(relative);
    if (!m_personal.isEmpty()) {
        const QString personalPath = below(m_personal, path);
        if (QFileInfo::exists(personalPath))
            return personalPath;
    }
    return below(m_shipped, path);
}

QString ToolsFolders::placeForFolder(const QString &relative) const
{
    const QString found = locate(relative);
    // The shipped place is kept when there is no personal layer, when the folder already exists in
    // either layer, or when the shipped tree is writable.
    if (m_personal.isEmpty() || QFileInfo(found).isDir() || isWritableFolder(m_shipped))
        return found;
    return below(m_personal, relativePart(relative));
}

QStringList ToolsFolders::entryList(const QString &relative, const QStringList &nameFilters,
                                    QDir::Filters filters) const
{
    QStringList names;
    for (const QString &layer : layers())
        names += QDir(below(layer, relativePart(relative))).entryList(nameFilters, filters);
    // Sorting first lets removeDuplicates keep one copy of a name found in both layers.
    names.sort();
    names.removeDuplicates();
    return names;
}

QString ToolsFolders::personalCopyPath(const QString &path) const
{
    if (m_personal.isEmpty())
        return {};
    // The trailing slash stops a sibling such as /opt/tools2 from matching /opt/tools; the shipped
    // folder itself also gives an empty result.
    const QString shippedRoot = QDir::cleanPath(m_shipped) + u'/';
    const QString file = QDir::cleanPath(path);
    if (!file.startsWith(shippedRoot))
        return {};
    return QDir::cleanPath(below(m_personal, file.mid(shippedRoot.size())));
}

bool ToolsFolders::isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isDir() && (info.permissions() & anyWrite) && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace tovan
