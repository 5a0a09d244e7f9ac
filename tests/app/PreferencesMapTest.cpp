/*
 * Tests how synchronisePreferences reconciles the Preferences.map of a MapFileService with the
 * boolean Preferences. A table pairs each map key with a pointer to the bool member it controls,
 * so the tests can loop over every key instead of naming settings one by one. DataFolder gives
 * each test a fresh scratch Data folder with its own service. The tests cover writing a complete
 * map from the current settings, reading each key back into its setting along with the redraw
 * flags in PreferenceChanges, values that are not booleans, renamed and dropped keys, and a
 * damaged map file that must stay untouched on disk.
 */
#include "app/MapFileService.h"
#include "app/Preferences.h"
#include "app/PreferencesMap.h"
#include "platform/OutputSink.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::readBytes;
using tovan::test::ScratchDir;

namespace {


// One row of the key table. setting is a pointer to a bool member, applied as
// preferences.*setting, so one loop can read or flip any setting.
struct KeyedSetting
{
    const char *key;
    bool Preferences::*setting;
};

// The keys scripts and stored files know, each with the setting it stands for.
const KeyedSetting keyedSettings[] = {
    {"Watch shortcut folders for changes", &Preferences::watchShortcutFolders},
    {"Show Overlay", &Preferences::showOverlay},
    {"Include files on removable media in File.accessible() test", &Preferences::includeRemovableMediaInAccessibleTest},
    {"Monitor OS for change in file read-only status", &Preferences::monitorReadOnlyStatus},
    {"Show 'Close All Windows' dialog when closing a Project", &Preferences::showCloseAllWindowsDialogOnProjectClose},
    {"Reload Workspace", &Preferences::reloadWorkspace},
    {"Save All when IDE looses focus", &Preferences::saveAllOnFocusLoss},
    {"Reload changed files automatically", &Preferences::reloadChangedFilesAutomatically},
    {"Code Folding Active", &Preferences::codeFolding},
    {"Auto update code folding on open", &Preferences::autoUpdateFoldingOnOpen},
    {"Auto update code folding on save", &Preferences::autoUpdateFoldingOnSave},
    {"Smart Keys Active", &Preferences::smartKeys},
    {"Expand package contents on open", &Preferences::expandPackageContentsOnOpen},
    {"Install project support", &Preferences::installProjectSupport},
    {"Auto save files", &Preferences::autoSaveFiles},
    {"Use the directory of the active editor as the default directory", &Preferences::activeEditorDirectoryAsDefault},
    {"Use the directory of the last file opened as the default directory", &Preferences::lastFileDirectoryAsDefault},
    {"Map UNC paths to drive based paths", &Preferences::mapUncPaths},
    {"Always Auto Scroll Output", &Preferences::alwaysAutoScrollOutput},
    {"Ask before opening foreign file types", &Preferences::askBeforeOpeningForeignTypes},
    {"Check for invalid characters when opening a file", &Preferences::checkInvalidCharactersOnOpen},
    {"Show Line Numbers", &Preferences::showLineNumbers},
    {"Auto Update Find What", &Preferences::autoUpdateFindWhat},
    {"Print In Black And White", &Preferences::printInBlackAndWhite},
    {"Use safe save", &Preferences::useSafeSave},
};

// These two keys have no row in keyedSettings, but the map still holds them, which is why the
// expected counts add 2 to the table's size.
const QString workingDirectoryKey = QStringLiteral("Use the working directory as the default directory");
const QString projectDirectoryKey = QStringLiteral("Use the directory of the current project file as the default directory");

// A Data folder and a map-file service over it.
struct DataFolder
{
    // Members are built in declaration order, so scratch and output exist before service receives
    // the Data path and output. The folder itself is created in the body, after the service has
    // been constructed.
    DataFolder() : service(scratch.file("Data"), output) { QDir().mkpath(scratch.file("Data")); }

    std::shared_ptr<MapFile> preferencesMap() { return service.preferencesMap(); }

    ScratchDir scratch;
    RecordingOutput output;
    MapFileService service;
};

} // namespace

TEST(PreferencesMap, FreshSyncWritesEveryKeyWithTheCurrentSetting)
{
    DataFolder data;
    Preferences preferences;
    preferences.showLineNumbers = true; // as read from the profile
    preferences.useSafeSave = false;
    // This snapshot shows that syncing against an empty map writes the settings out without
    // changing them.
    const Preferences before = preferences;

    const PreferenceChanges changes = synchronisePreferences(data.service, preferences);
    EXPECT_FALSE(changes.redrawNeeded());
    EXPECT_EQ(preferences, before);
    // The test expects the map to be on disk after releaseAll, so it reads the file through a
    // separate MapFile rather than through the service.
    data.service.releaseAll();

    MapFile written(data.scratch.file("Data/Preferences.map"), data.service.objectRecords(), data.output);
    ASSERT_TRUE(written.load());
    // The 25 table keys plus the two directory keys mean a fresh sync writes 27 entries.
    EXPECT_EQ(written.count(), qsizetype(std::size(keyedSettings)) + 2);
    for (const KeyedSetting &keyed : keyedSettings)
        EXPECT_EQ(written.lookup(QString::fromUtf8(keyed.key)), ScriptValue(preferences.*keyed.setting)) << keyed.key;
    EXPECT_EQ(written.lookup(workingDirectoryKey), ScriptValue(false));
    EXPECT_EQ(written.lookup(projectDirectoryKey), ScriptValue(false));

    // A complete map is left alone: nothing to write at the next exit.
    const std::shared_ptr<MapFile> reopened = data.preferencesMap();
    EXPECT_FALSE(synchronisePreferences(data.service, preferences).redrawNeeded());
    EXPECT_FALSE(reopened->isModified());
    EXPECT_TRUE(data.output.lines().isEmpty());
}

