/*
 * Runs the help-set build. It first brings generated Javadoc indexes up to date, then collects
 * index files and loads them as members. It then gets the merged keyword list from the master
 * cache, or merges and writes it. The sorted paths fix member order and so each member's file
 * number. The set passed to MasterIndex::read and write is built from each member's path and
 * keyword count.
 */
#include "HelpIndexBuilder.h"

#include "help/JavadocIndexer.h"
#include "help/MasterIndex.h"
#include "objects/IndexFile.h"
#include "platform/OutputSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tovan {

namespace {

// "JAVA_VERSION="17.0.9"" in the JDK's release file gives 17.
QString jdkVersion(const QString &jdkFolder)
{
    // A missing release file, or one with no JAVA_VERSION line, gives an empty version. For
    // JAVA_VERSION="21" the text after the opening quote is 21" and removing the quote leaves 21.
    QFile release(jdkFolder + QStringLiteral("/release"));
    if (!release.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : release.readAll().split('\n'))
        if (line.startsWith("JAVA_VERSION=\""))
            return QString::fromUtf8(line.mid(14).split('.').first()).remove(u'"');
    return {};
}

void indexJavadoc(const HelpIndexPlaces &places, OutputSink &output)
{
    // Without a writable folder no index can be stored, so nothing is built.
    if (places.writableFolder.isEmpty())
        return;
    for (const QString &api : places.javadocFolders) {
        if (!QFileInfo::exists(api + QStringLiteral("/element-list")))
            continue;
        const QString index = places.writableFolder + u'/' + javadocIndexName(api);
        // Only stale indexes are rebuilt, so an unchanged API folder costs a few file-time checks
        // for each build.
        if (JavadocIndexer::isStale(api, index))
            JavadocIndexer::build(api, index, output, places.cancel);
    }
}

QStringList indexFiles(const QStringList &folders)
{
    QStringList paths;
    // Paths are compared once made absolute, so a folder listed twice contributes its files once.
    for (const QString &folder : folders)
        for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.index")}, QDir::Files))
            if (file.fileName().compare(QLatin1StringView("master.index"), Qt::CaseInsensitive) != 0
                && !paths.contains(file.absoluteFilePath()))
                paths.append(file.absoluteFilePath());
    // This order becomes member order, and with it each member's file number.
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return paths;
}

} // namespace

QString javadocIndexName(const QString &apiFolder)
{
    // For an API folder such as <jdk>/docs/api, the JDK root is two levels up.
    const QString jdk = QDir::cleanPath(apiFolder + QStringLiteral("/../.."));
    if (const QString version = jdkVersion(jdk); !version.isEmpty())
        return QStringLiteral("jdk-") + version + QStringLiteral(".index");
    if (QFileInfo::exists(apiFolder + QStringLiteral("/java.base/module-summary.html")))
        return QStringLiteral("jdk.index");
    const QFileInfo folder(QDir::cleanPath(apiFolder));
    // A folder named api takes its parent's name, so .../mylib/api gives mylib.index.
    const QString name = folder.fileName() == QLatin1StringView("api") ? QFileInfo(folder.absolutePath()).fileName()
                                                                      : folder.fileName();
    return name + QStringLiteral(".index");
}

std::shared_ptr<HelpIndex> buildHelpIndex(const HelpIndexPlaces &places, const DocumentFolderOf &documentFolderOf,
                                          OutputSink &output)
{
    indexJavadoc(places, output);
    std::vector<HelpIndexMember> members;
    // A cancel after the Javadoc step yields an empty index instead of loading files.
    if (places.cancel && *places.cancel)
        return std::make_shared<HelpIndex>(std::move(members), std::vector<std::uint32_t>());
    for (const QString &path : indexFiles(places.indexFolders)) {
        const QString folder = documentFolderOf(QFileInfo(path).fileName());
        if (folder.isEmpty())
            continue;
        // The limit is checked before loading, so files that fail to load or have no document
        // folder use up no slot.
        if (members.size() == std::size_t(MasterIndex::maxFiles)) {
            output.output(QStringLiteral("Notice: the help takes %1 index files; \"%2\" and those after it are left out")
                              .arg(MasterIndex::maxFiles)
                              .arg(path));
            break;
        }
        auto file = std::make_shared<CXIndexFile>(path, output);
        if (!file->load())
            continue;
        const ScriptValue title = file->readProperty(QStringLiteral("Title"), {});
        // The title falls back to the file's base name, and the keyword count is clamped to
        // 0..0xFFFFFF.
        members.push_back({path, file, folder,
                           title.kind() == ScriptValue::Kind::String ? title.stringPayload() : QFileInfo(path).baseName(),
                           std::clamp(file->elementCount(QStringLiteral("SortedKeywords")), 0, 0xFFFFFF)});
    }

    std::vector<MasterIndex::SetMember> set;
    std::vector<int> counts;
    for (const HelpIndexMember &member : members) {
        set.push_back(MasterIndex::setMemberOf(member.path, member.keywordCount));
        counts.push_back(member.keywordCount);
    }
    std::vector<std::uint32_t> entries;
    if (!MasterIndex::read(places.cacheFolder, set, entries, output)) {
        // The lambda takes file numbers from 1, one more than the member's position, and reads
        // each keyword text only when merge asks for it.
        entries = MasterIndex::merge(counts, [&](int file, int position) {
            return members[std::size_t(file - 1)]
                .file->stringElement(QStringLiteral("SortedKeywords"), position)
                .value_or(QString());
        });
        MasterIndex::write(places.cacheFolder, set, entries);
    }
    return std::make_shared<HelpIndex>(std::move(members), std::move(entries));
}

} // namespace tovan
