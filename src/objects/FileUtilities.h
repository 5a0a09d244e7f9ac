#pragma once

#include "objects/File.h"
#include "platform/ScriptValue.h"

#include <QString>

namespace tovan {

class ScriptClass;

// The configured folders FileUtilities reports.
struct ConfiguredFolders
{
    QString application;
    QString tools;
    QString data;
    QString documents;
    QString library;
    QString layout;
};

// The shared item "File": operations on paths given as text or File objects. Every move, rename, copy and delete
// goes through the disk seam (platform/DiskOperations): nothing existing is replaced, nothing open in an editor is
// moved or deleted, and failures are "Error: " lines with the cause.
class CXFileUtilities final : public ScriptObject
{
public:
    CXFileUtilities(ConfiguredFolders folders, FileObjectServices services);

    QString typeName() const override { return QStringLiteral("FileUtilities"); }
    static const ScriptClass &scriptClass();

    bool move(const QString &from, const QString &to) const;
    bool rename(const QString &file, const QString &fileName) const;
    bool copy(const QString &file, const QString &destination) const;
    bool deleteFile(const QString &file, bool toTrash) const;
    bool setDirectory(const QString &path) const;
    ScriptValue getDirectory() const;
    // Files (a pattern with ".") or folders (without) under `path` whose names match, sorted by name in each
    // folder; `depth` 1 is the folder itself, each further level one more; nothing means every level. Linked
    // folders are not entered.
    ScriptValue search(const QString &path, const QString &pattern, std::optional<int> depth) const;
    static QString relativeBackupPath(const QString &path);

    const ConfiguredFolders &folders() const { return m_folders; }

private:
    void report(const QString &line) const;
    // Refuses, with the "currently opened" line, a path open in an editor.
    bool refusesOpened(const QString &path, const char *verb) const;
    bool transfer(const QString &from, const QString &to, const char *verb, bool isMove) const;

    ConfiguredFolders m_folders;
    FileObjectServices m_services;
};

} // namespace tovan
