/*
 * Holds a package's stored fields and works out the source root, the destination and the
 * source/destination type split from them. Membership, file listing, built-file naming and
 * include/exclude edits all read these values. m_sourceRoot and m_destinationNotSource are set
 * only in setFields, so every field change must go through it. Each mutator asks the owner through
 * changeAllowed before changing anything and reports through changed afterwards; with no owner,
 * every change is allowed and nothing is reported. The two path lists mean opposite things
 * depending on autoInclude, so membership and edits branch on it.
 */
#include "Package.h"

#include "java/JavaClassPath.h"
#include "workspace/ProjectPaths.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace tovan {

namespace pp = projectpaths;

namespace {

// Any type whose name contains "java" in any letter case counts, for example "Java" or
// "JavaApplet".
bool isJavaType(const QString &type)
{
    return type.compare(u"Java", Qt::CaseInsensitive) == 0 || type.contains(u"java", Qt::CaseInsensitive);
}

// Replaces the extension of the last path segment, or appends one: "/a/b.java" with ".class" gives
// "/a/b.class". A dot right after the slash does not count as an extension, so "/a/.x" gives
// "/a/.x.class". A dot in a folder name is ignored too, so "/a.b/c" gives "/a.b/c.class".
QString withExtension(const QString &path, const QString &dottedExtension)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash + 1 ? path.left(dot) : path) + dottedExtension;
}

} // namespace

// Goes through setFields so that a new package gets the same normalisation and derived values as
// one read from a file.
std::shared_ptr<CXPackage> CXPackage::create(const QString &packageType, const QString &sourcePath,
                                             const QString &destinationPath, const QString &name,
                                             const QString &fileTypes)
{
    Fields fields;
    fields.packageType = packageType;
    fields.sourcePath = sourcePath;
    fields.destinationPath = destinationPath;
    fields.name = name;
    fields.fileTypes = fileTypes;
    auto package = std::make_shared<CXPackage>();
    package->setFields(std::move(fields));
    return package;
}

void CXPackage::setFields(Fields fields)
{
    m_fields = std::move(fields);
    Fields &f = m_fields;
    // The source path is normalised first, because the Java root, the destination choice and every
    // later path comparison rely on it.
    f.sourcePath = pp::normalised(f.sourcePath);
    f.fileTypes = f.fileTypes.toLower();
    m_sourceRoot = f.sourcePath;
    const bool java = isJava();
    if (java && !f.name.isEmpty()) {
        // The package's folders are whole trailing segments of the source path: com.acme in ".../com/acme".
        const QString packageFolders = u'/' + QString(f.name).replace(u'.', u'/');
        // With source "/src/com/acme" and name "com.acme", packageFolders is "/com/acme"; it ends
        // the path, so the source root becomes "/src" (13 characters minus 9). The size test
        // requires the source path to be at least four characters longer than the name.
        if (f.sourcePath.endsWith(packageFolders) && f.name.size() < f.sourcePath.size() - 3) {
            m_sourceRoot = f.sourcePath.left(f.sourcePath.size() - packageFolders.size());
            if (m_sourceRoot.isEmpty())
                m_sourceRoot = QStringLiteral("/");
        }
    }
    const QString destination = pp::normalised(f.destinationPath);
    // An explicit destination that differs from the source wins. Otherwise, Java packages and
    // packages that produce ".class" files build into the source root, and all others build into
    // the source folder itself.
    if (!destination.isEmpty() && destination != f.sourcePath)
        f.destinationPath = destination;
    else
        f.destinationPath = java || f.fileTypes.contains(QStringLiteral(".class")) ? m_sourceRoot : f.sourcePath;
    // True only when the destination is neither the source folder nor the source root;
    // destinationPathFor returns empty whenever this is false.
    m_destinationNotSource = f.destinationPath != f.sourcePath && f.destinationPath != m_sourceRoot;
}

bool CXPackage::isJava() const
{
    return isJavaType(m_fields.packageType);
}

// Gives false only when the owner refuses. Setting the value already held succeeds without marking
// anything modified. The path lists are left as they are, so firstList switches meaning between
// left-out files and taken-in files.
bool CXPackage::setAutoInclude(bool on)
{
    if (!changeAllowed())
        return false;
    if (m_fields.autoInclude != on) {
        m_fields.autoInclude = on;
        changed();
    }
    return true;
}

// Everything up to and including the last dot: ".java.class" gives ".java.". A single type such as
// ".txt" has its last dot at 0, so it gives ".txt.", and the one extension serves as both source
// and destination type.
QString CXPackage::sourceType() const
{
    const QString &types = m_fields.fileTypes;
    const qsizetype last = types.lastIndexOf(u'.');
    if (last <= 0)
        return types.isEmpty() ? QString() : types + u'.';
    return types.left(last + 1);
}

