#pragma once

#include <QString>

namespace tovan {

// What the script layer may do with the workspace panel's tabs. The panel implements it; with no panel the shell
// hands out none and the script members answer false, -1 or nothing.
class WorkspaceTabs
{
public:
    struct FolderTab
    {
        QString name;
        QString type;   // the file types it lists, as a file mask
        QString path;   // an existing file or folder, '/' separated
        QString image;  // icon picture, empty for the default
        int updatePeriod = 0;
        int viewType = 0;
    };

    virtual ~WorkspaceTabs() = default;
    virtual bool selectTab(int index) = 0;
    virtual void activateCurrentTab() = 0;
    virtual void updateTab(int index) = 0;
    virtual int currentTabIndex() const = 0;
    // Adds a folder tab; the caller has checked the paths.
    virtual bool addFolderTab(const FolderTab &tab) = 0;
};

} // namespace tovan
