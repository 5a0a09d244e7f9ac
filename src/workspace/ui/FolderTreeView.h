#pragma once

#include "workspace/FolderFilter.h"

#include <QTreeWidget>

namespace tovan {

class FolderWatcher;
class WorkspaceActions;

// A folder tree of the workspace panel: the root labelled with the tab's name, folders listed when something in
// them passes the filter, expanded lazily, re-listed when the folder changes. A double click acts on a file by its
// extension; a script also offers Run and Edit in its context menu. Expanded folders are watched.
class FolderTreeView final : public QTreeWidget
{
    Q_OBJECT
public:
    // The watcher is shared by the panel's trees (one inotify instance) and outlives them.
    FolderTreeView(const QString &label, const QString &folder, FolderFilter filter, WorkspaceActions &actions,
                   FolderWatcher &watcher, QWidget *parent = nullptr);

    const QString &folder() const { return m_folder; }
    // Lists every expanded folder again.
    void refresh();
    // Acts on the file as a double click does.
    void activateFile(const QString &path);

private:
    void list(QTreeWidgetItem *item);
    void relistChanged(const QStringList &folders);
    void onDoubleClick(QTreeWidgetItem *item);
    void showContextMenu(const QPoint &position);

    QString m_folder;
    FolderFilter m_filter;
    WorkspaceActions &m_actions;
    FolderWatcher &m_watcher;
};

} // namespace tovan
