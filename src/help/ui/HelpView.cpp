/*
 * Provides the help browser widget. HelpView builds its five tab pages and the subset chooser up
 * front, then starts a worker thread that builds the help index. The worker hands the index back
 * on the user-interface thread through take, which fills the subset list, the keyword model, the
 * Contents roots and any pending search. Until then m_index is null, and each handler that needs
 * it returns early. KeywordModel shows the merged keywords lazily and greys out rows outside the
 * chosen subset, while Contents nodes carry their file number and index value in item roles and
 * make their children on first expansion. Opening an Index or Search row, a favourite or a topic
 * ends in the openTargets service.
 */
#include "HelpView.h"

#include "objects/Association.h"
#include "objects/IndexFile.h"
#include "objects/List.h"
#include "platform/OutputSink.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Contents nodes carry the index values they were made from.
Q_DECLARE_METATYPE(tovan::ScriptValue)

namespace tovan {

namespace {

// The Search page lists at most this many matching keywords.
constexpr int searchLimit = 500;
constexpr int ContentRole = Qt::UserRole + 1; // the node's list (a heading) or item (a topic)
// The 1-based file number of the index member a Contents node comes from.
constexpr int FileRole = Qt::UserRole + 2;

// The merged keywords, one row each; a row's text is read from its file only when the row is painted or asked for.
class KeywordModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // A model reset, so the views drop their rows and ask for the new row count.
    void reset(std::shared_ptr<HelpIndex> index)
    {
        beginResetModel();
        m_index = std::move(index);
        endResetModel();
    }
    // 0 means the entire collection. Only the foreground role is announced as changed, so the rows
    // stay and only their colour is repainted.
    void setSubset(int fileNumber)
    {
        m_subset = fileNumber;
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1), {Qt::ForegroundRole});
    }
    // A row is in the subset when it has a file number above 0 and either no file or that file is
    // chosen. With no index, no row is in it.
    bool inSubset(int row) const
    {
        const int file = m_index ? m_index->fileNumber(row) : 0;
        return file > 0 && (m_subset == 0 || m_subset == file);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: no children, and no rows before the index arrives.
        return parent.isValid() || !m_index ? 0 : int(m_index->size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Views ask only for rows below rowCount, which is 0until an index is set, so m_index is
        // set whenever this runs.
        if (role == Qt::DisplayRole)
            return m_index->keyword(index.row());
        if (role == Qt::ForegroundRole && !inSubset(index.row()))
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    }

private:
    std::shared_ptr<HelpIndex> m_index;
    int m_subset = 0;
};

class HelpView : public QWidget
{
public:
    HelpView(HelpViewServices services, QWidget *parent) : QWidget(parent), m_services(std::move(services))
    {
        setObjectName(QStringLiteral("HelpView"));
        auto *layout = new QVBoxLayout(this);
        auto *subsetRow = new QHBoxLayout;
        subsetRow->addWidget(new QLabel(QStringLiteral("Active Subset"), this));
        m_subset = new QComboBox(this);
        m_subset->setObjectName(QStringLiteral("ActiveSubset"));
        m_subset->addItem(QStringLiteral("[Entire Collection]"));
        subsetRow->addWidget(m_subset, 1);
        layout->addLayout(subsetRow);
        m_pages = new QTabWidget(this);
        layout->addWidget(m_pages, 1);
        addDocumentsPage();
        addContentsPage();
        addIndexPage();
        addSearchPage();
        addFavoritesPage();
        // The chosen combo index goes straight to the model as a file number, and openTopic reads
        // the same index. The Contents view is repainted as well as the Index list.
        connect(m_subset, &QComboBox::currentIndexChanged, this, [this](int chosen) {
            m_model->setSubset(chosen);
            m_contents->viewport()->update();
        });
        // The build starts last, after every page and the cancel flag exist, because take fills
        // those widgets.
        startBuild();
    }

