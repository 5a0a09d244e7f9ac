#pragma once

namespace tovan {

class MapFileService;
struct Preferences;

// The settings whose change the caller must act on after a synchronisation.
struct PreferenceChanges
{
    bool codeFolding = false;     // compute folding in every document, or drop the folding display
    bool showLineNumbers = false;
    bool showOverlay = false;

    bool redrawNeeded() const { return codeFolding || showLineNumbers || showOverlay; }
};

// Brings the settings and `Preferences.map` in line: a key the map holds sets the setting, a missing key is added
// with the setting's value, and keys of older versions are carried over or dropped. A damaged map is read but not
// changed, so it is never written over with defaults.
PreferenceChanges synchronisePreferences(MapFileService &mapFiles, Preferences &preferences);

// Writes the settings into `Preferences.map` (after the user changed them elsewhere), so that the next
// synchronisation keeps them. A damaged map is left alone.
void recordPreferences(MapFileService &mapFiles, const Preferences &preferences);

} // namespace tovan
