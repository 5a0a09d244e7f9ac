#pragma once

#include "app/WorkspaceTabs.h"
#include "workspace/ProjectViews.h"

#include "platform/FolderWatcher.h"

#include <QDockWidget>
#include <QIcon>

#include <functional>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tovan {

class BrowserPackages;
class OutputSink;
class FolderTreeView;
class ProjectSession;
class WorkspaceActions;

// Which tabs the panel shows and the folders they list.
struct WorkspacePanelSetup
{
    QString documents;      // the Info tab's tree when there is no help view
    std::function<QWidget *(QWidget *parent)> infoView; // the documentation browser the Info tab shows
    QString library;
    QString tools;
    QString projects;       // the Projects tab: the working folder, else MyProjects
    QString layout;
    bool showInfo = true;
    bool showLibrary = true;
    bool showTools = true;
    bool showProjects = true;
    bool showProjectViews = true;
    bool showLayout = false;
    int updateInterval = 0;  // milliseconds between checks of folders that cannot be watched; 0: 30 seconds
};

// The dock "WorkspacePanel": a row of tabs each holding a tree. Folder trees (Info, Library, Tools, Projects,
// Layout and those scripts add) run and open what is double-clicked; Windows lists the open editor windows; Class,
// Package and Files show the open project's files.
class WorkspacePanel final : public QDockWidget, public WorkspaceTabs
{
    Q_OBJECT
public:
    WorkspacePanel(const WorkspacePanelSetup &setup, WorkspaceActions &actions, ProjectSession &session,
                   BrowserPackages &browser, OutputSink &output, QWidget *parent = nullptr);
    ~WorkspacePanel() override;

    bool selectTab(int index) override;
    void activateCurrentTab() override;
    void updateTab(int index) override;
    int currentTabIndex() const override;
    bool addFolderTab(const FolderTab &tab) override;

    QTabWidget &tabs() const { return *m_tabs; }

public slots:
    // The editor windows changed: the Windows tab lists them again.
    void refreshWindows();
    // The project or its packages changed: the project views are built again.
    void refreshProjectViews();

private:
    // The Info tab's content: the one place it is made, so that a help view can take its place.
    QWidget *makeInfoView(const QString &documents);
    FolderTreeView *addFolderTree(const QString &tabName, const QString &rootLabel, const QString &folder,
                                  const QString &filterTypes);
    QTreeWidget *addProjectTree(const QString &tabName);
    void fillProjectTree(QTreeWidget &tree, const std::vector<ProjectViewItem> &items, const QString &emptyLabel);
    void openProjectItem(QTreeWidgetItem *item, int errorNumber);

    void watchProjectFolders(const std::vector<ProjectViewItem> &files);

    WorkspaceActions &m_actions;
    FolderWatcher m_watcher;
    QSet<QString> m_projectFolders;
    ProjectSession &m_session;
    BrowserPackages &m_browser;
    QTabWidget *m_tabs;
    QTreeWidget *m_windows = nullptr;
    QTreeWidget *m_classView = nullptr;
    QTreeWidget *m_packageView = nullptr;
    QTreeWidget *m_filesView = nullptr;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
};

} // namespace tovan
