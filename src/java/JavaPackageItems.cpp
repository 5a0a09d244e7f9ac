/*
 * Builds the package list of the Java dialogs from the project's packages. Each package gives one
 * item for its own folder, then its subfolders depth first in name order. Each item is named by
 * its path after the source root, with slashes turned into dots. One collector shares the result
 * list and a set of visited canonical paths across all packages, so a repeated item or a folder
 * reached again through a link is dropped.
 */
#include "java/JavaPackageItems.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace tovan {

namespace {

QString dotted(QString path)
{
    return path.replace(u'/', u'.');
}

class ItemCollector
{
public:
    explicit ItemCollector(std::vector<JavaPackageItem> &items) : m_items(items) {}

    // Linear scan: an item is dropped only when both its text and its folder equal an earlier
    // item's.
    void add(const QString &text, const QString &directory)
    {
        for (const JavaPackageItem &item : m_items)
            if (item.text == text && item.directory == directory)
                return;
        m_items.push_back({text, directory});
    }

    // Subfolders of `folder`, named by their path after the first `rootLength` + 1 characters.
    void addSubfolders(const QString &folder, qsizetype rootLength)
    {
        // Canonical paths resolve links, so a folder reached a second time is not walked again. A
        // path whose canonical form is empty is skipped as well.
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty() || m_visited.contains(real))
            return;
        m_visited.insert(real);
        const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString path = folder + u'/' + name;
            // A subfolder that leads back to a visited folder gets no item at all, not just no
            // walk.
            if (m_visited.contains(QFileInfo(path).canonicalFilePath()))
                continue;
            add(dotted(path.mid(rootLength + 1)), path);
            addSubfolders(path, rootLength);
        }
    }

private:
    std::vector<JavaPackageItem> &m_items;
    QSet<QString> m_visited;
};

} // namespace

std::vector<JavaPackageItem> javaPackageItems(const std::vector<JavaProjectPackage> &packages, bool javaOnly)
{
    std::vector<JavaPackageItem> items;
    ItemCollector collector(items);
    for (const JavaProjectPackage &package : packages) {
        // Types are matched without regard to case, so "java" and "JAVA" count as Java too.
        if (javaOnly && package.type.compare(QLatin1StringView("Java"), Qt::CaseInsensitive) != 0)
            continue;
        const QString root = package.sourceRoot;
        const QString path = package.sourcePath;
        // Example: root "/p/src" with path "/p/src/com/x" gives "com.x". When the path is no
        // longer than the root, the root's text after its first '/' is dotted instead, so "/p/src"
        // gives "p.src".
        if (root.size() < path.size())
            collector.add(dotted(path.mid(root.size() + 1)), path);
        else
            collector.add(dotted(root.mid(root.indexOf(u'/') + 1)), root);
        // Subfolder names keep the part after the root and its separator, so "/p/src/com/x/y"
        // becomes "com.x.y".
        if (path.size() >= root.size())
            collector.addSubfolders(path, root.size());
    }
    return items;
}

} // namespace tovan
