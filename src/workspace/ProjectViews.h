#pragma once

#include "workspace/Package.h"

#include <QString>

#include <memory>
#include <vector>

namespace tovan {

// One item of a project view: a package, a folder (or dotted Java package) or a file.
struct ProjectViewItem
{
    enum class Kind { Package, Folder, File };
    Kind kind = Kind::File;
    QString label;
    QString path; // the file or folder; empty for a package
    std::vector<ProjectViewItem> children;
};

using PackageList = std::vector<std::shared_ptr<CXPackage>>;

// The Files view: per package (" files"), the folders of its files as a tree below the source path, and files
// outside it under their own folder's full path. Exactly the files of each package's getFileList(false).
std::vector<ProjectViewItem> filesView(const PackageList &packages);
// The Package view: per package (" package"), one item per folder holding files, named by its path below the
// source root (dotted for Java packages), then its files; the browser's packages after the project's.
std::vector<ProjectViewItem> packageView(const PackageList &packages, const PackageList &browserPackages);

} // namespace tovan
