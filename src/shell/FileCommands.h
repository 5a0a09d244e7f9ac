#pragma once

#include "shell/EditorWindow.h"

#include <QObject>

class QMdiArea;
class QMenu;

namespace tovan {

class FileChooser;

// The File menu's document commands: New, Open, Save, Save As and Close, over the editor windows of one document
// area, and the save-changes question asked when a window closes or the program exits.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    FileCommands(QMdiArea &area, EditorSetup setup, FileChooser &chooser, QObject *parent = nullptr);

    void addTo(QMenu &menu);

    EditorWindow *activeEditor() const;
    CSourceEdit *activeView() const;
    EditorWindow *newDocument();
    // Opens a file, or brings forward the window that already shows it; null when it cannot be read.
    EditorWindow *openFile(const QString &path);
    bool save(EditorWindow &window);
    bool saveAs(EditorWindow &window);
    // Offers every modified document for saving, then closes the windows; false, with every window kept, when the
    // user cancels.
    bool saveModifiedDocuments();

    enum class FileCheck {
        Everything,          // the main window got the focus: any outside change counts
        ReadOnlyChangesOnly, // the idle watch: only a changed read-only attribute starts a check
    };
    // Every open document compares its file with what it read or saved, asking what to do about a change.
    void checkOpenFiles(FileCheck which);

private:
    void openChosenFiles();
    QList<EditorWindow *> editorWindows() const;
    EditorWindow *addWindow(EditorWindow *window);
    // The save-changes question of a closing window: true when it may close.
    bool mayClose(EditorWindow &window);
    void updateActions();

    QMdiArea &m_area;
    EditorSetup m_setup;
    FileChooser &m_chooser;
    int m_untitledCount = 0;
    QAction *m_save = nullptr;
    QAction *m_saveAs = nullptr;
    QAction *m_close = nullptr;
};

} // namespace tovan
