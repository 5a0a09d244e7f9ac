#pragma once

#include <QString>
#include <QStringList>

namespace tovan {

// Path rules of projects and packages. Paths are '/' separated and compared with case; a folder holds a path only
// on whole segments ("/src" holds "/src/X.java", never "/src2/X.java").
namespace projectpaths {

// "\" read as "/", one trailing "/" dropped (the root stays "/").
QString normalised(const QString &path);
bool isWithin(const QString &path, const QString &folder);
QString directoryOf(const QString &path);
// The lower-cased extension of the file name without ".", empty when the name has none.
QString extensionOf(const QString &path);
// The path below `folder`, or empty when it does not lie below it.
QString relativeBelow(const QString &path, const QString &folder);
// The extensions of a dotted type list (".java.class" gives java, class), lower-cased, empty parts dropped.
QStringList extensionsOf(const QString &typeList);
// Whether the file's extension is one of the dotted list's, matched whole; a name without extension never matches.
bool hasExtensionIn(const QString &path, const QString &typeList);

} // namespace projectpaths
} // namespace tovan
