#include "PreferencesMap.h"

#include "app/MapFileService.h"
#include "app/Preferences.h"

namespace tovan {

namespace {

enum class Step {
    Synchronise, // the map's value sets the setting; a missing key is added with the setting's value
    CarryOver,   // a key of an older version: its value sets the setting, then the key goes
    AddFalse,    // kept in the map for scripts; nothing reads it
    Drop,        // a key no longer used
};

struct PreferenceStep
{
    Step step;
    const char16_t *key;
    bool Preferences::*setting = nullptr;
};

// In this order: a carried-over key comes before the key that replaces it, so that a map holding only the old key
// passes its value on to the new one.
constexpr PreferenceStep preferenceSteps[] = {
    {Step::Drop, u"Allow Java Scripts"},
    {Step::Synchronise, u"Watch shortcut folders for changes", &Preferences::watchShortcutFolders},
    {Step::Synchronise, u"Show Overlay", &Preferences::showOverlay},
    {Step::Synchronise, u"Include files on removable media in File.accessible() test",
     &Preferences::includeRemovableMediaInAccessibleTest},
    {Step::Synchronise, u"Monitor OS for change in file read-only status", &Preferences::monitorReadOnlyStatus},
    {Step::Synchronise, u"Show 'Close All Windows' dialog when closing a Project",
     &Preferences::showCloseAllWindowsDialogOnProjectClose},
    {Step::Synchronise, u"Reload Workspace", &Preferences::reloadWorkspace},
    {Step::Synchronise, u"Save All when IDE looses focus", &Preferences::saveAllOnFocusLoss},
    {Step::Synchronise, u"Reload changed files automatically", &Preferences::reloadChangedFilesAutomatically},
    {Step::Synchronise, u"Code Folding Active", &Preferences::codeFolding},
    {Step::Synchronise, u"Auto update code folding on open", &Preferences::autoUpdateFoldingOnOpen},
    {Step::Synchronise, u"Auto update code folding on save", &Preferences::autoUpdateFoldingOnSave},
    {Step::Synchronise, u"Smart Keys Active", &Preferences::smartKeys},
    {Step::Synchronise, u"Expand package contents on open", &Preferences::expandPackageContentsOnOpen},
    {Step::Synchronise, u"Install project support", &Preferences::installProjectSupport},
    {Step::Synchronise, u"Auto save files", &Preferences::autoSaveFiles},
    {Step::CarryOver, u"Use the path of active editor as the default directory",
     &Preferences::activeEditorDirectoryAsDefault},
    {Step::Synchronise, u"Use the directory of the active editor as the default directory",
     &Preferences::activeEditorDirectoryAsDefault},
    {Step::AddFalse, u"Use the working directory as the default directory"},
    {Step::AddFalse, u"Use the directory of the current project file as the default directory"},
    {Step::CarryOver, u"Automatically set the default directory to the directory of the last file accessed",
     &Preferences::lastFileDirectoryAsDefault},
    {Step::Synchronise, u"Use the directory of the last file opened as the default directory",
     &Preferences::lastFileDirectoryAsDefault},
    {Step::Synchronise, u"Map UNC paths to drive based paths", &Preferences::mapUncPaths},
    {Step::Synchronise, u"Always Auto Scroll Output", &Preferences::alwaysAutoScrollOutput},
    {Step::Synchronise, u"Ask before opening foreign file types", &Preferences::askBeforeOpeningForeignTypes},
    {Step::Synchronise, u"Check for invalid characters when opening a file", &Preferences::checkInvalidCharactersOnOpen},
    {Step::Synchronise, u"Show Line Numbers", &Preferences::showLineNumbers},
    {Step::Synchronise, u"Auto Update Find What", &Preferences::autoUpdateFindWhat},
    {Step::Synchronise, u"Print In Black And White", &Preferences::printInBlackAndWhite},
    {Step::Synchronise, u"Use safe save", &Preferences::useSafeSave},
    {Step::Drop, u"Always use last selected OS file type when saving"},
    {Step::Drop, u"Convert tabs to spaces before printing"},
};

// An empty value, or one that is no boolean, leaves the setting as it was.
void takeSetting(const ScriptValue &value, bool &setting)
{
    if (value.isEmpty() || value.isMissing())
        return;
    if (const std::optional<bool> converted = value.toBool())
        setting = *converted;
}

} // namespace

PreferenceChanges synchronisePreferences(MapFileService &mapFiles, Preferences &preferences)
{
    const std::shared_ptr<MapFile> map = mapFiles.preferencesMap();
    if (!map)
        return {};
    const Preferences before = preferences;
    // A damaged map gives what it can but is not changed, so that it is never written over with defaults.
    const bool mayChangeMap = !map->isDamaged();
    for (const PreferenceStep &step : preferenceSteps) {
        const QString key = QString::fromUtf16(step.key);
        const bool present = map->contains(key);
        switch (step.step) {
        case Step::Synchronise:
            if (present)
                takeSetting(map->lookup(key), preferences.*step.setting);
            else if (mayChangeMap)
                map->setValue(key, preferences.*step.setting);
            break;
        case Step::CarryOver:
            if (present) {
                takeSetting(map->lookup(key), preferences.*step.setting);
                if (mayChangeMap)
                    map->remove(key);
            }
            break;
        case Step::AddFalse:
            if (!present && mayChangeMap)
                map->setValue(key, false);
            break;
        case Step::Drop:
            if (present && mayChangeMap)
                map->remove(key);
            break;
        }
    }
    return {before.codeFolding != preferences.codeFolding, before.showLineNumbers != preferences.showLineNumbers,
            before.showOverlay != preferences.showOverlay};
}

void recordPreferences(MapFileService &mapFiles, const Preferences &preferences)
{
    const std::shared_ptr<MapFile> map = mapFiles.preferencesMap();
    if (!map || map->isDamaged())
        return;
    for (const PreferenceStep &step : preferenceSteps)
        if (step.step == Step::Synchronise)
            map->setValue(QString::fromUtf16(step.key), preferences.*step.setting);
}

} // namespace tovan
