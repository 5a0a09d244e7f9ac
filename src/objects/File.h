#pragma once

#include "platform/ScriptValue.h"

#include <QString>

#include <functional>
#include <mutex>

namespace tovan {

class OpenDocuments;
class OutputSink;
class ScriptClass;

// What File objects reach beyond the disk. Any part may be missing (objects made where no window exists).
struct FileObjectServices
{
    OpenDocuments *documents = nullptr;
    OutputSink *output = nullptr;
    // Opens a file in an editor, shown or not: an Editor object, or empty.
    std::function<ScriptValue(const QString &path, bool show)> openEditor;
};

// The script object of a file path: its parts, dates, renaming, copying and creation. The path is kept as given,
// with "\" read as "/". Setters that change the path rename the file on disk when it exists, never over an
// existing file and never while it (or, for a folder, a document inside it) is open in an editor.
class CXFile final : public ScriptObject
{
public:
    explicit CXFile(const QString &path, FileObjectServices services = {});

    QString typeName() const override { return QStringLiteral("File"); }
    static const ScriptClass &scriptClass();

    QString path() const;
    QString name() const;
    // The name without its extension.
    QString title() const;
    QString directory() const;
    // The extension without ".", empty when there is none (a "." before the last "/" is no extension).
    QString fileType() const;
    bool exists() const;
    bool isDirectory() const;

    ScriptResult<bool> setPath(const QString &path);
    ScriptResult<bool> setName(const QString &name);
    ScriptResult<bool> setTitle(const QString &title);
    ScriptResult<bool> setDirectory(const QString &directory);
    ScriptResult<bool> setFileType(const QString &type);
    bool readOnly() const;
    void setReadOnly(bool readOnly);
    double lastModified() const;
    ScriptValue created() const;
    ScriptValue open(bool show) const;
    ScriptValue newType(const QString &extension) const;
    bool setPathFromQuotedPath(const QString &quotedPath);
    QString getQuotedPath(const QString &relativeTo) const;
    QString getRelativePath(const QString &fromPath) const;
    bool create() const;
    ScriptValue copyTo(const QString &target, bool failIfExists) const;
    bool touch() const;

    // `path` with its extension replaced by `type` ("class" and ".class" alike).
    static QString withFileType(const QString &path, const QString &type);
    // The folder a relative path is taken from: an existing path is a folder or a file by the disk, a missing
    // one a file when its name has an extension.
    static QString baseFolderOf(const QString &path);

private:
    // Renames the file to `newPath` when it exists; the setter's error otherwise.
    ScriptResult<bool> moveTo(const QString &newPath, const char *setter, bool allowed = true);

    mutable std::mutex m_mutex;
    QString m_path;
    FileObjectServices m_services;
};

} // namespace tovan
