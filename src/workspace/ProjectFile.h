#pragma once

#include "editor/EditorStateRecord.h"
#include "workspace/Package.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tovan {

class ObjectRecordRegistry;

// An editor window a project reopens: its file and its window state.
struct OpenEditorEntry
{
    QString path;
    EditorStateRecord state;
};

// Everything a project file holds.
struct ProjectContent
{
    std::vector<std::shared_ptr<CXPackage>> packages;
    bool maximized = true; // the active editor was maximized (also true when there was none)
    std::vector<OpenEditorEntry> editors;
    PropertyMap properties;
};

// The ".pxv" project file: little-endian records (app/StringRecord.h), packages as objects of the stored class
// "CXPackage" through the one value writer of the file, so that class and object indexes run through it. Every
// version since the first is read; version 6 with package version 10 is written. Paths are stored with "\",
// relative to the project file's folder (the package lists relative to the source folder).
namespace projectfile {

constexpr qint32 WrittenVersion = 6;
constexpr qint32 WrittenPackageVersion = 10;

// "CXPackage", and the older package classes read as it.
void registerPackageClass(ObjectRecordRegistry &registry);

QByteArray write(const ProjectContent &content, const QString &projectDirectory, const ObjectRecordRegistry &registry);

struct ReadResult
{
    std::optional<ProjectContent> content; // none when the bytes are damaged
    qsizetype damageOffset = 0;            // where reading stopped, when damaged
    QString damage;                        // what was wrong there
    QStringList warnings;                  // values left out (kinds that cannot be stored)
};
ReadResult read(QByteArrayView bytes, const QString &projectDirectory, const ObjectRecordRegistry &registry);

} // namespace projectfile
} // namespace tovan