QString CXPackage::sourceFileType() const
{
    QString type = sourceType();
    if (type.endsWith(u'.'))
        type.chop(1);
    return type;
}

// The text from the last dot on: ".java.class" gives ".class", ".txt" gives ".txt", and types with
// no dot give empty.
QString CXPackage::destinationType() const
{
    const qsizetype last = m_fields.fileTypes.lastIndexOf(u'.');
    return last < 0 ? QString() : m_fields.fileTypes.mid(last);
}

// With subdirectories, anything below the source folder counts; without them, only files whose
// folder is exactly the source folder.
bool CXPackage::isInSourcePath(const QString &path) const
{
    if (m_fields.includeSubdirectories)
        return pp::isWithin(path, m_fields.sourcePath);
    return pp::directoryOf(path) == m_fields.sourcePath;
}

// A Java package accepts only "java" files, whatever its file types say; other packages test
// against the source type list.
bool CXPackage::matchesSourceType(const QString &path) const
{
    if (isJava())
        return pp::extensionOf(path) == QStringLiteral("java");
    return pp::hasExtensionIn(path, sourceType());
}

// Without auto include, only firstList entries are members. With it, firstList is an exclusion
// list that overrides both the source folder and secondList. A file of the wrong type is never a
// member, even if it is listed.
bool CXPackage::isMember(const QString &path) const
{
    if (!matchesSourceType(path))
        return false;
    if (!m_fields.autoInclude)
        return m_fields.firstList.contains(path);
    if (m_fields.firstList.contains(path))
        return false;
    return isInSourcePath(path) || m_fields.secondList.contains(path);
}

