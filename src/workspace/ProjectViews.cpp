/*
 * Builds the trees of the Files and Package views from each package's fileList(false) as plain
 * ProjectViewItem values. The Files view nests folders one segment at a time below the source
 * path. The Package view groups files into one flat level of folders. Both views finish by sorting
 * every level, folders before files and then by label.
 */
#include "ProjectViews.h"

#include "workspace/ProjectPaths.h"

#include <QFileInfo>
#include <QMap>

namespace tovan {

namespace pp = projectpaths;

namespace {

ProjectViewItem fileItem(const QString &path)
{
    return {ProjectViewItem::Kind::File, QFileInfo(path).fileName(), path, {}};
}

// The folder item of `relative` below `parent`, made on first use.
ProjectViewItem &folderItem(ProjectViewItem &parent, const QString &base, const QStringList &parts)
{
    // Walks down one level per segment, making missing folders. For example, base "/p/src" with
    // parts {"a", "b"} gives paths "/p/src/a" and then "/p/src/a/b".
    ProjectViewItem *item = &parent;
    QString path = base;
    for (const QString &part : parts) {
        path += u'/' + part;
        auto found = std::find_if(item->children.begin(), item->children.end(), [&](const ProjectViewItem &child) {
            return child.kind == ProjectViewItem::Kind::Folder && child.label == part;
        });
        if (found == item->children.end()) {
            item->children.push_back({ProjectViewItem::Kind::Folder, part, path, {}});
            // The pointer is taken after push_back, which can move the existing children.
            item = &item->children.back();
        } else {
            item = &*found;
        }
    }
    return *item;
}

// Folders first, then files, each by label.
void sortTree(ProjectViewItem &item)
{
    // stable_sort keeps the insertion order of equal labels; labels compare with case.
    std::stable_sort(item.children.begin(), item.children.end(), [](const ProjectViewItem &a, const ProjectViewItem &b) {
        if ((a.kind == ProjectViewItem::Kind::Folder) != (b.kind == ProjectViewItem::Kind::Folder))
            return a.kind == ProjectViewItem::Kind::Folder;
        return a.label < b.label;
    });
    for (ProjectViewItem &child : item.children)
        sortTree(child);
}

} // namespace

std::vector<ProjectViewItem> filesView(const PackageList &packages)
{
    std::vector<ProjectViewItem> roots;
    for (const std::shared_ptr<CXPackage> &package : packages) {
        ProjectViewItem root{ProjectViewItem::Kind::Package, package->name() + QStringLiteral(" files"), {}, {}};
        const QString &source = package->sourcePath();
        for (const QString &file : package->fileList(false)) {
            const QString folder = pp::directoryOf(file);
            if (folder == source) {
                root.children.push_back(fileItem(file));
            } else if (pp::isWithin(folder, source)) {
                // For example, "/p/src/a/b/X.java" with source "/p/src" has folder "/p/src/a/b"
                // and goes under the items "a" and then "b".
                folderItem(root, source, pp::relativeBelow(folder, source).split(u'/')).children.push_back(fileItem(file));
            } else {
                // The whole outside folder becomes one item labelled with its path. The empty base
                // would give it the path "/" + folder, so its path is set to the folder.
                ProjectViewItem &outside = folderItem(root, QString(), {folder});
                outside.path = folder;
                outside.children.push_back(fileItem(file));
            }
        }
        sortTree(root);
        roots.push_back(std::move(root));
    }
    return roots;
}

std::vector<ProjectViewItem> packageView(const PackageList &packages, const PackageList &browserPackages)
{
    std::vector<ProjectViewItem> roots;
    const auto add = [&](const std::shared_ptr<CXPackage> &package) {
        ProjectViewItem root{ProjectViewItem::Kind::Package, package->name() + QStringLiteral(" package"), {}, {}};
        QMap<QString, ProjectViewItem> folders;
        const QString &base = package->sourceRoot();
        for (const QString &file : package->fileList(false)) {
            const QString folder = pp::directoryOf(file);
            // operator[] makes an empty item on a folder's first file; its empty path marks it as
            // not yet filled.
            ProjectViewItem &item = folders[folder];
            if (item.path.isEmpty()) {
                // For example, with base "/p/src": folder "/p/src" gives "<default>",
                // "/p/src/com/x" gives "com/x" ("com.x" for Java), and a folder outside the base
                // keeps its full path.
                QString label = folder == base           ? QStringLiteral("<default>")
                                : pp::isWithin(folder, base) ? pp::relativeBelow(folder, base)
                                                             : folder;
                if (package->isJava() && pp::isWithin(folder, base))
                    label.replace(u'/', u'.');
                item = {ProjectViewItem::Kind::Folder, label, folder, {}};
            }
            item.children.push_back(fileItem(file));
        }
        // QMap yields folders in path order; sortTree then reorders them by label.
        for (ProjectViewItem &folder : folders)
            root.children.push_back(std::move(folder));
        sortTree(root);
        roots.push_back(std::move(root));
    };
    for (const std::shared_ptr<CXPackage> &package : packages)
        add(package);
    // Browser packages become roots after all of the project's packages.
    for (const std::shared_ptr<CXPackage> &package : browserPackages)
        add(package);
    return roots;
}

} // namespace tovan
