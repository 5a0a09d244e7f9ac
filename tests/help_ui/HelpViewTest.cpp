/*
 * Drives the help view end to end against two documentation index files written into a scratch
 * folder. writeIndex keeps every list in step, so position i in the sorted keywords, files, items
 * and keyword topics all describe the same type. The test builds the view with services whose
 * callbacks record what the view hands back. waitFor pumps events until the built callback fires.
 * The subset combo, keyword list, subset filter and contents tree are then found by object name
 * and exercised.
 */
#include "help/ui/HelpView.h"
#include "objects/Association.h"
#include "objects/IndexFile.h"
#include "objects/List.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QListView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

// Wraps any content value in a fresh IndexProperty so nested arrays, dictionaries and pairs can be
// built in one expression. The content is moved in, so move-only values such as property lists can
// be passed.
IndexPropertyPtr make(auto content)
{
    auto property = std::make_unique<IndexProperty>();
    property->content = std::move(content);
    return property;
}

// A small documentation set: three types in one package, each keyword one topic.
void writeIndex(const QString &path, const QString &title, const QStringList &types)
{
    RecordingOutput output;
    CXIndexFile index(path, output);
    index.assignProperty("Title", make(title));
    IndexProperty::Array sorted, files, items;
    IndexProperty::Dictionary keywords;
    IndexProperty::List typeList;
    // The lists stay parallel. For "ArrayList" at i = 1, sorted[1] is the keyword and files[1] is
    // "ArrayList.html". items[1] pairs "pkg.ArrayList" with "1", and the keyword's topic list
    // holds 1.
    for (int i = 0; i < types.size(); ++i) {
        sorted.elements.push_back(make(types[i]));
        files.elements.push_back(make(types[i] + ".html"));
        items.elements.push_back(make(IndexProperty::Pair{make("pkg." + types[i]), make(QString::number(i))}));
        IndexProperty::List numbers;
        numbers.elements.push_back(make(qint32(i)));
        keywords.entries.assign(types[i], make(std::move(numbers)));
        typeList.elements.push_back(make(qint32(i)));
    }
    // Content nests one module holding one package whose topic list names every type index. This
    // gives the module → package → type levels the test expands.
    IndexProperty::List packages;
    packages.elements.push_back(make(IndexProperty::Pair{make(QString("pkg")), make(std::move(typeList))}));
    IndexProperty::List modules;
    modules.elements.push_back(make(IndexProperty::Pair{make(QString("mod")), make(std::move(packages))}));
    index.assignProperty("SortedKeywords", make(std::move(sorted)));
    index.assignProperty("Files", make(std::move(files)));
    index.assignProperty("Items", make(std::move(items)));
    index.assignProperty("Keywords", make(std::move(keywords)));
    index.assignProperty("Content", make(std::move(modules)));
    // An ASSERT inside a void helper only returns from the helper; the calling test is marked
    // failed but keeps running.
    ASSERT_TRUE(index.save());
}

template <typename Condition>
bool waitFor(Condition condition)
{
    // Polls against a 20-second deadline, processing events in 20 ms slices so queued work reaches
    // the view. The condition is checked once more after the loop, so a result arriving right at
    // the deadline still counts.
    const QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

// The view builds its set on a worker and fills the pages once it is handed over: the Active Subset lists the
// titles, typing positions the Index list, a double-click hands the targets over, Contents are module → package →
// type, and keywords outside the chosen subset do not open.
TEST(HelpView, BrowsesTheSet)
{
    const ScratchDir documents;
    const ScratchDir data;
    writeIndex(documents.file("api.index"), "Java SE 17 & JDK 17", {"ArrayDeque", "ArrayList", "HashMap"});
    writeIndex(documents.file("other.index"), "Other", {"Arrays"});
    HelpViewServices services;
    services.places.indexFolders = {documents.path()};
    services.places.cacheFolder = data.path();
    // With this mapping the opened location is "/docs/" + the index file name + "/" + the file
    // entry, e.g. "/docs/api.index/ArrayList.html".
    services.documentFolderOf = [](const QString &name) { return "/docs/" + name; };
    std::vector<QStringList> opened;
    // Records each hand-over as one list of location strings, taken from the payloads of the
    // association values in the targets list.
    services.openTargets = [&](const ScriptValue &targets) {
        QStringList locations;
        for (const ScriptValue &target : std::dynamic_pointer_cast<CXList>(targets.object())->values())
            locations << std::dynamic_pointer_cast<CXAssociation>(target.object())->value().stringPayload();
        opened.push_back(locations);
    };
    bool built = false;
    services.built = [&](const HelpIndex &) { built = true; };
    services.documentsFolder = documents.path();
    services.favoritesPath = data.file("favourites.txt");
    std::unique_ptr<QWidget> view(createHelpView(services));
    view->resize(300, 400);
    view->show();
    // The pages are only filled once the built set is handed over, so every check below waits for
    // the built callback.
    ASSERT_TRUE(waitFor([&] { return built; }));

    auto *subset = view->findChild<QComboBox *>("ActiveSubset");
    // The whole collection plus one entry per index file.
    ASSERT_EQ(subset->count(), 3);
    EXPECT_EQ(subset->itemText(0), "[Entire Collection]");
    EXPECT_EQ(subset->itemText(1), "Java SE 17 & JDK 17");

    auto *typed = view->findChild<QComboBox *>("IndexKeyword");
    auto *list = view->findChild<QListView *>("IndexList");
    // processEvents lets the typed text reposition the list before its top row is read at (2, 2).
    typed->setEditText("ArrayL");
    QApplication::processEvents();
    const QModelIndex top = list->indexAt(QPoint(2, 2));
    EXPECT_EQ(top.data().toString(), "ArrayList");
    emit list->doubleClicked(top);
    // The double-click is emitted directly, so the hand-over has already been recorded when the
    // signal returns.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QStringList{"/docs/api.index/ArrayList.html"});

    // With the second file as the subset, the first file's keywords do not open.
    subset->setCurrentIndex(2);
    // Index 2 is "Other", which holds only "Arrays", so the ArrayList row no longer opens and
    // opened stays at one entry.
    emit list->doubleClicked(top);
    EXPECT_EQ(opened.size(), 1u);
    // Back to the entire collection so the contents checks see both files.
    subset->setCurrentIndex(0);

    auto *contents = view->findChild<QTreeWidget *>("Contents");
    // One top-level item per index file.
    ASSERT_EQ(contents->topLevelItemCount(), 2);
    QTreeWidgetItem *root = contents->topLevelItem(0);
    root->setExpanded(true);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), "mod");
    // Each level is expanded before its children are counted or read.
    root->child(0)->setExpanded(true);
    root->child(0)->child(0)->setExpanded(true);
    QTreeWidgetItem *package = root->child(0)->child(0);
    ASSERT_EQ(package->childCount(), 3);
    // child(1) is ArrayList because the package's topic list keeps the order the types were
    // written in.
    EXPECT_EQ(package->child(1)->text(0), "pkg.ArrayList");
    emit contents->itemDoubleClicked(package->child(1), 0);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QStringList{"/docs/api.index/ArrayList.html"});
}
