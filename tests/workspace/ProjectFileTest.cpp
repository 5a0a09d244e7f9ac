/*
 * Checks the binary project format that projectfile::write produces and projectfile::read takes
 * back, using a registry that knows the package class. The tests round-trip every field and
 * compare a second save byte for byte. They pin the bytes of an empty project and of the length
 * prefix of long names, and build files of each older version by hand. They also cut and patch a
 * good file to see damage reported with an offset and no content, and read a value of a kind with
 * no payload as a warning.
 */
#include "app/MapFile.h"
#include "app/StringRecord.h"
#include "support/TestSupport.h"
#include "workspace/ProjectFile.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tovan {
namespace {

using test::ScratchDir;

class ProjectFileTest : public ::testing::Test
{
protected:
    // Each test gets its own registry holding the package class and its own scratch folder, which
    // read passes on as the project's folder for relative paths.
    ProjectFileTest() { projectfile::registerPackageClass(registry); }

    projectfile::ReadResult read(const QByteArray &bytes) const
    {
        return projectfile::read(bytes, dir.path(), registry);
    }

    ObjectRecordRegistry registry;
    ScratchDir dir;
};

// The package with every field set, its lists naming files that exist.
std::shared_ptr<CXPackage> fullPackage(const ScratchDir &dir)
{
    // Every field differs from what create would give, and the destination climbs out of the
    // folder with "..", so reading it back shows the path cleaned. The listed files are written so
    // that they exist.
    CXPackage::Fields f;
    f.packageType = "Java";
    f.name = "com.acme";
    f.sourcePath = dir.path() + "/src/com/acme";
    f.destinationPath = dir.path() + "/../elsewhere/classes";
    f.fileTypes = ".java.class";
    f.includeInBuild = false;
    f.autoInclude = true;
    f.includeSubdirectories = false;
    f.incrementalParse = 1;
    f.firstList.add(dir.write("src/com/acme/Left.java", "class Left {}"));
    f.secondList.add(dir.write("lib/Taken.java", "class Taken {}"));
    f.properties.insert("count", ScriptValue(7));
    f.properties.insert("label", ScriptValue(QStringLiteral("ünïcode")));
    f.properties.insert("on", ScriptValue(true));
    auto package = std::make_shared<CXPackage>();
    package->setFields(f);
    return package;
}

TEST_F(ProjectFileTest, EveryFieldSurvivesAndASecondSaveIsByteForByteTheSame)
{
    ProjectContent content;
    content.packages.push_back(fullPackage(dir));
    content.packages.push_back(CXPackage::create("HTML", dir.path(), "", "site", ".html.html"));
    content.maximized = false;
    EditorStateRecord state;
    state.showState = 1;
    state.normalRight = 640;
    state.selectionEndRow = 12;
    state.selectionEndColumn = -1;
    content.editors.push_back({dir.path() + "/src/com/acme/Left.java", state});
    content.properties.insert("double", ScriptValue(2.5));
    // Each kind of value used here appears once: double, date, 16-bit integer, currency, null and
    // an object.
    content.properties.insert("date", ScriptValue::fromDate(45000.5));
    content.properties.insert("short", ScriptValue::fromInt16(-3));
    content.properties.insert("currency", ScriptValue::fromCurrency(123456));
    content.properties.insert("null", ScriptValue::null());
    content.properties.insert("package", ScriptValue(ScriptObjectPtr(content.packages[1])));

    const QByteArray first = projectfile::write(content, dir.path(), registry);
    const projectfile::ReadResult back = read(first);
    ASSERT_TRUE(back.content) << back.damage.toStdString() << " at " << back.damageOffset;
    const ProjectContent &c = *back.content;
    ASSERT_EQ(c.packages.size(), 2u);
    const CXPackage::Fields &f = c.packages[0]->fields();
    const CXPackage::Fields &expected = content.packages[0]->fields();
    EXPECT_EQ(f.packageType, expected.packageType);
    EXPECT_EQ(f.name, expected.name);
    EXPECT_EQ(f.sourcePath, expected.sourcePath);
    // The destination is compared in its cleaned form, since the stored path loses its "..".
    EXPECT_EQ(f.destinationPath, QDir::cleanPath(expected.destinationPath));
    EXPECT_EQ(f.fileTypes, expected.fileTypes);
    EXPECT_EQ(f.includeInBuild, false);
    EXPECT_EQ(f.autoInclude, true);
    EXPECT_EQ(f.includeSubdirectories, false);
    EXPECT_EQ(f.incrementalParse, 1);
    EXPECT_EQ(f.firstList, expected.firstList);
    EXPECT_EQ(f.secondList, expected.secondList);
    EXPECT_EQ(f.properties, expected.properties);
    // The root is derived again on reading: a source of .../src/com/acme with the name com.acme
    // leaves .../src.
    EXPECT_EQ(c.packages[0]->sourceRoot(), dir.path() + "/src");
    EXPECT_FALSE(c.maximized);
    ASSERT_EQ(c.editors.size(), 1u);
    EXPECT_EQ(c.editors[0].path, content.editors[0].path);
    EXPECT_EQ(c.editors[0].state, state);
    EXPECT_EQ(c.properties.size(), content.properties.size());
    EXPECT_EQ(c.properties.value("double"), ScriptValue(2.5));
    EXPECT_EQ(c.properties.value("currency"), ScriptValue::fromCurrency(123456));
    // The package stored as a property is the project's own second package, written once and referred to.
    EXPECT_EQ(c.properties.value("package").object(), c.packages[1]);

    // Writing what was read gives the first bytes back exactly, so nothing is lost or reordered on
    // the way.
    EXPECT_EQ(projectfile::write(c, dir.path(), registry), first);
    // Paths are stored with "\", relative to the project's folder.
    EXPECT_TRUE(first.contains("src\\com\\acme"));
    EXPECT_FALSE(first.contains(dir.path().toUtf8()));
}

TEST_F(ProjectFileTest, GoldenBytesOfAnEmptyProjectAndOfStringLengths)
{
    EXPECT_EQ(projectfile::write(ProjectContent(), dir.path(), registry).toHex(' '),
              QByteArray("06 00 00 00 00 00 00 00 01 00 00 00 00 00"));

    // The name follows the count, the class introduction, three numbers and the type "Java".
    const qsizetype nameOffset = 4 + 4 + (2 + 2 + 2 + 9) + 4 * 3 + 5;
    const struct {
        int length;
        const char *prefix;
    } cases[] = {{254, "fe"}, {255, "ff ff 00"}, {65533, "ff fd ff"}, {65534, "ff ff ff fe ff 00 00"}};
    for (const auto &c : cases) {
        ProjectContent content;
        content.packages.push_back(CXPackage::create("Java", "/s", "", QString(c.length, u'n'), ".java.class"));
        const QByteArray bytes = projectfile::write(content, QString(), registry);
        // The class introduction before the package data does not depend on the name's length.
        EXPECT_EQ(bytes.mid(4 + 4, 15), QByteArray::fromHex("ffff01000900") + "CXPackage");
        const QByteArray prefix = QByteArray::fromHex(QByteArray(c.prefix).replace(' ', ""));
        EXPECT_EQ(bytes.mid(nameOffset, prefix.size()).toHex(' '), QByteArray(c.prefix)) << c.length;
        EXPECT_EQ(bytes.mid(nameOffset + prefix.size(), c.length), QByteArray(c.length, 'n'));
        const projectfile::ReadResult back = projectfile::read(bytes, QString(), registry);
        ASSERT_TRUE(back.content);
        EXPECT_EQ(back.content->packages[0]->name().size(), c.length);
    }
}

// Package data of an older package version, built field by field.
struct LegacyPackage
{
    int version;
    const char *type; // stored from version 5
    const char *source, *destination;
    const char *fileTypes;
};

// Writes package data in the layout of the given package version: an extra number from version 4,
// the type from version 5, then name, source, destination and types, a number, and from version 2
// an empty text.
void writeLegacyPackage(RecordWriter &w, const LegacyPackage &p)
{
    w.writeUInt32(quint32(p.version));
    if (p.version >= 4)
        w.writeUInt32(1);
    if (p.version >= 5)
        w.writeText(QString::fromLatin1(p.type));
    w.writeText("legacy");
    w.writeText(QString::fromLatin1(p.source));
    w.writeText(QString::fromLatin1(p.destination));
    w.writeText(QString::fromLatin1(p.fileTypes));
    w.writeUInt32(1);
    if (p.version >= 2)
        w.writeText(QString());
}

TEST_F(ProjectFileTest, EveryOlderVersionReads)
{
    const struct {
        int fileVersion;
        const char *className; // none: stored without class tag
        LegacyPackage package;
        const char *expectedType, *expectedTypes, *expectedSource;
    } cases[] = {
        {1, nullptr, {1, "", "\\abs\\src", "\\abs\\src", ""}, "Java", ".java.class", "/abs/src"},
        {2, nullptr, {2, "", "\\abs\\src", "", ".java.class"}, "Java", ".java.class", "/abs/src"},
        {3, nullptr, {3, "", "src", "\n", ""}, "Java", ".java.class", "<dir>/src"},
        {4, "CPackage", {4, "", "src", "src", ""}, "Java", ".java.class", "<dir>/src"},
        {4, "CJavaApplicationPackage", {5, "HTM", "\n", "\n", ""}, "HTM", ".htm.htm", "<dir>"},
        {5, "CJavaAppletPackage", {5, ".xyz", "a\\b", "a\\b", ""}, "Custom", ".xyz", "<dir>/a/b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileVersion);
        RecordWriter w;
        w.writeUInt32(quint32(c.fileVersion));
        w.writeUInt32(1);
        // Files that name a class precede the package with 0xFFFF, 1, the name's length and the
        // name, the same shape the writer produces for CXPackage.
        if (c.className) {
            const QByteArray name(c.className);
            w.writeUInt16(0xFFFF);
            w.writeUInt16(1);
            w.writeUInt16(quint16(name.size()));
            w.writeBytes(name);
        }
        writeLegacyPackage(w, c.package);
        // After the packages come one more number from file version 4, and from version 2 one open
        // editor followed by the empty text that ends the list.
        if (c.fileVersion >= 4)
            w.writeUInt32(1);
        if (c.fileVersion >= 2) {
            w.writeText("\\abs\\Open.java");
            EditorStateRecord().write(w);
            w.writeText(QString());
        }
        const projectfile::ReadResult back = read(w.bytes());
        ASSERT_TRUE(back.content) << back.damage.toStdString();
        ASSERT_EQ(back.content->packages.size(), 1u);
        const CXPackage &p = *back.content->packages[0];
        EXPECT_EQ(p.packageType(), c.expectedType);
        EXPECT_EQ(p.fields().fileTypes, c.expectedTypes);
        EXPECT_EQ(p.sourcePath(), QString::fromLatin1(c.expectedSource).replace("<dir>", dir.path()));
        // Every older version reads with subfolders included.
        EXPECT_TRUE(p.includeSubdirectories());
        EXPECT_EQ(back.content->editors.size(), c.fileVersion >= 2 ? 1u : 0u);
    }
}

TEST_F(ProjectFileTest, DamageIsReportedWithItsOffsetAndNothingHalfRead)
{
    ProjectContent content;
    content.packages.push_back(fullPackage(dir));
    content.properties.insert("p", ScriptValue(QStringLiteral("v")));
    const QByteArray good = projectfile::write(content, dir.path(), registry);
    // Every cut of a good file is damage somewhere inside the bytes that remain.
    for (qsizetype size = 1; size < good.size(); ++size) {
        const projectfile::ReadResult cut = read(good.left(size));
        ASSERT_FALSE(cut.content) << size;
        EXPECT_LE(cut.damageOffset, size);
    }

    // Overwrites bytes of the good file in place, starting at the given offset.
    const auto patched = [&](qsizetype at, QByteArray bytes) { return QByteArray(good).replace(at, bytes.size(), bytes); };
    const struct {
        const char *what;
        QByteArray bytes;
        qsizetype offset;
    } cases[] = {
        {"future version", patched(0, QByteArray::fromHex("07000000")), 0},
        {"version zero", patched(0, QByteArray::fromHex("00000000")), 0},
        {"count beyond the bytes", patched(4, QByteArray::fromHex("ffffff7f")), 4},
        {"negative count", patched(4, QByteArray::fromHex("ffffffff")), 4},
        {"unknown class", patched(14, "XXPackage"), 8},
        {"future package version", patched(23, QByteArray::fromHex("0b000000")), 27},
        {"class index never written", patched(8, QByteArray::fromHex("0580")), 8},
    };
    for (const auto &c : cases) {
        const projectfile::ReadResult damaged = read(c.bytes);
        EXPECT_FALSE(damaged.content) << c.what;
        EXPECT_FALSE(damaged.damage.isEmpty()) << c.what;
        // Damage is reported no earlier than the patched spot and always inside the file.
        EXPECT_GE(damaged.damageOffset, c.offset) << c.what;
        EXPECT_LT(damaged.damageOffset, c.bytes.size()) << c.what;
    }

    // A file never filled reads as an empty project.
    const projectfile::ReadResult empty = read(QByteArray());
    ASSERT_TRUE(empty.content);
    EXPECT_TRUE(empty.content->packages.empty());
}

TEST_F(ProjectFileTest, AValueOfAKindWithoutPayloadIsLeftOutWithAWarning)
{
    RecordWriter w;
    // A hand-built file: version 6, no packages and the number that follows them, then two
    // properties, each a name and a value, and an empty text ending the list.
    for (quint32 field : {6u, 0u, 1u})
        w.writeUInt32(field);
    w.writeText(QString()); // no editors
    w.writeText("array");
    w.writeUInt16(0x200C);  // an array of variants, written as its type alone
    w.writeText("kept");
    // This value is one the reader supports, so reading goes on past the skipped array and keeps
    // this one.
    w.writeUInt16(3);
    w.writeUInt32(5);
    w.writeText(QString());
    const projectfile::ReadResult back = read(w.bytes());
    ASSERT_TRUE(back.content);
    EXPECT_EQ(back.content->properties.keys(), QStringList{"kept"});
    // The skipped value gives exactly one warning, and the file still reads.
    ASSERT_EQ(back.warnings.size(), 1);
    EXPECT_TRUE(back.warnings[0].startsWith("Warning: ")) << back.warnings[0].toStdString();
}

} // namespace
} // namespace tovan
