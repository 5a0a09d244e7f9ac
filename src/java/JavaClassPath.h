#pragma once

#include <QByteArrayView>
#include <QString>

namespace tovan {

// The package a Java source declares, read with the Java lexer from the text's head: comments, a byte-order mark
// and annotations are passed over; the first type, import or other declaration ends the search. Empty when the
// text declares none.
QString javaPackageOfText(QByteArrayView text);
// The same for a file; a file that cannot be read has no package.
QString javaPackageOfFile(const QString &path);

// The folder below which a file's package folders lie (paths with "/", absolute, no trailing "/").
// A class file: its directory minus the trailing folders that begin its internal name ("com/acme/Parser"); a class
// file outside its package's folders gives its own directory. A source file: its directory minus the longest
// leading part of its package path that the directory ends with, matched after a "/"; else the directory.
QString classPathRootOfClassFile(const QString &absoluteFile, QByteArrayView internalName);
QString classPathRootOfSource(const QString &directory, const QString &package);

// "com.acme.Parser" → "com/acme/Parser.java".
QString javaSourceRelativePath(const QString &className);

// The first existing file `directory/relative`; when `moduleFolders`, also `directory/<module>/relative` for each
// folder of `directory` (the JDK's own source layout, "java.base/java/util/Map.java"). Empty when none exists.
QString findJavaSource(const QString &directory, const QString &relative, bool moduleFolders);

// A Java identifier that is no reserved word: safe as a class or package name and as one path component.
bool isJavaIdentifier(const QString &name);

} // namespace tovan
