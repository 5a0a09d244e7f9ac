#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace tovan {

class EditorHandle;
class MapFileService;

// What Host reaches of the running application: its editors, its window and its files. The shell implements it;
// every function except the map files and directories is called on the user-interface thread.
class HostServices
{
public:
    virtual ~HostServices() = default;

    virtual MapFileService &mapFiles() = 0;
    virtual QString dataDirectory() const = 0;

    // The active window's editor; null when the active window is not a text editor.
    virtual std::shared_ptr<EditorHandle> activeEditor() = 0;
    // The visible editor windows in the order their documents were opened.
    virtual QList<std::shared_ptr<EditorHandle>> visibleEditors() = 0;
    // Opens an existing file, in a window when `show` is set, else in a hidden editor; null when it cannot be read.
    virtual std::shared_ptr<EditorHandle> openEditor(const QString &path, bool show) = 0;
    // A new untitled document of the type of `extension` (".txt", ".java"; empty: the default type).
    virtual std::shared_ptr<EditorHandle> newEditor(const QString &extension, bool show) = 0;
    // A hidden untitled editor holding the text, released with its last holder.
    virtual std::shared_ptr<EditorHandle> hiddenEditor(const QString &extension, const QByteArray &text) = 0;
    // Saves every modified document, the untitled ones only when asked.
    virtual void saveAll(bool untitledFiles) = 0;
    // The File Open dialog, starting in the directory.
    virtual void showOpenDialog(const QString &initialDirectory) = 0;

    enum class Key { Shift, Control };
    virtual bool isKeyDown(Key key) const = 0;
    virtual void setBusyCursor(bool busy) = 0;
    virtual void beep() = 0;
    // Opens a file or folder with the desktop's handler for its kind.
    virtual bool openWithDesktop(const QString &path) = 0;
    // Reads Preferences.map again and applies it.
    virtual void updatePreferences() = 0;
    // The application is closing: waits end early.
    virtual bool isQuitting() const = 0;
};

} // namespace tovan
