/*
 * Tests the Javadoc indexer: reading search-index scripts, and building an index file from
 * installed JDK documentation. readJavadocSearchIndex is checked on small inline texts, where it
 * must keep complete entries and flag damage. RealJavadoc builds one index per suite from the
 * documentation folder, skips every test when none is found, and loads the built file afresh for
 * each test. The tests then compare its Topics, SortedKeywords, Content and Items properties
 * against the documentation's own type and member search indexes and pages.
 */
#include "help/HelpIndex.h"
#include "help/JavadocIndexer.h"
#include "help/JavadocSearchIndex.h"
#include "objects/Association.h"
#include "objects/IndexFile.h"
#include "objects/List.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::readBytes;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

TEST(JavadocSearchIndex, WholeEntriesOfADamagedIndexAreKept)
{
    const JavadocSearchIndex read = readJavadocSearchIndex(
        R"(typeSearchIndex = [{"p":"java.util","l":"ArrayList"},{"p":broken},{"p":"a\"b","l":"C\u0041","u":"x#y"}];)");
    EXPECT_TRUE(read.damaged);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].package, "java.util");
    EXPECT_EQ(read.entries[0].label, "ArrayList");
    EXPECT_EQ(read.entries[1].package, "a\"b");
    EXPECT_EQ(read.entries[1].label, "CA");
    EXPECT_EQ(read.entries[1].url, "x#y");

    // Text after the closing bracket is not damage; a string cut off before the end of the array
    // is.
    EXPECT_FALSE(readJavadocSearchIndex(R"(x = [{"l":"a"}, {"l":"b"}];updateSearchResults();)").damaged);
    EXPECT_TRUE(readJavadocSearchIndex(R"(x = [{"l":"a"}, {"l":"b)").damaged);
}

// Against the real JDK documentation (openjdk-17-doc): every type is a keyword under its simple and qualified name
// with its own page, members point at anchors their pages have, and the title is the set's.
class RealJavadoc : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        api = JavadocIndexer::jdkApiFolder();
        // Without the documentation nothing is built, and SetUp then skips each test instead of
        // failing it.
        if (api.isEmpty())
            return;
        scratch = new ScratchDir;
        RecordingOutput output;
        built = JavadocIndexer::build(api, scratch->file("jdk-17.index"), output);
        warnings = output.lines();
    }
    static void TearDownTestSuite()
    {
        // scratch is created once for the whole suite and holds the file every test loads, so it
        // is freed only here.
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override
    {
        if (api.isEmpty())
            GTEST_SKIP() << "no JDK API documentation (openjdk-17-doc)";
        ASSERT_TRUE(built) << warnings.join('\n').toStdString();
        index = std::make_shared<CXIndexFile>(scratch->file("jdk-17.index"), output);
        ASSERT_TRUE(index->load());
    }

    QStringList pagesOf(const QString &keyword)
    {
        QStringList pages;
        // Topics for a keyword is a list of associations whose values are page paths. An absent or
        // non-list property gives an empty result.
        const auto topics = std::dynamic_pointer_cast<CXList>(index->readProperty("Topics", keyword).object());
        for (const ScriptValue &topic : topics ? topics->values() : std::vector<ScriptValue>())
            pages << std::dynamic_pointer_cast<CXAssociation>(topic.object())->value().stringPayload();
        return pages;
    }

    static inline QString api;
    static inline ScratchDir *scratch = nullptr;
    static inline bool built = false;
    static inline QStringList warnings;
    RecordingOutput output;
    std::shared_ptr<CXIndexFile> index;
};

