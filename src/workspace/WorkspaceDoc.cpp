/*
 * Holds an open project's path and content and keeps each package's owner in step with the package
 * list. Every changing method except setEditors goes through allowChange, which refuses when the
 * file is read-only and runs the refusal callback. A successful change marks the document
 * modified, and setModified calls the change callback only when the flag flips. Both callbacks
 * come from the creator; ProjectSession passes ones that run the ModifyReadOnly event and emit
 * changed().
 */
#include "WorkspaceDoc.h"

#include "workspace/ProjectPaths.h"

#include <QFileInfo>

#include <algorithm>

namespace tovan {

CWorkspaceDoc::CWorkspaceDoc(QString path, ProjectContent content, std::function<void()> readOnlyRefused,
                             std::function<void()> modifiedChanged)
    : m_path(std::move(path)), m_content(std::move(content)), m_readOnlyRefused(std::move(readOnlyRefused)),
      m_modifiedChanged(std::move(modifiedChanged))
{
    // Packages loaded with the content become owned by this document.
    for (const std::shared_ptr<CXPackage> &package : m_content.packages)
        package->setOwner(this);
}

// Only a package still owned here is released; one since given another owner keeps it.
CWorkspaceDoc::~CWorkspaceDoc()
{
    // Scripts may keep packages after the project closed; they then belong to no project.
    for (const std::shared_ptr<CXPackage> &package : m_content.packages)
        if (package->owner() == this)
            package->setOwner(nullptr);
}

QString CWorkspaceDoc::directory() const
{
    return projectpaths::directoryOf(m_path);
}

QString CWorkspaceDoc::title() const
{
    return QFileInfo(m_path).completeBaseName();
}

bool CWorkspaceDoc::isReadOnly() const
{
    // Asked of the file on each call, so a change to the file's attributes takes effect at once.
    return isReadOnlyFile(m_path);
}

void CWorkspaceDoc::setModified(bool modified)
{
    // Repeating the current value does not call the change callback.
    if (m_modified == modified)
        return;
    m_modified = modified;
    if (m_modifiedChanged)
        m_modifiedChanged();
}

bool CWorkspaceDoc::allowChange()
{
    if (!isReadOnly())
        return true;
    if (m_readOnlyRefused)
        m_readOnlyRefused();
    return false;
}

bool CWorkspaceDoc::addPackage(const std::shared_ptr<CXPackage> &package)
{
    if (!package || !allowChange())
        return false;
    // A package already listed is not added twice, but the call still marks the document modified
    // and succeeds.
    if (std::find(m_content.packages.begin(), m_content.packages.end(), package) == m_content.packages.end()) {
        m_content.packages.push_back(package);
        package->setOwner(this);
    }
    markModified();
    return true;
}

bool CWorkspaceDoc::removePackage(const std::shared_ptr<CXPackage> &package)
{
    const auto found = std::find(m_content.packages.begin(), m_content.packages.end(), package);
    // The membership check comes first, so removing an unlisted package never runs the read-only
    // refusal.
    if (found == m_content.packages.end() || !allowChange())
        return false;
    m_content.packages.erase(found);
    if (package->owner() == this)
        package->setOwner(nullptr);
    markModified();
    return true;
}

bool CWorkspaceDoc::setPackages(std::vector<std::shared_ptr<CXPackage>> packages)
{
    if (!allowChange())
        return false;
    // Old owners are cleared before new ones are set, so a package in both lists ends owned here.
    // Null and repeated entries are dropped.
    for (const std::shared_ptr<CXPackage> &package : m_content.packages)
        package->setOwner(nullptr);
    m_content.packages.clear();
    for (std::shared_ptr<CXPackage> &package : packages)
        if (package && std::find(m_content.packages.begin(), m_content.packages.end(), package)
                           == m_content.packages.end()) {
            package->setOwner(this);
            m_content.packages.push_back(std::move(package));
        }
    markModified();
    return true;
}

std::shared_ptr<CXPackage> CWorkspaceDoc::packageOf(const QString &path) const
{
    for (const std::shared_ptr<CXPackage> &package : m_content.packages)
        if (package->isMember(path))
            return package;
    return nullptr;
}

QString CWorkspaceDoc::destinationFileOf(const QString &path) const
{
    const std::shared_ptr<CXPackage> package = packageOf(path);
    // For example, "/p/src/A.java" in a package whose source type is ".java" maps to the package's
    // destination file. The result is empty when that built file does not exist.
    if (!package || !projectpaths::hasExtensionIn(path, package->sourceType()))
        return QString();
    const QString built = package->destinationFile(path);
    return QFileInfo::exists(built) ? built : QString();
}

ScriptValue CWorkspaceDoc::property(const QString &name, const ScriptValue &defaultValue) const
{
    return m_content.properties.value(name, defaultValue);
}

bool CWorkspaceDoc::setProperty(const QString &name, const ScriptValue &value)
{
    // Empty names are refused, even on a writable project.
    if (name.isEmpty() || !allowChange())
        return false;
    m_content.properties.insert(name, value);
    markModified();
    return true;
}

ScriptValue CWorkspaceDoc::removeProperty(const QString &name)
{
    if (!allowChange())
        return ScriptValue();
    const ScriptValue removed = m_content.properties.take(name);
    // Marked modified even when the name was not present.
    markModified();
    return removed;
}

void CWorkspaceDoc::setEditors(std::vector<OpenEditorEntry> editors, bool maximized)
{
    // The document is not marked modified and read-only is not checked; save calls this just
    // before writing.
    m_content.editors = std::move(editors);
    m_content.maximized = maximized;
}

} // namespace tovan