    // The program ends: the build is told to stop, and waited for, before what it uses goes.
    ~HelpView() override
    {
        // The worker reads m_cancel through places.cancel, so the flag must outlive the worker.
        // Waiting here keeps the view alive until the build has returned.
        m_cancel = true;
        if (m_worker)
            m_worker->wait();
    }

private:
    void startBuild()
    {
        // A QPointer, because the result may arrive after the view is gone; in that case the
        // result is dropped.
        QPointer<HelpView> view(this);
        // Everything the worker needs is copied into the lambda, so it reaches no member of the
        // view except the cancel flag.
        HelpIndexPlaces places = m_services.places;
        places.cancel = &m_cancel;
        DocumentFolderOf folderOf = m_services.documentFolderOf;
        OutputSink *output = m_services.output;
        QThread *worker = QThread::create([view, places, folderOf, output] {
            StderrOutput fallback;
            // Without an output sink, messages go to a local StderrOutput.
            std::shared_ptr<HelpIndex> built = buildHelpIndex(places, folderOf, output ? *output : fallback);
            // Widgets change only on the user-interface thread.
            QMetaObject::invokeMethod(qApp, [view, built] {
                if (view)
                    view->take(built);
            });
        });
        // Parented to the view, so the thread object is deleted with it, after the destructor has
        // waited for the thread.
        worker->setParent(this);
        m_worker = worker;
        worker->start();
    }

    void take(std::shared_ptr<HelpIndex> index)
    {
        m_index = std::move(index);
        // Members are appended after the entire-collection entry in member order, so combo entry n
        // is file n.
        for (const HelpIndexMember &member : m_index->members())
            m_subset->addItem(member.title);
        m_model->reset(m_index);
        fillContentsRoots();
        // Runs the search for any text typed before the index arrived.
        refreshSearch();
        // The built callback runs on the user-interface thread, after every page is filled.
        if (m_services.built)
            m_services.built(*m_index);
    }

    void addDocumentsPage()
    {
        auto *model = new QFileSystemModel(this);
        model->setRootPath(m_services.documentsFolder);
        auto *tree = new QTreeView(this);
        tree->setModel(model);
        tree->setRootIndex(model->index(m_services.documentsFolder));
        tree->setHeaderHidden(true);
        // Only the name column is shown.
        for (int column = 1; column < model->columnCount(); ++column)
            tree->hideColumn(column);
        m_pages->addTab(tree, QStringLiteral("Documents"));
    }

    void addContentsPage()
    {
        m_contents = new QTreeWidget(this);
        m_contents->setObjectName(QStringLiteral("Contents"));
        m_contents->setHeaderHidden(true);
        // Children are made on first expansion. A double-click opens only leaf topics.
        connect(m_contents, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { fillChildren(*item); });
        connect(m_contents, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { openTopic(*item); });
        m_pages->addTab(m_contents, QStringLiteral("Contents"));
    }