TEST_F(RealJavadoc, EveryTypeHasItsKeywordsAndPage)
{
    EXPECT_EQ(index->readProperty("Title", {}).stringPayload(), "Java SE 17 & JDK 17");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(pagesOf("java.util.ArrayList"), QStringList{"java.base/java/util/ArrayList.html"});
    EXPECT_TRUE(pagesOf("List").contains("java.base/java/util/List.html"));
    EXPECT_TRUE(pagesOf("List").contains("java.desktop/java/awt/List.html"));
    EXPECT_TRUE(pagesOf("Entry").contains("java.base/java/util/Map.Entry.html"));

    const JavadocSearchIndex types = readJavadocSearchIndex(readBytes(api + "/type-search-index.js"));
    QSet<QString> sorted;
    for (int i = 0, n = index->elementCount("SortedKeywords"); i < n; ++i)
        sorted.insert(*index->stringElement("SortedKeywords", i));
    int checked = 0;
    for (const JavadocSearchEntry &type : types.entries) {
        // Only entries without a url are checked here. Each must be a keyword under both its
        // simple and package-qualified names and map to exactly one existing page.
        if (!type.url.isEmpty())
            continue;
        const QString qualified = type.package + '.' + type.label;
        ASSERT_TRUE(sorted.contains(type.label) && sorted.contains(qualified)) << qualified.toStdString();
        const QStringList pages = pagesOf(qualified);
        ASSERT_EQ(pages.size(), 1) << qualified.toStdString();
        ASSERT_TRUE(QFile::exists(api + '/' + pages.first())) << pages.first().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 4000);
}

TEST_F(RealJavadoc, SampledMembersPointAtAnchorsOfTheirPages)
{
    EXPECT_TRUE(pagesOf("ArrayList.add").contains("java.base/java/util/ArrayList.html#add(int,E)"));
    const JavadocSearchIndex members = readJavadocSearchIndex(readBytes(api + "/member-search-index.js"));
    ASSERT_GT(members.entries.size(), 1000u);
    int sampled = 0;
    // Samples about sixty members. With 1050 entries the step is 1050 / 60 = 17, giving indices 0,
    // 17, ... 1037, which is 62 samples. The guard above keeps the step at least 16.
    for (std::size_t i = 0; i < members.entries.size(); i += members.entries.size() / 60) {
        const JavadocSearchEntry &member = members.entries[i];
        // indexOf gives -1 for a label without '(', and left(-1) keeps the whole label, so fields
        // keep their full names.
        const QString name = member.label.left(member.label.indexOf('('));
        const QStringList pages = pagesOf(member.type + '.' + name);
        // The anchor is the url when one is given, else the label itself, as in "#add(int,E)" for
        // ArrayList.add above.
        const QString anchor = member.url.isEmpty() ? member.label : member.url;
        const auto target = std::find_if(pages.cbegin(), pages.cend(), [&](const QString &page) {
            return page.endsWith('#' + anchor);
        });
        ASSERT_NE(target, pages.cend()) << (member.type + '.' + member.label).toStdString();
        const QString page = target->left(target->indexOf('#'));
        const QByteArray html = readBytes(api + '/' + page);
        // The page escapes the constructors' angle brackets that the anchor carries URL-encoded.
        const QString id = QString(anchor).replace("%3C", "&lt;").replace("%3E", "&gt;");
        EXPECT_TRUE(html.contains("id=\"" + id.toUtf8() + '"')) << page.toStdString() << " " << id.toStdString();
        ++sampled;
    }
    EXPECT_GE(sampled, 50);
}

TEST_F(RealJavadoc, ContentsAreModulesPackagesTypes)
{
    // Content nests associations: module name to a list of packages, and package name to a list of
    // numbers. Each number is an index into Items, whose entry's key is the qualified type name.
    const auto modules = std::dynamic_pointer_cast<CXList>(index->readProperty("Content", {}).object());
    ASSERT_TRUE(modules);
    const std::vector<ScriptValue> moduleList = modules->values();
    const auto base = std::find_if(moduleList.begin(), moduleList.end(), [](const ScriptValue &m) {
        return std::dynamic_pointer_cast<CXAssociation>(m.object())->key().stringPayload() == "java.base";
    });
    ASSERT_NE(base, moduleList.end());
    const auto packages =
        std::dynamic_pointer_cast<CXList>(std::dynamic_pointer_cast<CXAssociation>(base->object())->value().object());
    ASSERT_TRUE(packages);
    bool foundArrayList = false;
    for (const ScriptValue &package : packages->values()) {
        const auto pair = std::dynamic_pointer_cast<CXAssociation>(package.object());
        if (pair->key().stringPayload() != "java.util")
            continue;
        for (const ScriptValue &type : std::dynamic_pointer_cast<CXList>(pair->value().object())->values()) {
            const auto item = std::dynamic_pointer_cast<CXAssociation>(
                index->element("Items", int(type.integerPayload())).object());
            foundArrayList = foundArrayList || item->key().stringPayload() == "java.util.ArrayList";
        }
    }
    EXPECT_TRUE(foundArrayList);
}
