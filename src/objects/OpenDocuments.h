#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tovan {

// The documents open in editors, as file operations must respect them: a file open in an editor, or a folder
// holding one, is never renamed, moved or deleted under it. Without windows nothing is open.
class OpenDocuments
{
public:
    virtual ~OpenDocuments() = default;
    virtual QStringList openDocumentPaths() const { return {}; }
    // Whether the document of `path` is modified; nothing when it is not open.
    virtual std::optional<bool> isDocumentModified(const QString &path) const
    {
        (void)path;
        return std::nullopt;
    }
    // The open document of `path` takes the read-only state its file now has.
    virtual void setDocumentReadOnly(const QString &path, bool readOnly) { (void)path, (void)readOnly; }
};

// Whether `path` is an open document, or a folder with an open document inside.
bool isCurrentlyOpened(const OpenDocuments *documents, const QString &path);

} // namespace tovan
