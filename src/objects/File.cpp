#include "File.h"

#include "scripting/ScriptClass.h"

#include <QFileInfo>

namespace tovan {

CXFile::CXFile(const QString &path) : m_path(QString(path).replace(u'\\', u'/')) {}

const ScriptClass &CXFile::scriptClass()
{
    static const ScriptClass fileClass({
        readOnly<CXFile>(QStringLiteral("path"), &CXFile::path),
        readOnly<CXFile>(QStringLiteral("name"), &CXFile::name),
        readOnly<CXFile>(QStringLiteral("title"), &CXFile::title),
        readOnly<CXFile>(QStringLiteral("directory"), &CXFile::directory),
        readOnly<CXFile>(QStringLiteral("fileType"), &CXFile::fileType),
        method<CXFile>(QStringLiteral("exists"), QStringLiteral("File.exists()"), &CXFile::exists),
        method<CXFile>(QStringLiteral("isDirectory"), QStringLiteral("File.isDirectory()"), &CXFile::isDirectory),
    });
    return fileClass;
}

QString CXFile::name() const
{
    return m_path.mid(m_path.lastIndexOf(u'/') + 1);
}

QString CXFile::title() const
{
    const QString fileName = name();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QString CXFile::directory() const
{
    const qsizetype slash = m_path.lastIndexOf(u'/');
    return slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : m_path.left(slash);
}

QString CXFile::fileType() const
{
    const QString fileName = name();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

bool CXFile::exists() const
{
    return !m_path.isEmpty() && QFileInfo::exists(m_path);
}

bool CXFile::isDirectory() const
{
    return !m_path.isEmpty() && QFileInfo(m_path).isDir();
}

} // namespace tovan