TEST(PreferencesMap, EachKeySetsItsOwnSettingAndReportsWhatNeedsRedrawing)
{
    for (const KeyedSetting &keyed : keyedSettings) {
        DataFolder data;
        const Preferences defaults;
        // Stores the opposite of the default, so the key only shows up in preferences if the sync
        // actually reads it.
        data.preferencesMap()->setValue(QString::fromUtf8(keyed.key), !(defaults.*keyed.setting));

        Preferences preferences;
        const PreferenceChanges changes = synchronisePreferences(data.service, preferences);
        Preferences expected;
        expected.*keyed.setting = !(defaults.*keyed.setting);
        EXPECT_EQ(preferences, expected) << keyed.key;
        // Each of the three redraw flags must be set for its own key alone and stay clear for
        // every other key.
        EXPECT_EQ(changes.codeFolding, keyed.setting == &Preferences::codeFolding) << keyed.key;
        EXPECT_EQ(changes.showLineNumbers, keyed.setting == &Preferences::showLineNumbers) << keyed.key;
        EXPECT_EQ(changes.showOverlay, keyed.setting == &Preferences::showOverlay) << keyed.key;
    }
}

TEST(PreferencesMap, ValuesThatAreNoBooleanKeepTheSetting)
{
    struct Case {
        const char *label;
        ScriptValue value;
        bool expected; // the setting starts false
    };
    // Showing line numbers starts false, so only values read as true change it. Text "True" and
    // nonzero numbers do, while an empty value, null or other text such as "yes" leave the
    // default.
    const Case cases[] = {
        {"empty", ScriptValue(), false},
        {"null", ScriptValue::null(), false},
        {"other text", ScriptValue(QStringLiteral("yes")), false},
        {"text true", ScriptValue(QStringLiteral("True")), true},
        {"nonzero integer", ScriptValue(2), true},
        {"nonzero byte", ScriptValue::fromByte(1), true},
    };
    for (const Case &c : cases) {
        DataFolder data;
        data.preferencesMap()->setValue(QStringLiteral("Show Line Numbers"), c.value);
        Preferences preferences;
        synchronisePreferences(data.service, preferences);
        EXPECT_EQ(preferences.showLineNumbers, c.expected) << c.label;
        // The sync reads the value without rewriting it in the map, whatever its kind.
        EXPECT_EQ(data.preferencesMap()->lookup(QStringLiteral("Show Line Numbers")), c.value) << "the map keeps " << c.label;
    }
}

TEST(PreferencesMap, KeysOfOlderVersionsAreCarriedOverOrDropped)
{
    DataFolder data;
    const std::shared_ptr<MapFile> map = data.preferencesMap();
    // Older names of the two default-directory keys. Their false values must move to the current
    // names, and the old entries must vanish.
    const QString activeEditorOld = QStringLiteral("Use the path of active editor as the default directory");
    const QString lastFileOld = QStringLiteral("Automatically set the default directory to the directory of the last file accessed");
    const QStringList dropped = {QStringLiteral("Allow Java Scripts"), QStringLiteral("Always use last selected OS file type when saving"),
                                 QStringLiteral("Convert tabs to spaces before printing")};
    map->setValue(activeEditorOld, false);
    map->setValue(lastFileOld, false);
    // Set to true, unlike the false a fresh sync would write, to show that an existing value for
    // this key is left as it is.
    map->setValue(workingDirectoryKey, true);
    for (const QString &key : dropped)
        map->setValue(key, true);

    Preferences preferences;
    synchronisePreferences(data.service, preferences);
    EXPECT_FALSE(preferences.activeEditorDirectoryAsDefault);
    EXPECT_FALSE(preferences.lastFileDirectoryAsDefault);
    EXPECT_EQ(map->lookup(QStringLiteral("Use the directory of the active editor as the default directory")), ScriptValue(false));
    EXPECT_EQ(map->lookup(QStringLiteral("Use the directory of the last file opened as the default directory")), ScriptValue(false));
    EXPECT_EQ(map->lookup(workingDirectoryKey), ScriptValue(true)) << "kept as the script left it";
    const QStringList gone = dropped + QStringList{activeEditorOld, lastFileOld};
    for (const QString &key : gone)
        EXPECT_FALSE(map->contains(key)) << key.toStdString();
    // After carrying over and dropping, the map holds just the 27 current keys.
    EXPECT_EQ(map->count(), qsizetype(std::size(keyedSettings)) + 2);
}

TEST(PreferencesMap, DamagedMapIsReadButNeverWrittenOverWithDefaults)
{
    DataFolder data;
    // "Show Line Numbers" = true, then an entry cut short.
    QByteArray damaged("\x00\x11Show Line Numbers\x0B\x00\xFF\xFF\x0C" "Show Overlay\x0B", 37);
    const QString path = data.scratch.write("Data/Preferences.map", damaged);

    Preferences preferences;
    const PreferenceChanges changes = synchronisePreferences(data.service, preferences);
    EXPECT_TRUE(preferences.showLineNumbers);
    EXPECT_TRUE(changes.showLineNumbers);
    // Only the readable entry is loaded, and a single line of output reports the damage.
    EXPECT_EQ(data.preferencesMap()->count(), 1);
    EXPECT_EQ(data.output.lines().size(), 1);

    // Releasing the service must not replace the damaged file with a rebuilt map, so its bytes
    // stay as written.
    data.service.releaseAll();
    EXPECT_EQ(readBytes(path), damaged);
}
