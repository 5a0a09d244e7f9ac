/*
 * Turns a Javadoc API folder into a help index file. JavadocReader reads element-list to map
 * packages to modules, then reads the module, package, type and member search indexes in that
 * order and feeds IndexBuilder. IndexBuilder numbers pages and items in order of first use and
 * gathers keywords and a module and package tree. writeTo then stores Files, Items,
 * SortedKeywords, Keywords, Topics and Content as properties of a CXIndexFile, which build saves.
 * isStale compares the index file's time with the source files' times.
 */
#include "JavadocIndexer.h"

#include "help/JavadocSearchIndex.h"
#include "help/KeywordOrder.h"
#include "objects/IndexFile.h"
#include "platform/OutputSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <map>

namespace tovan {

namespace {

// Wraps any value a property can hold, moving the argument into content.
IndexPropertyPtr make(auto content)
{
    auto property = std::make_unique<IndexProperty>();
    property->content = std::move(content);
    return property;
}

IndexPropertyPtr pair(const QString &key, IndexPropertyPtr value)
{
    return make(IndexProperty::Pair{make(key), std::move(value)});
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives empty bytes; for element-list, that makes read() fail.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "Overview (Java SE 17 &amp; JDK 17)" → "Java SE 17 & JDK 17": the text in the title's parentheses, else all of it.
QString titleOf(const QByteArray &page)
{
    const qsizetype open = page.indexOf("<title>");
    const qsizetype close = page.indexOf("</title>", open);
    // With no title element the result is "Java API"; only &amp; is unescaped in the result.
    if (open < 0 || close < 0)
        return QStringLiteral("Java API");
    QString title = QString::fromUtf8(page.mid(open + 7, close - open - 7)).trimmed();
    const qsizetype bracket = title.indexOf(u'(');
    // The text from the first ( is taken only when the title ends in ).
    if (bracket >= 0 && title.endsWith(u')'))
        title = title.mid(bracket + 1, title.size() - bracket - 2);
    return title.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// What the index is being made of, before it becomes properties.
class IndexBuilder
{
public:
    int file(const QString &page)
    {
        // Each page gets one number, counted from 0 in order of first use; Items locations refer
        // to Files by this number.
        const auto found = m_fileNumbers.constFind(page);
        if (found != m_fileNumbers.cend())
            return *found;
        m_files.append(page);
        return m_fileNumbers[page] = int(m_files.size() - 1);
    }

    int item(const QString &title, int file, const QString &anchor = {})
    {
        m_items.push_back({title, file, anchor});
        return int(m_items.size() - 1);
    }

    void keyword(const QString &keyword, int item)
    {
        // When the same item is added twice in a row for one keyword, only one copy is kept. Only
        // the last item listed is compared.
        if (keyword.isEmpty())
            return;
        std::vector<int> &items = m_keywords[keyword];
        if (items.empty() || items.back() != item)
            items.push_back(item);
    }

    void content(const QString &module, const QString &package, int item)
    {
        m_content[module][package].push_back(item);
    }
    // Creates an empty package map so that a module with no indexed types still appears in
    // Content.
    void noteModule(const QString &module) { m_content[module]; }

    void writeTo(CXIndexFile &index, const QString &title, const QString &apiFolder)
    {
        index.assignProperty(QStringLiteral("Title"), make(title));
        index.assignProperty(QStringLiteral("DocumentFolder"), make(apiFolder + u'/'));
        IndexProperty::Array files;
        for (const QString &page : std::as_const(m_files))
            files.elements.push_back(make(page));
        index.assignProperty(QStringLiteral("Files"), make(std::move(files)));

        IndexProperty::Array items;
        // Each item becomes title → "n" or "n#anchor", where n is its Files number;
        // helpTargetLocation parses this form.
        for (const Item &item : m_items)
            items.elements.push_back(pair(item.title, make(location(item))));
        index.assignProperty(QStringLiteral("Items"), make(std::move(items)));

        QStringList sorted = m_keywords.keys();
        // SortedKeywords, Keywords and Topics share this key set, in keywordLess order.
        std::sort(sorted.begin(), sorted.end(), keywordLess);
        IndexProperty::Array sortedKeywords;
        IndexProperty::Dictionary keywords;
        IndexProperty::Dictionary topics;
        for (const QString &keyword : std::as_const(sorted)) {
            sortedKeywords.elements.push_back(make(keyword));
            IndexProperty::List numbers;
            IndexProperty::List targets;
            for (const int number : m_keywords.value(keyword)) {
                // Keywords holds item numbers, while Topics holds title → page path for the same
                // items, resolved here.
                numbers.elements.push_back(make(qint32(number)));
                const Item &item = m_items[std::size_t(number)];
                targets.elements.push_back(pair(item.title, make(page(item))));
            }
            keywords.entries.assign(keyword, make(std::move(numbers)));
            topics.entries.assign(keyword, make(std::move(targets)));
        }
        index.assignProperty(QStringLiteral("SortedKeywords"), make(std::move(sortedKeywords)));
        index.assignProperty(QStringLiteral("Keywords"), make(std::move(keywords)));
        index.assignProperty(QStringLiteral("Topics"), make(std::move(topics)));

        IndexProperty::List modules;
        // std::map keeps modules and packages in ascending string order, while types keep the
        // order they were read in.
        for (auto &[module, packages] : m_content) {
            IndexProperty::List packageList;
            for (auto &[package, types] : packages) {
                IndexProperty::List typeList;
                for (const int type : types)
                    typeList.elements.push_back(make(qint32(type)));
                packageList.elements.push_back(pair(package, make(std::move(typeList))));
            }
            modules.elements.push_back(pair(module, make(std::move(packageList))));
        }
        index.assignProperty(QStringLiteral("Content"), make(std::move(modules)));
    }

private:
    struct Item
    {
        QString title;
        int file;
        QString anchor;
    };

    static QString location(const Item &item)
    {
        return item.anchor.isEmpty() ? QString::number(item.file)
                                     : QString::number(item.file) + u'#' + item.anchor;
    }
    QString page(const Item &item) const
    {
        return item.anchor.isEmpty() ? m_files[item.file] : m_files[item.file] + u'#' + item.anchor;
    }

    QStringList m_files;
    QHash<QString, int> m_fileNumbers;
    std::vector<Item> m_items;
    QHash<QString, std::vector<int>> m_keywords;
    std::map<QString, std::map<QString, std::vector<int>>> m_content;
};

class JavadocReader
{
public:
    JavadocReader(const QString &apiFolder, OutputSink &output, const std::atomic_bool *cancel)
        : m_folder(apiFolder), m_output(output), m_cancel(cancel)
    {
    }

    bool cancelled() const { return m_cancel && *m_cancel; }

    bool read(IndexBuilder &index)
    {
        if (!readElementList())
            return false;
        // Every module named in element-list enters Content, even one that has no types.
        for (auto it = m_moduleOfPackage.cbegin(); it != m_moduleOfPackage.cend(); ++it)
            index.noteModule(it.value());
        for (const JavadocSearchEntry &module : entries(QStringLiteral("module-search-index.js"))) {
            // A module's page is <module>/module-summary.html, and its label serves as both title
            // and keyword.
            const int item = index.item(module.label, index.file(module.label + QStringLiteral("/module-summary.html")));
            index.keyword(module.label, item);
        }
        for (const JavadocSearchEntry &package : entries(QStringLiteral("package-search-index.js"))) {
            // A package entry may carry its name in package or in label, and may or may not name
            // its module; the element-list map fills in a missing module.
            const QString module = moduleOf(package.package.isEmpty() ? package.label : package.package, package.module);
            if (!package.url.isEmpty() || module.isEmpty())
                continue; // "All Packages" and its kind
            const int item = index.item(package.label, index.file(packageFolder(module, package.label)
                                                                  + QStringLiteral("package-summary.html")));
            index.keyword(package.label, item);
        }
        for (const JavadocSearchEntry &type : entries(QStringLiteral("type-search-index.js"))) {
            const QString module = moduleOf(type.package, type.module);
            if (!type.url.isEmpty() || module.isEmpty())
                continue; // "All Classes and Interfaces"
            const QString qualified = type.package + u'.' + type.label;
            // The item is titled with the qualified name, e.g. java.util.Map.Entry for package
            // java.util and label Map.Entry.
            const int item = index.item(qualified, index.file(typePage(module, type.package, type.label)));
            index.keyword(type.label, item);
            index.keyword(qualified, item);
            // A nested type is found by its own name too: Map.Entry by Entry.
            if (const qsizetype dot = type.label.lastIndexOf(u'.'); dot >= 0)
                index.keyword(type.label.mid(dot + 1), item);
            index.content(module, type.package, item);
        }
        // Cancellation is checked here, before the member index, and again at the end.
        if (cancelled())
            return false;
        for (const JavadocSearchEntry &member : entries(QStringLiteral("member-search-index.js"))) {
            const QString module = moduleOf(member.package, member.module);
            if (module.isEmpty() || member.type.isEmpty() || member.label.isEmpty())
                continue;
            // The anchor is the entry's url when one is given, else its label.
            const QString anchor = member.url.isEmpty() ? member.label : member.url;
            const int item = index.item(member.type + u'.' + member.label,
                                        index.file(typePage(module, member.package, member.type)), anchor);
            // The name is the label up to its first (, so "put(K,V)" gives put; a label without (
            // is kept whole.
            const QString name = member.label.left(member.label.indexOf(u'('));
            // A constructor is found as Type.Type; by its bare name it would crowd the type's own page.
            if (name != member.type.mid(member.type.lastIndexOf(u'.') + 1))
                index.keyword(name, item);
            // Every member is also found as Type.name, so type ArrayList with label ArrayList(int)
            // is listed only as ArrayList.ArrayList.
            index.keyword(member.type + u'.' + name, item);
        }
        // Reaching the end uncancelled counts as success, even if some search indexes were empty
        // or damaged.
        return !cancelled();
    }

private:
    // element-list: "module:<name>" lines, each followed by its packages.
    bool readElementList()
    {
        const QByteArray list = readAll(m_folder + QStringLiteral("/element-list"));
        QString module;
        for (const QByteArray &line : list.split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            // Package lines that come before any module: line map to an empty module, and entries
            // that rely on that lookup are skipped. Trimming also drops a trailing carriage
            // return.
            if (text.startsWith(QStringLiteral("module:")))
                module = text.mid(7);
            else if (!text.isEmpty())
                m_moduleOfPackage.insert(text, module);
        }
        // With no packages, the folder is not treated as API documentation.
        return !m_moduleOfPackage.isEmpty();
    }

    std::vector<JavadocSearchEntry> entries(const QString &name)
    {
        const QString path = m_folder + u'/' + name;
        JavadocSearchIndex read = readJavadocSearchIndex(readAll(path));
        // A damaged index still yields its whole entries, with one warning naming the file.
        if (read.damaged)
            m_output.output(QStringLiteral("Warning: the search index \"%1\" is damaged; what is whole of it is used")
                                .arg(path));
        return std::move(read.entries);
    }

    QString moduleOf(const QString &package, const QString &given) const
    {
        // A module given by the entry wins over the element-list map, and an unknown package gives
        // an empty module.
        return given.isEmpty() ? m_moduleOfPackage.value(package) : given;
    }

    static QString packageFolder(const QString &module, const QString &package)
    {
        // java.base and java.util give java.base/java/util/, to which typePage then adds e.g.
        // Map.Entry.html.
        return module + u'/' + QString(package).replace(u'.', u'/') + u'/';
    }
    static QString typePage(const QString &module, const QString &package, const QString &type)
    {
        return packageFolder(module, package) + type + QStringLiteral(".html");
    }

    QString m_folder;
    OutputSink &m_output;
    const std::atomic_bool *m_cancel;
    QHash<QString, QString> m_moduleOfPackage;
};

} // namespace

const QStringList &JavadocIndexer::sourceFiles()
{
    // The files whose times decide staleness; isStale ignores any that are missing.
    static const QStringList files{QStringLiteral("element-list"), QStringLiteral("index.html"),
                                   QStringLiteral("module-search-index.js"), QStringLiteral("package-search-index.js"),
                                   QStringLiteral("type-search-index.js"), QStringLiteral("member-search-index.js")};
    return files;
}

QString JavadocIndexer::jdkApiFolder()
{
    const auto apiOf = [](const QString &jdk) {
        const QString api = QDir::cleanPath(jdk + QStringLiteral("/docs/api"));
        return QFileInfo::exists(api + QStringLiteral("/element-list")) ? api : QString();
    };
    // JAVA_HOME wins when its docs/api holds an element-list; otherwise javac on the PATH is
    // followed.
    if (const QString home = qEnvironmentVariable("JAVA_HOME"); !home.isEmpty())
        if (const QString api = apiOf(home); !api.isEmpty())
            return api;
    const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    if (javac.isEmpty())
        return {};
    // The alternatives links lead to the JDK's own bin folder.
    return apiOf(QFileInfo(QFileInfo(javac).canonicalFilePath()).absolutePath() + QStringLiteral("/.."));
}

bool JavadocIndexer::isStale(const QString &apiFolder, const QString &indexPath)
{
    const QFileInfo index(indexPath);
    if (!index.exists())
        return true;
    // Source files that do not exist never make the index stale.
    return std::any_of(sourceFiles().cbegin(), sourceFiles().cend(), [&](const QString &name) {
        const QFileInfo source(apiFolder + u'/' + name);
        return source.exists() && source.lastModified() > index.lastModified();
    });
}

bool JavadocIndexer::build(const QString &apiFolder, const QString &indexPath, OutputSink &output,
                           const std::atomic_bool *cancel)
{
    IndexBuilder builder;
    JavadocReader reader(apiFolder, output, cancel);
    if (!reader.read(builder)) {
        // A cancelled read ends quietly; any other failure means element-list was missing or
        // listed no packages.
        if (reader.cancelled())
            return false;
        output.output(QStringLiteral("Warning: \"%1\" holds no API documentation (no element-list)").arg(apiFolder));
        return false;
    }
    // The index's folder is created first, and the result is whatever save reports.
    QDir().mkpath(QFileInfo(indexPath).absolutePath());
    CXIndexFile index(indexPath, output);
    builder.writeTo(index, titleOf(readAll(apiFolder + QStringLiteral("/index.html"))), apiFolder);
    return index.save();
}

} // namespace tovan
