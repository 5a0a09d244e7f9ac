/*
 * Relates Java files to the folders they load from. It reads a source's package with the Java
 * lexer and strips package folders from a class or source file's directory to find its class path
 * root. It also maps a class name to a source path, looks for that file, and checks names as Java
 * identifiers.
 */
#include "java/JavaClassPath.h"

#include "java/JavaLexer.h"
#include "java/JavaLineSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovan {

namespace {

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// "/" for the file system's root, which cutting at the first separator leaves empty.
QString rootIfEmpty(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("/") : path;
}

} // namespace

QString javaPackageOfText(QByteArrayView text)
{
    JavaTextLines lines(text);
    JavaLexer lexer(lines);
    JavaToken token = lexer.next();
    // Annotations may stand before the package (package-info files).
    while (token.isOp('@')) {
        token = lexer.next();
        if (token.isIdentifier())
            token = lexer.next();
        while (token.isOp('.')) {
            token = lexer.next();
            if (token.isIdentifier())
                token = lexer.next();
        }
        if (token.isOp('(')) {
            int depth = 0;
            do {
                if (token.isOp('('))
                    ++depth;
                else if (token.isOp(')'))
                    --depth;
                token = lexer.next();
            } while (depth > 0 && token.kind != JavaTokenKind::End);
        }
    }
    if (!token.is(JavaKeyword::Package))
        return {};
    QByteArray package;
    // Identifiers and dots are joined until the ";" or any other token: "package com.acme;" gives
    // "com.acme".
    for (token = lexer.next(); token.isIdentifier() || token.isOp('.'); token = lexer.next())
        package.append(token.view());
    return QString::fromUtf8(package);
}

QString javaPackageOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return javaPackageOfText(file.readAll());
}

QString classPathRootOfClassFile(const QString &absoluteFile, QByteArrayView internalName)
{
    const QString name = QString::fromUtf8(internalName);
    const QString folder = absoluteFile.left(absoluteFile.lastIndexOf(u'/') + 1);
    // Tries each "/" from the left, so the first hit keeps the longest tail of the folder that
    // begins the internal name. For "/out/com/acme/Parser.class" and "com/acme/Parser", the tail
    // "com/acme/" matches at the second slash and "/out" is returned. The empty tail after the
    // last slash always ends the loop with the file's own directory.
    for (qsizetype slash = folder.indexOf(u'/'); slash >= 0; slash = folder.indexOf(u'/', slash + 1)) {
        const QString rest = folder.mid(slash + 1);
        if (rest.size() < 2 || name.startsWith(rest))
            return rootIfEmpty(folder.left(slash));
    }
    // Reached only when the path holds no "/".
    return withoutTrailingSlash(folder);
}

QString classPathRootOfSource(const QString &directory, const QString &package)
{
    const QString folder = withoutTrailingSlash(directory);
    if (package.isEmpty())
        return folder;
    QString packagePath = QString(package).replace(u'.', u'/');
    // Drops the package path's last component after each miss. Directory "/src/com/acme" with
    // package "com.acme.util" misses "/com/acme/util", then matches "/com/acme" and gives "/src".
    for (;;) {
        if (folder.endsWith(u'/' + packagePath))
            return rootIfEmpty(folder.left(folder.size() - packagePath.size() - 1));
        const qsizetype slash = packagePath.lastIndexOf(u'/');
        if (slash < 0)
            return folder;
        packagePath.truncate(slash);
    }
}

QString javaSourceRelativePath(const QString &className)
{
    return QString(className).replace(u'.', u'/') + QStringLiteral(".java");
}

QString findJavaSource(const QString &directory, const QString &relative, bool moduleFolders)
{
    if (directory.isEmpty())
        return {};
    const QString base = directory.endsWith(u'/') ? directory : directory + u'/';
    if (QFileInfo::exists(base + relative))
        return base + relative;
    if (!moduleFolders)
        return {};
    // Module folders are tried in name order, and the first hit wins.
    const QStringList modules = QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &module : modules) {
        const QString candidate = base + module + u'/' + relative;
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

bool isJavaIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = c.isLetter() || c == u'_' || c == u'$';
        if (!letter && !(i > 0 && c.isDigit()))
            return false;
    }
    const QByteArray utf8 = name.toUtf8();
    // Reserved words come from the lexer's keyword table; true, false and null are added
    // separately.
    return javaKeyword(utf8) == JavaKeyword::None && utf8 != "true" && utf8 != "false" && utf8 != "null";
}

} // namespace tovan