void CXPackage::scanSource(const std::function<void(const QString &)> &visit) const
{
    // Links to folders are not followed, so a link that leads back cannot make the walk endless.
    QDirIterator files(m_fields.sourcePath, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                       m_fields.includeSubdirectories ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (files.hasNext())
        visit(files.next());
}

// The excluded list comes only from scanning the source folder, so listed files outside it never
// appear there. With auto include, the result is the scanned files minus firstList, plus
// secondList. Otherwise it is the firstList entries that still exist.
QStringList CXPackage::fileList(bool excluded) const
{
    QStringList files;
    if (excluded) {
        scanSource([&](const QString &path) {
            if (matchesSourceType(path) && !isMember(path))
                files.append(path);
        });
    } else if (m_fields.autoInclude) {
        scanSource([&](const QString &path) {
            if (matchesSourceType(path) && !m_fields.firstList.contains(path))
                files.append(path);
        });
        // Paths inside the source folder are skipped here because the scan, which follows the same
        // subdirectory rule, has already listed them.
        for (const QString &path : m_fields.secondList.paths())
            if (matchesSourceType(path) && !isInSourcePath(path) && QFileInfo(path).isFile())
                files.append(path);
    } else {
        for (const QString &path : m_fields.firstList.paths())
            if (matchesSourceType(path) && QFileInfo(path).isFile())
                files.append(path);
    }
    // std::sort uses QString's operator<, so the order is by UTF-16 code unit and case-sensitive,
    // not the order of the lists.
    std::sort(files.begin(), files.end());
    return files;
}

// A file is dropped as up to date only when its built file exists and is no older than the source;
// a missing built file always keeps the source in the list.
QStringList CXPackage::buildFileList(bool outOfDateOnly) const
{
    QStringList files = fileList(false);
    if (outOfDateOnly)
        files.removeIf([this](const QString &path) {
            const QFileInfo built(destinationFile(path));
            return built.exists() && built.lastModified() >= QFileInfo(path).lastModified();
        });
    return files;
}

// The path is taken relative to the source root; a file outside the root keeps only its file name.
// With root "/src", destination "/out" and types ".md.html", "/src/doc/a.md" becomes
// "/out/doc/a.html". A destination type that is empty or holds a wildcard keeps the source name
// unchanged.
QString CXPackage::destinationFile(const QString &sourceFile) const
{
    const QString destinationType = this->destinationType();
    const QString relative = pp::isWithin(sourceFile, m_sourceRoot) ? pp::relativeBelow(sourceFile, m_sourceRoot)
                                                                     : QFileInfo(sourceFile).fileName();
    // A destination of "/" becomes empty, so joining it with '/' gives "/x" rather than "//x".
    const QString base = m_fields.destinationPath == QStringLiteral("/") ? QString() : m_fields.destinationPath;
    // When javaPackageOfFile gives a package name, its dots become folders under the destination
    // and the source folder layout is ignored.
    if (destinationType == QStringLiteral(".class")) {
        const QString package = javaPackageOfFile(sourceFile);
        if (!package.isEmpty())
            return base + u'/' + QString(package).replace(u'.', u'/') + u'/' + QFileInfo(sourceFile).completeBaseName()
                + destinationType;
        return withExtension(base + u'/' + relative, destinationType);
    }
    const QString target = base + u'/' + relative;
    if (destinationType.isEmpty() || destinationType.contains(u'*') || destinationType.contains(u'?'))
        return target;
    return withExtension(target, destinationType);
}

// When the file has a Java package name, the destination path itself is returned rather than the
// folder of the built file.
QString CXPackage::destinationPathFor(const QString &sourceFile) const
{
    if (!m_destinationNotSource)
        return QString();
    if (!javaPackageOfFile(sourceFile).isEmpty())
        return m_fields.destinationPath;
    return pp::directoryOf(destinationFile(sourceFile));
}

// Without auto include, the path joins firstList. With auto include, a path inside the source
// folder leaves the exclusion list, and one outside it joins secondList. changed is reported even
// when the list already held the path.
bool CXPackage::includeFile(const QString &path)
{
    if (!changeAllowed())
        return false;
    if (!m_fields.autoInclude)
        m_fields.firstList.add(path);
    else if (isInSourcePath(path))
        m_fields.firstList.remove(path);
    else
        m_fields.secondList.add(path);
    changed();
    return true;
}

// The mirror of includeFile: without auto include the path leaves firstList; with it, a path
// inside the source folder joins the exclusion list and one outside leaves secondList.
bool CXPackage::excludeFile(const QString &path)
{
    if (!changeAllowed())
        return false;
    if (!m_fields.autoInclude)
        m_fields.firstList.remove(path);
    else if (isInSourcePath(path))
        m_fields.firstList.add(path);
    else
        m_fields.secondList.remove(path);
    changed();
    return true;
}

// The name and type are compared without case and the two paths with case; file types, lists and
// properties are not compared.
bool CXPackage::isEqualTo(const CXPackage &other) const
{
    return m_fields.name.compare(other.m_fields.name, Qt::CaseInsensitive) == 0
        && m_fields.packageType.compare(other.m_fields.packageType, Qt::CaseInsensitive) == 0
        && m_fields.sourcePath == other.m_fields.sourcePath
        && m_fields.destinationPath == other.m_fields.destinationPath;
}

ScriptValue CXPackage::property(const QString &name, const ScriptValue &defaultValue) const
{
    return m_fields.properties.value(name, defaultValue);
}

// An empty name is refused because an empty name ends the property list in a project file and
// would cut it short.
bool CXPackage::setProperty(const QString &name, const ScriptValue &value)
{
    if (name.isEmpty() || !changeAllowed())
        return false;
    m_fields.properties.insert(name, value);
    changed();
    return true;
}

// A name that is not present still marks the project modified, and gives a default ScriptValue.
ScriptValue CXPackage::removeProperty(const QString &name)
{
    if (!changeAllowed())
        return ScriptValue();
    const ScriptValue removed = m_fields.properties.take(name);
    changed();
    return removed;
}

// Marks the project modified without asking allowChange.
void CXPackage::forceUpdate()
{
    changed();
}

// Both lists are checked the same way, whatever autoInclude says they mean.
void CXPackage::dropMissingFiles(const std::function<void(const QString &)> &dropped)
{
    if (!QFileInfo(m_fields.sourcePath).isDir())
        return;
    for (PathList *list : {&m_fields.firstList, &m_fields.secondList}) {
        // A copy, because remove changes the list being walked.
        const QStringList paths = list->paths();
        for (const QString &path : paths)
            if (!QFileInfo::exists(path)) {
                list->remove(path);
                dropped(path);
            }
    }
}

// The known names match with case: "Java" gives ".java.class", but "java" falls through to the
// last case and gives ".java".
LegacyPackageType legacyPackageType(const QString &storedType)
{
    static const std::pair<const char *, const char *> known[] = {
        {"Java", ".java.class"}, {"HTML", ".html.html"}, {"HTM", ".htm.htm"}, {"VRML", ".wrl.wrl"}};
    for (const auto &[type, types] : known)
        if (storedType == QLatin1StringView(type))
            return {storedType, QString::fromLatin1(types)};
    // A stored type that begins with a dot is itself a file-type list, so ".txt" becomes type
    // "Custom" with types ".txt". Any other name, such as "Foo", gives ".foo".
    if (storedType.startsWith(u'.'))
        return {QStringLiteral("Custom"), storedType.toLower()};
    if (storedType.isEmpty())
        return {storedType, QString()};
    return {storedType, u'.' + storedType.toLower()};
}

} // namespace tovan
