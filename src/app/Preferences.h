#pragma once

namespace tovan {

// The script-visible preferences, as the IDE uses them. Six of them are also profile keys (read at start-up,
// written at exit); the rest live only in `Preferences.map`. Defaults are those before the first synchronisation.
struct Preferences
{
    bool watchShortcutFolders = true;
    bool showOverlay = false;
    bool includeRemovableMediaInAccessibleTest = false;
    bool monitorReadOnlyStatus = true;
    bool showCloseAllWindowsDialogOnProjectClose = true;
    bool reloadWorkspace = false;         // profile Preferences/ReloadWorkspace
    bool saveAllOnFocusLoss = false;
    bool reloadChangedFilesAutomatically = false;
    bool codeFolding = false;             // profile Preferences/CodeFolding
    bool autoUpdateFoldingOnOpen = true;
    bool autoUpdateFoldingOnSave = true;
    bool smartKeys = false;               // profile Preferences/SmartKeys
    bool expandPackageContentsOnOpen = true;
    bool installProjectSupport = true;
    bool autoSaveFiles = true;
    bool activeEditorDirectoryAsDefault = true;
    bool lastFileDirectoryAsDefault = true;
    bool mapUncPaths = true;
    bool alwaysAutoScrollOutput = false;  // profile Preferences/AlwaysAutoScrollOutput
    bool askBeforeOpeningForeignTypes = false;
    bool checkInvalidCharactersOnOpen = true;
    bool showLineNumbers = false;         // profile Preferences/ShowLineNumbers
    bool autoUpdateFindWhat = true;
    bool printInBlackAndWhite = false;    // profile Preferences/PrintInBlackAndWhite
    bool useSafeSave = true;

    friend bool operator==(const Preferences &, const Preferences &) = default;
};

} // namespace tovan
