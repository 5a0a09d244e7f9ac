/*
 * Builds the workspace dock as a tab widget with its tabs at the bottom, adding each tab only when
 * the setup enables it and gives it a folder. All folder trees share the panel's one
 * FolderWatcher. The Class, Package and Files views are rebuilt from the session's current project
 * and the browser's packages whenever the session or browser signals a change or the watcher
 * reports a change in one of the project's folders. The Windows tab is refilled from
 * WorkspaceActions::openWindows when it is shown. Activated items reach the IDE only through
 * WorkspaceActions.
 */
#include "WorkspacePanel.h"

#include "workspace/BrowserPackages.h"
#include "workspace/ProjectSession.h"
#include "workspace/ui/FolderTreeView.h"
#include "workspace/ui/WorkspaceActions.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>

namespace tovan {

namespace {

// PathRole holds a file or folder path, LineRole the line to open, and WindowRole a row's index in
// the list returned by openWindows.
constexpr int PathRole = Qt::UserRole;
constexpr int LineRole = Qt::UserRole + 1;
constexpr int WindowRole = Qt::UserRole + 2;

// ".java.txt." from a file mask such as "*.java;*.txt"; "*" and "*.*" list every type the folder trees know.
QString filterTypesOf(const QString &mask)
{
    QString types;
    for (const QString &pattern : mask.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        // A bare "*" does not start with "*.", and "*.*" is skipped, so "*;*.*" yields an empty
        // string. As a trace, "*.java; *.txt" gives ".java" and then the trimmed ".txt", which
        // join to ".java.txt".
        if (trimmed.startsWith(QStringLiteral("*.")) && trimmed != QStringLiteral("*.*"))
            types += trimmed.mid(1);
    }
    return types;
}

// This is the header-less tree used for tabs that are not folder trees.
QTreeWidget *plainTree(QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->header()->hide();
    return tree;
}

} // namespace

// m_watcher is declared before m_tabs, so it exists before the body creates trees that keep a
// reference to it; its poll interval comes from the setup.
WorkspacePanel::WorkspacePanel(const WorkspacePanelSetup &setup, WorkspaceActions &actions, ProjectSession &session,
                               BrowserPackages &browser, OutputSink &output, QWidget *parent)
    : QDockWidget(QStringLiteral("Workspace"), parent), m_actions(actions),
      m_watcher(output, FolderWatcher::Options{.pollIntervalMs = setup.updateInterval}), m_session(session),
      m_browser(browser), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("WorkspacePanel"));
    // Asked for once: the style's look-up is slow next to the insertion of one tree item.
    m_folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    m_fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    m_tabs->setTabPosition(QTabWidget::South);
    setWidget(m_tabs);

    // The tab needs a documents folder even when an infoView factory is given; the factory, when
    // present, takes the place of the documents tree.
    if (setup.showInfo && !setup.documents.isEmpty())
        m_tabs->addTab(setup.infoView ? setup.infoView(m_tabs) : makeInfoView(setup.documents), QStringLiteral("Info"));
    if (setup.showLibrary && !setup.library.isEmpty())
        addFolderTree(QStringLiteral("Library"), QStringLiteral("Library"), setup.library, QString());
    // Tools uses its own filter instead of the folder-tree filter that addFolderTree builds.
    if (setup.showTools && !setup.tools.isEmpty()) {
        auto *tools = new FolderTreeView(QStringLiteral("Tools"), setup.tools, FolderFilter::toolsTree(), m_actions,
                                         m_watcher, m_tabs);
        m_tabs->addTab(tools, QStringLiteral("Tools"));
    }
    // The Windows tab is always present, whatever the setup says.
    m_windows = plainTree(m_tabs);
    m_tabs->addTab(m_windows, QStringLiteral("Windows"));
    // Only window rows carry a WindowRole; the "Open Windows" root row does not, so activating it
    // does nothing.
    connect(m_windows, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item->data(0, WindowRole).isValid())
            m_actions.activateWindow(item->data(0, WindowRole).toInt());
    });
    // Projects needs a folder that exists, while Library and Layout need only a non-empty path.
    if (setup.showProjects && QFileInfo(setup.projects).isDir())
        addFolderTree(QStringLiteral("Projects"), QStringLiteral("Projects"), setup.projects, QStringLiteral(".pxv"));
    if (setup.showProjectViews) {
        m_classView = addProjectTree(QStringLiteral("Class"));
        m_packageView = addProjectTree(QStringLiteral("Package"));
        m_filesView = addProjectTree(QStringLiteral("Files"));
        // Each view passes its own number, which ends up in the error message openProjectItem
        // shows.
        connect(m_classView, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { openProjectItem(item, 100); });
        connect(m_packageView, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { openProjectItem(item, 101); });
        connect(m_filesView, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { openProjectItem(item, 102); });
    }
    if (setup.showLayout && !setup.layout.isEmpty())
        addFolderTree(QStringLiteral("Layout"), QStringLiteral("Layout"), setup.layout, QStringLiteral(".pdoc"));

    // Any of these signals rebuilds all three project views together.
    connect(&m_session, &ProjectSession::opened, this, &WorkspacePanel::refreshProjectViews);
    connect(&m_session, &ProjectSession::closed, this, &WorkspacePanel::refreshProjectViews);
    connect(&m_session, &ProjectSession::changed, this, &WorkspacePanel::refreshProjectViews);
    connect(&m_browser, &BrowserPackages::changed, this, &WorkspacePanel::refreshProjectViews);
    // There is no editor-window signal here, so the list is refilled each time its tab becomes
    // current.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_tabs->widget(index) == m_windows)
            refreshWindows();
    });
    // Outside changes to the project's folders rebuild its views.
    connect(&m_watcher, &FolderWatcher::foldersChanged, this, [this](const QStringList &folders) {
        // Only folders in the set kept by watchProjectFolders count; changes reported for folder
        // trees elsewhere leave the project views alone.
        if (std::any_of(folders.cbegin(), folders.cend(),
                        [this](const QString &folder) { return m_projectFolders.contains(folder); }))
            refreshProjectViews();
    });
    // The first fill happens here, so the views show the current state without waiting for a
    // signal.
    refreshProjectViews();
    refreshWindows();
}

