#pragma once

#include "app/DefaultDirectory.h"
#include "shell/EditorWindow.h"

#include <QObject>

class QMdiArea;
class QWidget;

namespace tovan {

class CEditorMultiDocTemplate;
class DocumentTypeRegistry;
class DocumentTypeScripts;
class Profile;

// Asks which entry of the File New chooser to take: the names in the order shown and the entry to preselect; the
// chosen position, or none when cancelled.
using NewFileQuestion = std::function<std::optional<int>(const QStringList &names, int preselected)>;

// The document manager: makes the documents of the document types as editor windows of the document area, finds
// the open one for a path, opens paths in the type their extension selects and runs File New.
class DocumentManager : public QObject
{
    Q_OBJECT

public:
    // `rememberedDirectory` is the profile's CurrentUserDirectoryPath, which opening a file moves along.
    DocumentManager(DocumentTypeRegistry &types, QMdiArea &area, EditorSetup setup, QString &rememberedDirectory,
                    QObject *parent = nullptr);

    DocumentTypeRegistry &types() { return m_types; }
    QMdiArea &area() { return m_area; }
    const EditorSetup &setup() const { return m_setup; }
    // The line-number margin of every editor window, open now or opened later.
    void setShowLineNumbers(bool show);
    // Shows or hides the fold boxes; switched on, every document's fold script runs.
    void setCodeFolding(bool on);
    // New Tab Options: every editor takes the tab width and indentation settings (keeping its own delimiters).
    void setEditing(const EditSettings &editing);
    // The scripts types call (creation, default directory); none: the behaviour of missing scripts.
    void setScripts(DocumentTypeScripts *scripts) { m_scripts = scripts; }
    DocumentTypeScripts *scripts() const { return m_scripts; }

    // Opens a path: the window already showing it comes forward; otherwise the type with the best match makes the
    // document, after the foreign-file question and the pre-open script. Null when nothing was opened.
    EditorWindow *openDocument(const QString &path, bool visible = true);
    // The open document of the path, else a new one of the first type that takes it natively; never asks.
    EditorWindow *openWithNativeType(const QString &path, bool visible = true);
    // The window of the document whose path is exactly this one (paths differ by case on this system).
    EditorWindow *findOpenDocument(const QString &path) const;
    // A new untitled document of the type.
    EditorWindow *newDocument(CEditorMultiDocTemplate &type, bool visible = true);
    // File New: the chooser (when there is a choice), the type's creation script, then a new document. Null when
    // cancelled, when a script made the document itself or when a chooser item was chosen.
    EditorWindow *fileNew(const NewFileQuestion &ask);

    // Every editor window, hidden ones too, output type included.
    QList<EditorWindow *> editorWindows() const;
    // The windows that whole-set commands act on (save all, close all, the window list): no output documents.
    QList<EditorWindow *> documentWindows() const;
    int documentCount() const { return int(editorWindows().size()); }
    EditorWindow *activeEditor() const;
    // Brings a window forward, restoring it when minimised.
    void activate(EditorWindow &window);

    // Where file dialogs start, for the current active editor and remembered folder.
    DefaultDirectory defaultDirectory() const;

    // How editor windows open: maximised (the profile's ShowCmd 3, the default) or normal (1). Restoring or
    // maximising a window changes it for the next ones; it is written back only when it changed.
    void readEditorShowState(const Profile &profile);
    void writeEditorShowState(Profile &profile) const;
    bool opensMaximised() const { return m_showState == showMaximised; }

signals:
    // A document was made (new or opened): the workspace panel refreshes.
    void documentCreated(EditorWindow *window);
    // An editor window was added to the area, visible or not; its owner connects its commands.
    void windowAdded(EditorWindow *window);

private:
    // The type makes a document: untitled for an empty path or a bare extension, else read from the file.
    EditorWindow *createDocument(CEditorMultiDocTemplate &type, const QString &path, bool visible);
    bool mayOpenAsForeign(const QString &path);
    void followShowState(Qt::WindowStates state);

    static constexpr int showNormal = 1;
    static constexpr int showMaximised = 3;

    DocumentTypeRegistry &m_types;
    QMdiArea &m_area;
    EditorSetup m_setup;
    QString &m_rememberedDirectory;
    DocumentTypeScripts *m_scripts = nullptr;
    int m_chooserPosition = 0;
    int m_showState = showMaximised;
    int m_readShowState = showMaximised;
};

} // namespace tovan
