/*
 * Holds a string of lower-cased extensions, each bounded by dots, and tests file names against it
 * by looking for the whole dotted entry. folderHasContent walks a folder tree, hidden files
 * included, and stops at the first file that passes.
 */
#include "FolderFilter.h"

#include "workspace/ProjectPaths.h"

#include <QDirIterator>

namespace tovan {

namespace {

const QString commonTypes = QStringLiteral(".txt.script.info.data.htm.html.insert.url.bmp.gif");

} // namespace

FolderFilter::FolderFilter(QString types) : m_types(std::move(types).toLower())
{
    // Padding both ends keeps every entry dot-bounded: "txt.script" becomes ".txt.script.", so the
    // search for ".ext." in passes also finds the first and last entries.
    if (!m_types.startsWith(u'.'))
        m_types.prepend(u'.');
    if (!m_types.endsWith(u'.'))
        m_types.append(u'.');
}

FolderFilter FolderFilter::toolsTree()
{
    return FolderFilter(commonTypes + QStringLiteral(".pdoc."));
}

FolderFilter FolderFilter::folderTree(const QString &extraType)
{
    return FolderFilter(commonTypes + extraType + u'.');
}

bool FolderFilter::passes(const QString &fileName) const
{
    const QString extension = projectpaths::extensionOf(fileName);
    return !extension.isEmpty() && m_types.contains(u'.' + extension + u'.');
}

bool FolderFilter::folderHasContent(const QString &folderPath) const
{
    QDirIterator files(folderPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        if (passes(files.next()))
            return true;
    return false;
}

} // namespace tovan
