#pragma once

#include <functional>

#include "shell/DocumentManager.h"
#include "shell/PersonalCopyOffer.h"

#include <QObject>

class QMenu;

namespace tovan {

class FileChooser;

// The File menu's document commands over the document manager: New (with the type chooser), Open (filters by
// document type, the default folder and extension), Save, Save As, Save All, Close, Close All and File
// Associations, and the save-changes question asked when a window closes or the program exits.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    FileCommands(DocumentManager &documents, FileChooser &chooser, QObject *parent = nullptr);

    void addTo(QMenu &menu);
    // Files below the shipped Tools folder are saved as personal copies when the user agrees, on Save and on an
    // edit refused because the file is read-only.
    void setToolsFolders(ToolsFolders tools) { m_personalCopies.setToolsFolders(std::move(tools)); }
    // New and Open are disabled until the start-up script has run.
    void startupScriptDone();

    DocumentManager &documents() { return m_documents; }
    EditorWindow *activeEditor() const { return m_documents.activeEditor(); }
    CSourceEdit *activeView() const;
    QList<EditorWindow *> editorWindows() const { return m_documents.editorWindows(); }
    // File New through the chooser; null when cancelled or when a script made the document.
    EditorWindow *fileNew();
    // An untitled document of the type a bare extension (".java") selects, else of the first type.
    EditorWindow *newDocument(const QString &extension = {});
    // Opens a file, or brings forward the window that already shows it; null when it cannot be read.
    // A project file opens as the project (never as text) through the opener, when one is set.
    EditorWindow *openFile(const QString &path);
    void setProjectOpener(std::function<bool(const QString &path)> opener) { m_projectOpener = std::move(opener); }
    bool save(EditorWindow &window);
    bool saveAs(EditorWindow &window);
    // Every modified document of the non-output types, untitled ones through Save As.
    void saveAll();
    // Saves every modified document that has a file; untitled and output documents are left alone (the
    // application losing the focus with "Save All when IDE looses focus").
    void saveNamedDocuments();
    // Asks every window of the non-output types to close; stops at the first that stays open.
    bool closeAll();
    // Offers every modified document for saving, then closes the windows; false, with every window kept, when the
    // user cancels.
    bool saveModifiedDocuments();

    enum class FileCheck {
        Everything,          // the main window got the focus: any outside change counts
        ReadOnlyChangesOnly, // the idle watch: only a changed read-only attribute starts a check
    };
    // Every open document compares its file with what it read or saved, asking what to do about a change.
    void checkOpenFiles(FileCheck which);
    // The save-changes question of a closing window (an untitled document saves through Save As): true when it
    // may close.
    bool mayClose(EditorWindow &window);

private:
    void openChosenFiles();
    void connectWindow(EditorWindow *window);
    void updateActions();
    QWidget *dialogParent() const;

    DocumentManager &m_documents;
    FileChooser &m_chooser;
    QList<QAction *> m_needEditor;
    QList<QAction *> m_waitForStartup;
    bool m_startupDone = false;
    PersonalCopyOffer m_personalCopies;
    std::function<bool(const QString &)> m_projectOpener;
};

} // namespace tovan
