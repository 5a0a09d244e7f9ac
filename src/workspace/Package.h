#pragma once

#include "platform/ScriptValue.h"
#include "workspace/PathList.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tovan {

// What a package reports to the project that holds it: whether a change is allowed (a read-only project refuses
// it, and says so through its event script), and that something changed.
class PackageOwner
{
public:
    virtual ~PackageOwner() = default;
    virtual bool allowChange() = 0;
    virtual void markModified() = 0;
};

using PropertyMap = QMap<QString, ScriptValue>;

// A package of a project: a source folder with a type, a destination folder for what is built from it, the rule
// for which files belong to it, and properties for scripts. Paths are absolute, '/' separated, compared with case.
class CXPackage final : public ScriptObject
{
public:
    struct Fields {
        QString packageType = QStringLiteral("Java");
        QString name;
        QString sourcePath;
        QString destinationPath;
        QString fileTypes;
        bool includeInBuild = true;
        bool autoInclude = true;
        bool includeSubdirectories = true;
        int incrementalParse = 0;
        PathList firstList;  // auto include: the files left out; otherwise: the files taken in
        PathList secondList; // auto include: files outside the source folder taken in
        PropertyMap properties;
    };

    CXPackage() = default;
    // The creation rule: the source root of a Java package, the destination, the lower-cased file types.
    static std::shared_ptr<CXPackage> create(const QString &packageType, const QString &sourcePath,
                                             const QString &destinationPath, const QString &name,
                                             const QString &fileTypes);
    // Applies the creation rule to stored fields (after reading a file, after an edit).
    void setFields(Fields fields);
    const Fields &fields() const { return m_fields; }

    QString typeName() const override { return QStringLiteral("Package"); }

    // The project that holds the package; none while it belongs to no project.
    void setOwner(PackageOwner *owner) { m_owner = owner; }
    PackageOwner *owner() const { return m_owner; }

    const QString &name() const { return m_fields.name; }
    const QString &packageType() const { return m_fields.packageType; }
    const QString &sourcePath() const { return m_fields.sourcePath; }
    const QString &sourceRoot() const { return m_sourceRoot; }
    const QString &destinationPath() const { return m_fields.destinationPath; }
    bool destinationNotSource() const { return m_destinationNotSource; }
    bool includeInBuild() const { return m_fields.includeInBuild; }
    bool includeSubdirectories() const { return m_fields.includeSubdirectories; }
    bool autoInclude() const { return m_fields.autoInclude; }
    bool setAutoInclude(bool on);
    bool isJava() const;

    // ".java." for ".java.class"; the source extensions are the ones before the last.
    QString sourceType() const;
    // The source type without its final "." (".java").
    QString sourceFileType() const;
    // ".class" for ".java.class".
    QString destinationType() const;

    bool isMember(const QString &path) const;
    bool isInSourcePath(const QString &path) const;
    bool matchesSourceType(const QString &path) const;
    // The package's files, sorted; or the files of the source folder that match but are left out.
    QStringList fileList(bool excluded) const;
    QStringList buildFileList(bool outOfDateOnly) const;
    QString destinationFile(const QString &sourceFile) const;
    // The folder a built file goes to when the destination differs; empty otherwise.
    QString destinationPathFor(const QString &sourceFile) const;

    // Both refuse on a read-only project.
    bool includeFile(const QString &path);
    bool excludeFile(const QString &path);

    bool isEqualTo(const CXPackage &other) const;

    ScriptValue property(const QString &name, const ScriptValue &defaultValue) const;
    bool setProperty(const QString &name, const ScriptValue &value);
    ScriptValue removeProperty(const QString &name);
    void forceUpdate();

    // A listed file that no longer exists leaves its list; each one is reported through `dropped`. Nothing is
    // dropped while the source folder itself is missing (it may be back soon).
    void dropMissingFiles(const std::function<void(const QString &path)> &dropped);

private:
    bool changeAllowed() const { return !m_owner || m_owner->allowChange(); }
    void changed() const
    {
        if (m_owner)
            m_owner->markModified();
    }
    void scanSource(const std::function<void(const QString &)> &visit) const;

    Fields m_fields;
    QString m_sourceRoot;
    bool m_destinationNotSource = false;
    PackageOwner *m_owner = nullptr;
};

// The default file types of a package type in files that stored none, and the type such a file means.
struct LegacyPackageType
{
    QString packageType;
    QString fileTypes;
};
LegacyPackageType legacyPackageType(const QString &storedType);

} // namespace tovan
