#pragma once

#include "editor/FileStamp.h"
#include "workspace/Package.h"
#include "workspace/ProjectFile.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovan {

// The open project: its file, its packages in order and its properties. A change to a read-only project (one
// whose file this user may not write) is refused, and `readOnlyRefused` runs the project's event script for it.
class CWorkspaceDoc final : public PackageOwner
{
public:
    CWorkspaceDoc(QString path, ProjectContent content, std::function<void()> readOnlyRefused,
                  std::function<void()> modifiedChanged);
    ~CWorkspaceDoc() override;
    CWorkspaceDoc(const CWorkspaceDoc &) = delete;
    CWorkspaceDoc &operator=(const CWorkspaceDoc &) = delete;

    const QString &path() const { return m_path; }
    QString directory() const;
    // The file name without its extension.
    QString title() const;
    bool isReadOnly() const;
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    bool allowChange() override;
    void markModified() override { setModified(true); }

    const std::vector<std::shared_ptr<CXPackage>> &packages() const { return m_content.packages; }
    bool addPackage(const std::shared_ptr<CXPackage> &package);
    bool removePackage(const std::shared_ptr<CXPackage> &package);
    bool setPackages(std::vector<std::shared_ptr<CXPackage>> packages);
    // The first package that holds the file.
    std::shared_ptr<CXPackage> packageOf(const QString &path) const;
    // The built file of a source file, when its package is known, its type is a source type and the built file
    // exists.
    QString destinationFileOf(const QString &path) const;

    const PropertyMap &properties() const { return m_content.properties; }
    ScriptValue property(const QString &name, const ScriptValue &defaultValue) const;
    bool setProperty(const QString &name, const ScriptValue &value);
    ScriptValue removeProperty(const QString &name);

    // What the file holds besides the packages and properties.
    const ProjectContent &content() const { return m_content; }
    void setEditors(std::vector<OpenEditorEntry> editors, bool maximized);

    // The file as it was when last read or written, to notice another program writing it meanwhile.
    const std::optional<FileStamp> &stamp() const { return m_stamp; }
    void setStamp(std::optional<FileStamp> stamp) { m_stamp = stamp; }

private:
    QString m_path;
    ProjectContent m_content;
    std::function<void()> m_readOnlyRefused;
    std::function<void()> m_modifiedChanged;
    std::optional<FileStamp> m_stamp;
    bool m_modified = false;
};

} // namespace tovan