WorkspacePanel::~WorkspacePanel() = default;

QWidget *WorkspacePanel::makeInfoView(const QString &documents)
{
    // The documents tree shows only ".pdoc" files.
    return new FolderTreeView(QStringLiteral("Documents"), documents, FolderFilter::folderTree(QStringLiteral(".pdoc")),
                              m_actions, m_watcher, m_tabs);
}

FolderTreeView *WorkspacePanel::addFolderTree(const QString &tabName, const QString &rootLabel, const QString &folder,
                                              const QString &filterTypes)
{
    auto *tree =
        new FolderTreeView(rootLabel, folder, FolderFilter::folderTree(filterTypes), m_actions, m_watcher, m_tabs);
    m_tabs->addTab(tree, tabName);
    return tree;
}

QTreeWidget *WorkspacePanel::addProjectTree(const QString &tabName)
{
    QTreeWidget *tree = plainTree(m_tabs);
    m_tabs->addTab(tree, tabName);
    return tree;
}

bool WorkspacePanel::selectTab(int index)
{
    // An index out of range returns false and leaves the current tab unchanged.
    if (index < 0 || index >= m_tabs->count())
        return false;
    m_tabs->setCurrentIndex(index);
    return true;
}

void WorkspacePanel::activateCurrentTab()
{
    // The tab is refreshed before it takes focus, so the user lands on current content.
    updateTab(m_tabs->currentIndex());
    if (QWidget *current = m_tabs->currentWidget())
        current->setFocus();
}

void WorkspacePanel::updateTab(int index)
{
    QWidget *tab = m_tabs->widget(index);
    // The qobject_cast catches every folder tree, including those added by addFolderTab.
    if (auto *folders = qobject_cast<FolderTreeView *>(tab))
        folders->refresh();
    else if (tab == m_windows)
        refreshWindows();
    else if (tab && (tab == m_classView || tab == m_packageView || tab == m_filesView))
        refreshProjectViews();
}

int WorkspacePanel::currentTabIndex() const
{
    return m_tabs->currentIndex();
}

bool WorkspacePanel::addFolderTab(const FolderTab &tab)
{
    const QFileInfo info(tab.path);
    // A file's path gives the folder that holds it, so "/w/notes/a.txt" lists "/w/notes".
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // When the mask has no "*.ext" pattern, the plain folder-tree filter is used; otherwise the
    // joined types build the filter.
    QString types = filterTypesOf(tab.type);
    auto *tree = new FolderTreeView(tab.name, folder,
                                    types.isEmpty() ? FolderFilter::folderTree(QString()) : FolderFilter(types),
                                    m_actions, m_watcher, m_tabs);
    m_tabs->addTab(tree, tab.name);
    return true;
}

void WorkspacePanel::refreshWindows()
{
    // Stored indices are positions in the list returned by openWindows, so they stay meaningful
    // only until that list changes; that is why the tab is refilled whenever it is shown.
    m_windows->clear();
    auto *root = new QTreeWidgetItem(m_windows, {QStringLiteral("Open Windows")});
    const QList<WorkspaceActions::OpenWindow> windows = m_actions.openWindows();
    for (qsizetype index = 0; index < windows.size(); ++index) {
        auto *item = new QTreeWidgetItem(root, {windows[index].title});
        item->setData(0, WindowRole, int(index));
        item->setToolTip(0, windows[index].path);
    }
    root->setExpanded(true);
}