    void addIndexPage()
    {
        auto *page = new QWidget(this);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("Type in the keyword to find"), page));
        m_typed = new QComboBox(page);
        m_typed->setObjectName(QStringLiteral("IndexKeyword"));
        m_typed->setEditable(true);
        // Typed text only moves the list and is never added as an item.
        m_typed->setInsertPolicy(QComboBox::NoInsert);
        layout->addWidget(m_typed);
        m_model = new KeywordModel(this);
        m_keywords = new QListView(page);
        m_keywords->setObjectName(QStringLiteral("IndexList"));
        m_keywords->setUniformItemSizes(true); // rows are measured once, never read all for their size
        m_keywords->setModel(m_model);
        layout->addWidget(m_keywords, 1);
        connect(m_typed, &QComboBox::editTextChanged, this, [this](const QString &text) {
            if (!m_index)
                return;
            // Puts the row firstNotLess returns at the top. For example, typing "str" shows the
            // first keyword from "str" on; text past the last keyword scrolls to the bottom.
            const qsizetype row = m_index->firstNotLess(text);
            if (row < m_index->size())
                m_keywords->scrollTo(m_model->index(int(row)), QAbstractItemView::PositionAtTop);
            else
                m_keywords->scrollToBottom();
        });
        connect(m_keywords, &QListView::doubleClicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
        m_pages->addTab(page, QStringLiteral("Index"));
    }

    void addSearchPage()
    {
        auto *page = new QWidget(this);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("Type in the keyword to find"), page));
        m_searchText = new QComboBox(page);
        m_searchText->setObjectName(QStringLiteral("SearchText"));
        m_searchText->setEditable(true);
        layout->addWidget(m_searchText);
        m_found = new QListWidget(page);
        layout->addWidget(m_found, 1);
        connect(m_searchText, &QComboBox::editTextChanged, this, [this] { refreshSearch(); });
        connect(m_found, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem *item) { openRow(item->data(Qt::UserRole).toLongLong()); });
        m_pages->addTab(page, QStringLiteral("Search"));
    }

    void addFavoritesPage()
    {
        auto *page = new QWidget(this);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("Choose item to add"), page));
        m_recent = new QComboBox(page);
        layout->addWidget(m_recent);
        auto *buttons = new QHBoxLayout;
        auto *display = new QPushButton(QStringLiteral("Display"), page);
        auto *remove = new QPushButton(QStringLiteral("Remove"), page);
        buttons->addWidget(display);
        buttons->addWidget(remove);
        layout->addLayout(buttons);
        m_favorites = new QListWidget(page);
        layout->addWidget(m_favorites, 1);
        // Favourites are stored one keyword per line in UTF-8. Blank lines are skipped, and a
        // missing file gives an empty list.
        QFile stored(m_services.favoritesPath);
        if (stored.open(QIODevice::ReadOnly))
            for (const QByteArray &line : stored.readAll().split('\n'))
                if (!line.isEmpty())
                    m_favorites->addItem(QString::fromUtf8(line));
        // m_recent holds keywords opened in this view, newest first. Choosing one adds it to the
        // favourites once and saves the list.
        connect(m_recent, &QComboBox::activated, this, [this](int chosen) {
            const QString keyword = m_recent->itemText(chosen);
            if (m_favorites->findItems(keyword, Qt::MatchExactly).isEmpty()) {
                m_favorites->addItem(keyword);
                saveFavorites();
            }
        });
        connect(display, &QPushButton::clicked, this, [this] {
            if (QListWidgetItem *item = m_favorites->currentItem())
                openKeyword(item->text());
        });
        connect(m_favorites, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { openKeyword(item->text()); });
        connect(remove, &QPushButton::clicked, this, [this] {
            // With no item selected nothing is deleted, and the unchanged list is saved.
            delete m_favorites->currentItem();
            saveFavorites();
        });
        m_pages->addTab(page, QStringLiteral("Favorites"));
    }

    void saveFavorites()
    {
        QByteArray text;
        for (int i = 0; i < m_favorites->count(); ++i)
            text += m_favorites->item(i)->text().toUtf8() + '\n';
        QSaveFile file(m_services.favoritesPath);
        // On failure QSaveFile keeps the old file. The failure is reported only when an output
        // sink is given.
        if (!(file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()) && m_services.output)
            m_services.output->output(QStringLiteral("Warning: the help favourites cannot be written to \"%1\"")
                                          .arg(m_services.favoritesPath));
    }

    void refreshSearch()
    {
        m_found->clear();
        const QString text = m_searchText->currentText();
        if (!m_index || text.isEmpty())
            return;
        // Shows up to searchLimit keywords that contain the text, in the order containing returns
        // them. Each item keeps its row for opening.
        for (const qsizetype row : m_index->containing(text, searchLimit)) {
            auto *item = new QListWidgetItem(m_index->keyword(row), m_found);
            item->setData(Qt::UserRole, qlonglong(row));
        }
    }

    void openRow(qsizetype row)
    {
        // Rows outside the active subset are ignored, as are rows whose targets are not an object.
        if (!m_index || !m_model->inSubset(int(row)))
            return;
        const ScriptValue targets = m_index->targets(row);
        if (!targets.isObject())
            return;
        const QString keyword = m_index->keyword(row);
        // The opened keyword goes to the front of the recent list only if it is not already there.
        if (m_recent->findText(keyword) < 0)
            m_recent->insertItem(0, keyword);
        m_services.openTargets(targets);
    }

    void openKeyword(const QString &keyword)
    {
        if (!m_index)
            return;
        // Favourites store only text, so the keyword is looked up again. Only a case-insensitive
        // exact match opens, so a favourite whose keyword is no longer indexed does nothing.
        const qsizetype row = m_index->firstNotLess(keyword);
        if (m_index->keyword(row).compare(keyword, Qt::CaseInsensitive) == 0)
            openRow(row);
    }

    void fillContentsRoots()
    {
        m_contents->clear();
        int number = 0;
        for (const HelpIndexMember &member : m_index->members()) {
            auto *root = new QTreeWidgetItem(m_contents, {member.title});
            // Roots count from 1 in member order, matching the file numbers used by the subset
            // chooser and the index.
            root->setData(0, FileRole, ++number);
            // The root keeps the file's Content property, and its children are made from it when
            // it is expanded.
            root->setData(0, ContentRole, QVariant::fromValue(member.file->readProperty(QStringLiteral("Content"), {})));
            // Roots always show an expander, even before their content is known.
            root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    }

    // The first expansion of a node makes its children: a heading for each association, a topic for each item.
    void fillChildren(QTreeWidgetItem &node)
    {
        // A node that already has children was filled before; filling it again would duplicate
        // them.
        if (node.childCount() > 0 || !m_index)
            return;
        const int file = node.data(0, FileRole).toInt();
        const auto list = std::dynamic_pointer_cast<CXList>(node.data(0, ContentRole).value<ScriptValue>().object());
        // The member is found by the node's 1-based file number.
        const HelpIndexMember &member = m_index->members()[std::size_t(file - 1)];
        for (const ScriptValue &element : list ? list->values() : std::vector<ScriptValue>()) {
            if (const auto heading = std::dynamic_pointer_cast<CXAssociation>(element.object())) {
                const QString text = heading->key().stringPayload();
                // Headings with empty text are left out.
                if (text.isEmpty())
                    continue;
                auto *child = new QTreeWidgetItem(&node, {text});
                child->setData(0, FileRole, file);
                // The heading keeps its value as content, to be expanded the same way when opened.
                child->setData(0, ContentRole, QVariant::fromValue(heading->value()));
                child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            } else if (element.kind() == ScriptValue::Kind::Int32) {
                const ScriptValue item = member.file->element(QStringLiteral("Items"), int(element.integerPayload()));
                const auto topic = std::dynamic_pointer_cast<CXAssociation>(item.object());
                if (!topic || topic->key().kind() != ScriptValue::Kind::String)
                    continue;
                auto *leaf = new QTreeWidgetItem(&node, {topic->key().stringPayload()});
                leaf->setData(0, FileRole, file);
                leaf->setData(0, ContentRole, QVariant::fromValue(item));
            }
        }
        // A node that made no children loses its expander.
        if (node.childCount() == 0)
            node.setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    }

    void openTopic(QTreeWidgetItem &node)
    {
        const int file = node.data(0, FileRole).toInt();
        const int subset = m_subset->currentIndex();
        // Nodes still showing an expander are headings and are not opened. A topic from a file
        // outside the active subset is ignored too.
        if (!m_index || node.childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator || (subset && subset != file))
            return;
        const ScriptValue target = m_index->itemTarget(file, node.data(0, ContentRole).value<ScriptValue>());
        if (!target.isObject())
            return;
        // openTargets takes a list of targets, so the one target is wrapped in a one-element list.
        auto list = std::make_shared<CXList>();
        list->append(target);
        m_services.openTargets(ScriptValue(ScriptObjectPtr(list)));
    }

    HelpViewServices m_services;
    std::atomic_bool m_cancel = false;
    QThread *m_worker = nullptr;
    std::shared_ptr<HelpIndex> m_index;
    QComboBox *m_subset = nullptr;
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_contents = nullptr;
    QComboBox *m_typed = nullptr;
    KeywordModel *m_model = nullptr;
    QListView *m_keywords = nullptr;
    QComboBox *m_searchText = nullptr;
    QListWidget *m_found = nullptr;
    QComboBox *m_recent = nullptr;
    QListWidget *m_favorites = nullptr;
};

} // namespace

QWidget *createHelpView(HelpViewServices services, QWidget *parent)
{
    return new HelpView(std::move(services), parent);
}

} // namespace tovan

