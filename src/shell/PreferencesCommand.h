#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace tovan {

class DocumentManager;
class MapFileService;
class ScriptHandlerCache;
struct Preferences;

// The Preferences command. The Tools script `EventHandlers/Preferences/onPreferences.script` is offered it first:
// when its OnEvent returns true it has handled it, and the preferences are read again from `Preferences.map`.
// Otherwise the built-in dialog edits the six preferences that are profile settings and records them in the map.
// Either way the editor windows take the line-number setting, and `changed` tells the owner to apply the rest.
class PreferencesCommand : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        Preferences &preferences;
        MapFileService &mapFiles;
        ScriptHandlerCache &handlers;
        QString toolsPath;
        DocumentManager &documents;
        std::function<QWidget *()> dialogParent;
    };

    PreferencesCommand(Parts parts, QObject *parent = nullptr);

    void addTo(QMenu &menu);
    void run();
    // Reads the preferences again from `Preferences.map` and applies them (also what Host.updatePreferences asks).
    void readMap();

signals:
    void changed();

private:
    void apply();

    Parts m_parts;
};

} // namespace tovan
