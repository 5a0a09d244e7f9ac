/*
 * Shows a folder and its contents as a tree, building each folder's children only when it is first
 * expanded. Each item keeps its path in PathRole, and each folder that has been listed is flagged
 * in ListedRole. Every listed folder is registered with the shared watcher. When the watcher
 * reports a change at or below the root, refresh rebuilds the listed folders and re-expands them
 * by path. Double clicks and the context menu turn a file into an action through workspaceClickFor
 * and WorkspaceActions, while a double click on a folder only toggles it.
 */
#include "FolderTreeView.h"

#include "platform/FolderWatcher.h"
#include "workspace/WorkspaceClick.h"
#include "workspace/ui/WorkspaceActions.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>

#include <algorithm>
#include <functional>

namespace tovan {

namespace {

// PathRole holds the item's folder or file path, built from the listed QDir entry.
constexpr int PathRole = Qt::UserRole;
// ListedRole is unset until a folder's children are built, so itemExpanded lists a folder only
// once and refresh skips folders never opened.
constexpr int ListedRole = Qt::UserRole + 1;

} // namespace

FolderTreeView::FolderTreeView(const QString &label, const QString &folder, FolderFilter filter,
                               WorkspaceActions &actions, FolderWatcher &watcher, QWidget *parent)
    : QTreeWidget(parent), m_folder(folder), m_filter(std::move(filter)), m_actions(actions), m_watcher(watcher)
{
    header()->hide();
    setContextMenuPolicy(Qt::CustomContextMenu);
    auto *root = new QTreeWidgetItem(this, {label});
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    root->setData(0, PathRole, folder);
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // The expand arrow must show before any children exist, because children are made only on
    // expansion; an empty folder therefore still shows an arrow until it is opened.
    root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // A later expansion keeps the existing children; refresh is what brings them up to date.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (!item->data(0, ListedRole).toBool())
            list(item);
    });
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { onDoubleClick(item); });
    connect(this, &QWidget::customContextMenuRequested, this, &FolderTreeView::showContextMenu);
    connect(&m_watcher, &FolderWatcher::foldersChanged, this, &FolderTreeView::relistChanged);
    // This runs after the connections so that the itemExpanded signal lists the root straight
    // away.
    root->setExpanded(true);
}

void FolderTreeView::list(QTreeWidgetItem *item)
{
    const QString folder = item->data(0, PathRole).toString();
    // The whole level is rebuilt, so the children's expanded state is lost here; refresh records
    // it beforehand and restores it.
    qDeleteAll(item->takeChildren());
    item->setData(0, ListedRole, true);
    const QDir dir(folder);
    // Folders are listed first, sorted by name, then files, so every level starts with its
    // folders; "." and ".." are left out.
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!m_filter.folderHasContent(entry.filePath()))
            continue;
        auto *child = new QTreeWidgetItem(item, {entry.fileName()});
        child->setData(0, PathRole, entry.filePath());
        child->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // Without QDir::Hidden, hidden files are not listed, just as hidden folders are not listed
    // above.
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (!m_filter.passes(entry.fileName()))
            continue;
        auto *child = new QTreeWidgetItem(item, {entry.fileName()});
        child->setData(0, PathRole, entry.filePath());
        child->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
    // From now on, a change in this folder reaches relistChanged through the watcher's
    // foldersChanged signal.
    m_watcher.watch(folder);
}

void FolderTreeView::relistChanged(const QStringList &folders)
{
    // A change anywhere below the root may make a folder gain or lose content: the listed folders are checked.
    const bool mine = std::any_of(folders.cbegin(), folders.cend(), [this](const QString &changed) {
        // This matches the root itself or anything below it, in both the stored and the canonical
        // spelling. The added '/' keeps a root of "/w/lib" from matching "/w/lib2".
        return changed == m_folder || changed.startsWith(m_folder + u'/')
            || changed == QFileInfo(m_folder).canonicalFilePath()
            || changed.startsWith(QFileInfo(m_folder).canonicalFilePath() + u'/');
    });
    if (mine)
        refresh();
}

void FolderTreeView::refresh()
{
    // Depth first over the folders listed so far; a folder that went away takes its items with it.
    std::function<void(QTreeWidgetItem *)> relist = [&](QTreeWidgetItem *item) {
        if (!item->data(0, ListedRole).toBool())
            return;
        // Expanded children are recorded by path because list() replaces every child item with a
        // new one.
        QStringList expanded;
        for (int index = 0; index < item->childCount(); ++index)
            if (item->child(index)->isExpanded())
                expanded << item->child(index)->data(0, PathRole).toString();
        list(item);
        for (int index = 0; index < item->childCount(); ++index) {
            QTreeWidgetItem *child = item->child(index);
            // A folder that was removed finds no match here, so it comes back neither listed nor
            // expanded.
            if (expanded.contains(child->data(0, PathRole).toString())) {
                child->setExpanded(true);
                relist(child);
            }
        }
    };
    // The walk starts from each top-level item; the constructor makes a single root.
    for (int index = 0; index < topLevelItemCount(); ++index)
        relist(topLevelItem(index));
}

void FolderTreeView::onDoubleClick(QTreeWidgetItem *item)
{
    const QString path = item->data(0, PathRole).toString();
    const QFileInfo info(path);
    // Folders toggle instead of opening. A path that is now neither a folder nor a file, for
    // example one deleted since listing, does nothing.
    if (info.isDir()) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    if (info.isFile())
        activateFile(path);
}

void FolderTreeView::activateFile(const QString &path)
{
    const WorkspaceClick click = workspaceClickFor(path);
    switch (click.kind) {
    case WorkspaceClick::Kind::RunScript:
        m_actions.runScript(path);
        break;
    case WorkspaceClick::Kind::OpenEditor:
        m_actions.openFile(path, 0);
        break;
    // The event script gets the path first. Only when it returns false, meaning it is missing or
    // did not handle the path, and the click asks for insertion, does the file's text go into the
    // active editor.
    case WorkspaceClick::Kind::EventScript:
        if (!m_actions.runFileEvent(click.eventScript, path) && click.insertUnlessHandled)
            m_actions.insertFileText(path);
        break;
    }
}

void FolderTreeView::showContextMenu(const QPoint &position)
{
    QTreeWidgetItem *item = itemAt(position);
    if (!item)
        return;
    const QString path = item->data(0, PathRole).toString();
    // Folders and empty space get no menu.
    if (!QFileInfo(path).isFile())
        return;
    QMenu menu(this);
    if (workspaceClickFor(path).kind == WorkspaceClick::Kind::RunScript)
        menu.addAction(QStringLiteral("&Run"), this, [this, path] { m_actions.runScript(path); });
    menu.addAction(QStringLiteral("&Edit"), this, [this, path] { m_actions.openFile(path, 0); });
    // customContextMenuRequested gives the position in viewport coordinates, so it is mapped from
    // the viewport before exec blocks until the menu closes.
    menu.exec(viewport()->mapToGlobal(position));
}

} // namespace tovan
