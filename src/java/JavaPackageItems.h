#pragma once

#include <QString>
#include <vector>

namespace tovan {

// A package of the open project as the Java dialogs see it: its source root and source path.
struct JavaProjectPackage
{
    QString sourceRoot;
    QString sourcePath;
    QString type; // "Java" for Java packages (compared without regard to case)
};

// The project's packages, in project order; the projects layer implements it. Without a project there is none.
class JavaProjectPackages
{
public:
    virtual ~JavaProjectPackages() = default;
    virtual std::vector<JavaProjectPackage> packages() const = 0;
};

// One entry of a dialog's package list: a dotted package name and its folder.
struct JavaPackageItem
{
    QString text;
    QString directory;

    friend bool operator==(const JavaPackageItem &, const JavaPackageItem &) = default;
};

// The packages and their subfolders, depth first in name order, each real folder visited once (links that lead
// back are not followed again). An item with the text of an earlier one is added only for another folder.
// With `javaOnly`, packages of other types are left out.
std::vector<JavaPackageItem> javaPackageItems(const std::vector<JavaProjectPackage> &packages, bool javaOnly);

} // namespace tovan
