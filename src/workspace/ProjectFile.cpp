/*
 * Writes a project's packages, open editors and properties as value records and reads them back,
 * accepting every format version from 1 up to the written one. Paths are stored with backslashes
 * and relative to the project directory, or, for package file lists, to the package's source
 * folder; on reading they become absolute '/' paths again. Every list ends with an empty text
 * record, so empty names and paths are never written. read reports the first damage with a byte
 * offset instead of returning partial content. From file version 4 on, packages are object
 * records, read through the registry under current or older class names.
 */
#include "ProjectFile.h"

#include "app/MapFile.h"
#include "workspace/ProjectPaths.h"

#include <QDir>
#include <QFileInfo>

namespace tovan::projectfile {

namespace pp = projectpaths;

namespace {

// The base directory itself is written as a newline, because an empty record would end the list it
// sits in.
const QString baseDirectoryMark = QStringLiteral("\n");

// Backslash separators in stored records; fromRelativeRecord turns them back through
// pp::normalised.
QString stored(QString path)
{
    return path.replace(u'/', u'\\');
}

// A path relative to `base`: "\n" for the base itself, a relative path below or beside it, or the absolute path
// when there is no base.
QString relativeRecord(const QString &path, const QString &base)
{
    // With base "/p", "/p/src/a" gives "src\a" and "/q/b" gives "..\q\b". With no base, every path
    // is kept absolute.
    if (base.isEmpty() || path.isEmpty())
        return stored(path);
    if (path == base)
        return baseDirectoryMark;
    if (pp::isWithin(path, base))
        return stored(pp::relativeBelow(path, base));
    return stored(QDir(base).relativeFilePath(path));
}

// A path that still begins with '/' after normalising is already absolute. A relative path is
// joined to the base and cleaned, so "../q/b" under "/p" gives "/q/b".
QString fromRelativeRecord(const QString &record, const QString &base)
{
    if (record == baseDirectoryMark)
        return base;
    const QString path = pp::normalised(record);
    if (base.isEmpty() || path.startsWith(u'/'))
        return path;
    return QDir::cleanPath(base + u'/' + path);
}

// Empty keys are skipped because the empty text written at the end marks the end of the list. QMap
// order puts the keys in sorted order.
void writeProperties(const PropertyMap &properties, ValueRecordWriter &writer)
{
    for (auto entry = properties.cbegin(); entry != properties.cend(); ++entry) {
        if (entry.key().isEmpty())
            continue;
        writer.writeText(entry.key());
        writer.writeValue(entry.value());
    }
    writer.writeText(QString());
}

// Pairs up to an empty name. A value whose kind keeps no payload is left out with a warning.
PropertyMap readProperties(ValueRecordReader &reader, QStringList *warnings)
{
    PropertyMap properties;
    for (;;) {
        const QString name = reader.readText();
        if (reader.failed() || name.isEmpty())
            break;
        const ScriptValue value = reader.readValue();
        if (reader.failed())
            break;
        // The value was still read, so the stream stays in step and the next name can follow.
        if (reader.lastValueUnreadable()) {
            if (warnings)
                warnings->append(QStringLiteral("Warning: the value of property \"") + name
                                 + QStringLiteral("\" is of a kind that cannot be stored; it was left out"));
            continue;
        }
        properties.insert(name, value);
    }
    return properties;
}

// Paths are written relative to the package's source folder, not the project directory. Files that
// no longer exist are left out unless keepMissing is set.
void writePathList(const PathList &list, const QString &sourcePath, bool keepMissing, ValueRecordWriter &writer)
{
    for (const QString &path : list.paths())
        if (keepMissing || QFileInfo::exists(path))
            writer.writeText(relativeRecord(path, sourcePath));
    writer.writeText(QString());
}

// add ignores a path that is already present, so duplicates in a file collapse to one entry.
PathList readPathList(ValueRecordReader &reader, const QString &sourcePath)
{
    PathList list;
    for (;;) {
        const QString record = reader.readText();
        if (reader.failed() || record.isEmpty())
            break;
        // The source path must already be absolute here, because list records are resolved against
        // it.
        list.add(fromRelativeRecord(record, sourcePath));
    }
    return list;
}

// The order of these writes must match readPackage's reads for the newest version; any change
// needs a new WrittenPackageVersion and a gated read.
void writePackage(const CXPackage &package, ValueRecordWriter &writer)
{
    const CXPackage::Fields &f = package.fields();
    const QString &base = writer.baseDirectory();
    writer.writeInt32(WrittenPackageVersion);
    writer.writeInt32(f.autoInclude ? 1 : 0);
    writer.writeInt32(f.includeSubdirectories ? 1 : 0);
    writer.writeText(f.packageType);
    writer.writeText(f.name);
    writer.writeText(relativeRecord(f.sourcePath, base));
    writer.writeText(relativeRecord(f.destinationPath, base));
    writer.writeText(f.fileTypes);
    writer.writeInt32(f.includeInBuild ? 1 : 0);
    // While the source folder is missing its lists are kept whole: it may be back by the next open.
    const bool keepMissing = !QFileInfo(f.sourcePath).isDir();
    // Both lists are written against f.sourcePath, the same base readPackage uses after it has
    // read the source path.
    writePathList(f.firstList, f.sourcePath, keepMissing, writer);
    writePathList(f.secondList, f.sourcePath, keepMissing, writer);
    writeProperties(f.properties, writer);
    writer.writeInt32(f.incrementalParse);
}

// Each field added in a later version is read only when the stored version has it; older files get
// defaults instead.
void readPackage(CXPackage &package, ValueRecordReader &reader)
{
    RecordReader &records = reader.records();
    const QString &base = reader.baseDirectory();
    const qint32 version = reader.readInt32();
    // An unknown version fails the whole reader, and the package is left as constructed.
    if (version < 1 || version > WrittenPackageVersion) {
        records.fail();
        return;
    }
    CXPackage::Fields f;
    // Before version 4, every package included its files automatically.
    f.autoInclude = version >= 4 ? reader.readInt32() != 0 : true;
    // Before version 10, including subdirectories went together with auto include.
    f.includeSubdirectories = version >= 10 ? reader.readInt32() != 0 : f.autoInclude;
    f.packageType = version >= 5 ? reader.readText() : QStringLiteral("Java");
    f.name = reader.readText();
    // Before version 3, paths were stored absolute, so no base is used for them.
    f.sourcePath = fromRelativeRecord(reader.readText(), version >= 3 ? base : QString());
    f.destinationPath = fromRelativeRecord(reader.readText(), version >= 3 ? base : QString());
    f.fileTypes = reader.readText();
    // Old files stored no file types; legacyPackageType supplies them and may also rename the
    // type, for example ".txt" to "Custom".
    if (f.fileTypes.isEmpty()) {
        const LegacyPackageType legacy = legacyPackageType(f.packageType);
        f.packageType = legacy.packageType;
        f.fileTypes = legacy.fileTypes;
    }
    f.includeInBuild = reader.readInt32() != 0;
    // The lists are read only after sourcePath has been resolved, because their records are
    // relative to it.
    if (version >= 2)
        f.firstList = readPathList(reader, f.sourcePath);
    if (version >= 6)
        f.secondList = readPathList(reader, f.sourcePath);
    if (version >= 7)
        f.properties = readProperties(reader, nullptr);
    if (version >= 8)
        f.incrementalParse = reader.readInt32();
    // The fields are applied only after a complete read, so a damaged record never leaves half-set
    // fields; setFields also recomputes the derived paths.
    if (!reader.failed())
        package.setFields(std::move(f));
}

// Project files before version 4 hold bare package records; later ones hold object records that
// carry a class name.
std::shared_ptr<CXPackage> readStoredPackage(ValueRecordReader &reader, int version)
{
    if (version < 4) {
        auto package = std::make_shared<CXPackage>();
        readPackage(*package, reader);
        return package;
    }
    // A record of any other registered class casts to null and fails the reader.
    auto package = std::dynamic_pointer_cast<CXPackage>(reader.readObjectRecord().object());
    if (!package)
        reader.records().fail(); // an object of another stored class
    return package;
}

} // namespace

// Files that name the older classes are read with the same functions, as CXPackage.
void registerPackageClass(ObjectRecordRegistry &registry)
{
    registry.registerClass<CXPackage>(QStringLiteral("CXPackage"), writePackage, readPackage);
    for (const char *older : {"CPackage", "CJavaApplicationPackage", "CJavaAppletPackage"})
        registry.addReadName(QString::fromLatin1(older), QStringLiteral("CXPackage"));
}

// Writes the version, the package count and packages, the maximized flag, an editor list ended by
// an empty path, and then the properties; read expects exactly this order.
QByteArray write(const ProjectContent &content, const QString &projectDirectory, const ObjectRecordRegistry &registry)
{
    ValueRecordWriter writer(registry);
    writer.setBaseDirectory(projectDirectory);
    writer.writeInt32(WrittenVersion);
    writer.writeInt32(qint32(content.packages.size()));
    for (const std::shared_ptr<CXPackage> &package : content.packages)
        writer.writeObjectRecord(*package);
    writer.writeInt32(content.maximized ? 1 : 0);
    // Editors with no path are skipped because an empty path ends the list.
    for (const OpenEditorEntry &editor : content.editors) {
        if (editor.path.isEmpty())
            continue;
        writer.writeText(stored(editor.path));
        editor.state.write(writer.records());
    }
    writer.writeText(QString());
    writeProperties(content.properties, writer);
    return writer.bytes();
}

ReadResult read(QByteArrayView bytes, const QString &projectDirectory, const ObjectRecordRegistry &registry)
{
    ReadResult result;
    if (bytes.isEmpty()) {
        // A project made and never filled: nothing in it yet.
        result.content = ProjectContent();
        return result;
    }
    ValueRecordReader reader(registry, bytes);
    reader.setBaseDirectory(projectDirectory);
    // Sets the damage and offset and returns the result with its content still unset.
    const auto damaged = [&](const QString &what, qsizetype offset) {
        result.damageOffset = offset;
        result.damage = what;
        return result;
    };
    const qint32 version = reader.readInt32();
    if (reader.failed())
        return damaged(QStringLiteral("the file is too short"), reader.records().position());
    // An unknown version is reported at offset 0, the start of the version field.
    if (version < 1 || version > WrittenVersion)
        return damaged(QStringLiteral("unknown version %1").arg(version), 0);

    ProjectContent content;
    const qsizetype countOffset = reader.records().position();
    // The count is written with writeInt32 and read as a 4-byte count; a failed read means the
    // count does not fit the data.
    const quint32 count = reader.records().readCount(4);
    if (reader.failed())
        return damaged(QStringLiteral("the package count is wrong"), countOffset);
    for (quint32 index = 0; index < count; ++index) {
        const qsizetype offset = reader.records().position();
        std::shared_ptr<CXPackage> package = readStoredPackage(reader, version);
        // The offset reported is the later of where the package started and where reading stopped.
        if (reader.failed())
            return damaged(QStringLiteral("package %1 is damaged").arg(index + 1),
                           std::max(offset, reader.records().position()));
        content.packages.push_back(std::move(package));
    }
    if (version >= 4)
        content.maximized = reader.readInt32() != 0;
    // An editor list ends at an empty path or at a failed read; a failure here is caught by the
    // check after the properties.
    if (version >= 2) {
        for (;;) {
            const QString path = reader.readText();
            if (reader.failed() || path.isEmpty())
                break;
            const EditorStateRecord state = EditorStateRecord::read(reader.records());
            content.editors.push_back({pp::normalised(path), state});
        }
    }
    // Property warnings are collected into the result instead of failing the read.
    if (version >= 6)
        content.properties = readProperties(reader, &result.warnings);
    // A failure anywhere after the packages discards the whole content, not just the part that was
    // damaged.
    if (reader.failed())
        return damaged(QStringLiteral("the file ends early"), reader.records().position());
    result.content = std::move(content);
    return result;
}

} // namespace tovan::projectfile
