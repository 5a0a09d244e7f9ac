/*
 * Implements the project path rules as string work on '/'-separated paths, without asking the file
 * system; relativeBelow and hasExtensionIn are built on isWithin and extensionOf.
 */
#include "ProjectPaths.h"

namespace tovan::projectpaths {

QString normalised(const QString &path)
{
    QString result = path;
    result.replace(u'\\', u'/');
    if (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

bool isWithin(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // The root holds every absolute path except "/" itself.
    if (folder == QStringLiteral("/"))
        return path.startsWith(u'/') && path.size() > 1;
    // For example, "/src" holds "/src/X.java" because character 4 is '/'. It does not hold
    // "/src2/X.java" (character 4 is '2') or "/src/" (the size must exceed 5).
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == u'/';
}

QString directoryOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString extensionOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // For example, "/a/.bashrc" gives slash 2 and dot 3, so dot <= slash + 1 and the result is
    // empty. "/a/B.Java" gives "java".
    if (dot <= slash + 1 || dot == path.size() - 1)
        return QString(); // no dot in the name, a hidden file's leading dot, or a trailing dot
    return path.mid(dot + 1).toLower();
}

QString relativeBelow(const QString &path, const QString &folder)
{
    if (!isWithin(path, folder))
        return QString();
    // Below the root the relative part starts after its single slash. folder.size() + 1 would drop
    // the path's first character there.
    return path.mid(folder == QStringLiteral("/") ? 1 : folder.size() + 1);
}

QStringList extensionsOf(const QString &typeList)
{
    return typeList.toLower().split(u'.', Qt::SkipEmptyParts);
}

bool hasExtensionIn(const QString &path, const QString &typeList)
{
    const QString extension = extensionOf(path);
    return !extension.isEmpty() && extensionsOf(typeList).contains(extension);
}

} // namespace tovan::projectpaths
