/*
 * Runs the Java parser and package scan over the JDK source zip, using the unzip tool to unpack
 * into a temporary folder owned by each test. One test parses every Java file and collects those
 * with syntax errors, a failed parse or unbalanced start and end events. The other unpacks every
 * tenth entry of the sorted listing and has a Java program list each file's package and top-level
 * types through javac. It then compares each line of that listing with the parser's answer.
 * structureOf is the shared step that turns one file into what both tests check.
 */
#include "RecordingBuilder.h"
#include "java/JavaClassPath.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace tovan::test {
namespace {

// The JDK 17 sources from the Debian package's zip (scripts/deps.sh installs it): each test unpacks what it reads.
class JavaCorpusTest : public ::testing::Test
{
protected:
    static QString zip() { return QStringLiteral("/usr/lib/jvm/openjdk-17/lib/src.zip"); }

    // The zip's Java files, sorted.
    static QStringList entries()
    {
        // -Z1 prints one entry name per line, and the listing may take up to two minutes. Entries
        // that are not Java files, folders included, are dropped.
        QProcess list;
        list.start("unzip", {"-Z1", zip()});
        list.waitForFinished(120000);
        QStringList names;
        for (const QByteArray &line : list.readAllStandardOutput().split('\n'))
            if (line.endsWith(".java"))
                names << QString::fromUtf8(line);
        // Sorting fixes the order, so sampling every tenth entry picks the same files on every
        // run.
        names.sort();
        return names;
    }

    // Unpacks the entries (every Java file when none are named) and answers their paths.
    QStringList unpack(const QStringList &names)
    {
        QStringList arguments{"-qo", zip()};
        // -q keeps unzip quiet and -o overwrites without asking. With no names given, the *.java
        // pattern unpacks every Java file in one call.
        arguments << (names.isEmpty() ? QStringList{"*.java"} : names) << "-d" << m_folder.path();
        EXPECT_EQ(QProcess::execute("unzip", arguments), 0);
        QStringList paths;
        // In the whole-zip case the answered paths come from a fresh listing, so they match what
        // the pattern extracted.
        for (const QString &name : names.isEmpty() ? entries() : names)
            paths << m_folder.filePath(name);
        return paths;
    }

    // Stops each test at once with a hint when the zip is absent, before unzip gets to fail.
    void SetUp() override { ASSERT_TRUE(QFile::exists(zip())) << "the JDK 17 sources are missing: run scripts/deps.sh"; }

private:
    QTemporaryDir m_folder;
};

// The package comes from the package scan, while the types and result come from the parser through
// the recording builder.
struct FileStructure
{
    QString package;
    QStringList types;
    JavaParseResult result;
    int unmatchedEnds = 0;
};

FileStructure structureOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray text = file.readAll();
    RecordingBuilder builder;
    JavaTextLines lines(text);
    FileStructure structure;
    structure.result = parseJava(lines, builder);
    structure.types = builder.topLevelTypes;
    // Stray end events and the builder's remaining depth are added together, so either kind of
    // imbalance makes the count positive.
    structure.unmatchedEnds = builder.unmatchedEnds + builder.depth;
    structure.package = javaPackageOfText(text);
    return structure;
}

TEST_F(JavaCorpusTest, EveryFileParsesWithoutSyntaxErrors)
{
    const QStringList files = unpack({});
    // The lower bound keeps an empty or partial unpack from passing with nothing checked.
    ASSERT_GT(files.size(), 15000);
    QStringList damaged;
    for (const QString &path : files) {
        const FileStructure structure = structureOf(path);
        if (structure.result.errors > 0 || structure.result.failed || structure.unmatchedEnds > 0)
            damaged << QStringLiteral("%1:%2").arg(path).arg(structure.result.firstError.line);
    }
    // At most twenty damaged files are printed, each with the line of its first error.
    EXPECT_TRUE(damaged.isEmpty()) << damaged.size() << " files, first: "
                                   << damaged.mid(0, 20).join(u'\n').toStdString();
}

// javac's parse of every tenth file names the same package and top-level types.
TEST_F(JavaCorpusTest, PackagesAndTopLevelTypesMatchJavac)
{
    const QStringList names = entries();
    QStringList sampleNames;
    for (qsizetype i = 0; i < names.size(); i += 10)
        sampleNames << names[i];
    const QStringList sample = unpack(sampleNames);
    QTemporaryDir scratch;
    QFile list(scratch.filePath("files"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(sample.join(u'\n').toUtf8());
    list.close();
    // The checker runs as a single-file Java program from the source tree named by
    // TOVAN_SOURCE_DIR. For each file it prints one tab-separated line: the path, the package and
    // the comma-joined type names.
    const QString program = qEnvironmentVariable("TOVAN_SOURCE_DIR") + "/tests/java/JavacParse.java";
    QProcess javac;
    javac.start("java", {program, "list", list.fileName()});
    ASSERT_TRUE(javac.waitForFinished(300000));
    ASSERT_EQ(javac.exitCode(), 0) << javac.readAllStandardError().toStdString();
    const QStringList listing = QString::fromUtf8(javac.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(listing.size(), sample.size());
    int differing = 0;
    for (const QString &line : listing) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        const FileStructure structure = structureOf(fields[0]);
        const QString ours = structure.package + u'\t' + structure.types.join(u',');
        const QString theirs = fields[1] + u'\t' + fields[2];
        // Every difference is counted, but only the first ten are reported.
        if (ours != theirs && ++differing <= 10)
            ADD_FAILURE() << fields[0].toStdString() << ": ours " << ours.toStdString() << ", javac's "
                          << theirs.toStdString();
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace tovan::test