void WorkspacePanel::refreshProjectViews()
{
    // All three views are created together, so a null Files view means project views are turned
    // off.
    if (!m_filesView)
        return;
    CWorkspaceDoc *project = m_session.current();
    const PackageList none;
    // With no project, the empty list makes each view show its own empty label.
    const PackageList &packages = project ? project->packages() : none;
    // The Class view lists the packages and their files until classes are parsed into it.
    fillProjectTree(*m_classView, packageView(packages, {}), QStringLiteral("Class view - no packages loaded"));
    // The Package view also receives the browser's packages; the Class view gets an empty list for
    // them.
    fillProjectTree(*m_packageView, packageView(packages, m_browser.packages()),
                    QStringLiteral("Package view - no packages loaded"));
    const std::vector<ProjectViewItem> files = filesView(packages);
    fillProjectTree(*m_filesView, files, QStringLiteral("File view - no packages loaded"));
    // Watching follows the files view, so the watched folders match what it shows.
    watchProjectFolders(files);
}

void WorkspacePanel::watchProjectFolders(const std::vector<ProjectViewItem> &files)
{
    // Every folder with members, and the source folders (where new members appear).
    QSet<QString> folders;
    // A File item adds the folder that holds it; every other item only passes the walk on to its
    // children.
    std::function<void(const ProjectViewItem &)> collect = [&](const ProjectViewItem &item) {
        if (item.kind == ProjectViewItem::Kind::File)
            folders.insert(QFileInfo(item.path).path());
        for (const ProjectViewItem &child : item.children)
            collect(child);
    };
    for (const ProjectViewItem &item : files)
        collect(item);
    // Source folders are watched even when they hold no members yet, so a file created there shows
    // up.
    if (CWorkspaceDoc *project = m_session.current())
        for (const std::shared_ptr<CXPackage> &package : project->packages())
            folders.insert(package->sourcePath());
    // Each folder is stored in its canonical form, or as given when canonicalFilePath is empty, as
    // it is for a path that does not exist.
    QSet<QString> real;
    for (const QString &folder : folders) {
        m_watcher.watch(folder);
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        real.insert(canonical.isEmpty() ? folder : canonical);
    }
    // Folders watched before but not now are released. For example, {/p/a, /p/b} followed by
    // {/p/a} unwatches /p/b.
    for (const QString &folder : m_projectFolders - real)
        m_watcher.unwatch(folder);
    m_projectFolders = real;
}

void WorkspacePanel::fillProjectTree(QTreeWidget &tree, const std::vector<ProjectViewItem> &items,
                                     const QString &emptyLabel)
{
    // Repainting is held off while the tree is cleared and refilled, then turned back on at the
    // end.
    tree.setUpdatesEnabled(false);
    tree.clear();
    // The empty-label row has no PathRole, so activating it fails the isFile check and does
    // nothing.
    if (items.empty())
        new QTreeWidgetItem(&tree, {emptyLabel});
    std::function<void(QTreeWidgetItem *, const ProjectViewItem &)> add = [&](QTreeWidgetItem *parent,
                                                                               const ProjectViewItem &item) {
        auto *node = parent ? new QTreeWidgetItem(parent, {item.label}) : new QTreeWidgetItem(&tree, {item.label});
        node->setData(0, PathRole, item.path);
        // The line is always 0 here, so openFile opens these items without moving to a line.
        node->setData(0, LineRole, 0);
        node->setIcon(0, item.kind == ProjectViewItem::Kind::File ? m_fileIcon : m_folderIcon);
        for (const ProjectViewItem &child : item.children)
            add(node, child);
        // Package rows are expanded after their children are added, so a package's files show at
        // once.
        if (item.kind == ProjectViewItem::Kind::Package)
            node->setExpanded(true);
    };
    for (const ProjectViewItem &item : items)
        add(nullptr, item);
    tree.setUpdatesEnabled(true);
}

void WorkspacePanel::openProjectItem(QTreeWidgetItem *item, int errorNumber)
{
    const QString path = item->data(0, PathRole).toString();
    // Package rows, folder rows and files that no longer exist are ignored.
    if (!QFileInfo(path).isFile())
        return;
    // Only a failed open tells the user, with the view's number in the message.
    if (!m_actions.openFile(path, item->data(0, LineRole).toInt()))
        m_actions.tell(QStringLiteral("ERROR %1: Cannot open this item - please send \na bug report with this "
                                            "error number")
                                 .arg(errorNumber));
}

} // namespace tovan
