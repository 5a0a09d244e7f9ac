/*
 * Implements the File menu commands over the document manager, showing every dialog through a
 * FileChooser so that a run without a user can answer them. addTo builds the menu and records
 * which actions need an active editor and which wait for the start-up script. Window activation
 * and destruction refresh the first group, and startupScriptDone enables the second. Each added
 * window gets this object's close guard, so mayClose's save-changes question runs whenever a
 * window closes. saveModifiedDocuments asks every window first and closes them only after all have
 * agreed.
 */
#include "FileCommands.h"

#include "app/DocumentTypeRegistry.h"
#include "app/DocumentTypeScripts.h"
#include "editor/FileChangeChooser.h"
#include "editor/FileStamp.h"
#include "editor/ui/SourceEdit.h"
#include "platform/Prompt.h"
#include "shell/FileChooser.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>

namespace tovan {

namespace {

const QString plainTextExtension = QStringLiteral(".txt");

} // namespace

FileCommands::FileCommands(DocumentManager &documents, FileChooser &chooser, QObject *parent)
    : QObject(parent), m_documents(documents), m_chooser(chooser), m_personalCopies(documents.setup().services.prompt)
{
    connect(&m_documents.area(), &QMdiArea::subWindowActivated, this, &FileCommands::updateActions);
    connect(&m_documents, &DocumentManager::windowAdded, this, &FileCommands::connectWindow);
}

void FileCommands::addTo(QMenu &menu)
{
    // Commands on the active editor window, disabled while there is none.
    const auto onActive = [this, &menu](const QString &text, const QKeySequence &key, auto command) {
        QAction *action = menu.addAction(text, key, this, [this, command] {
            if (EditorWindow *window = activeEditor())
                command(*window);
        });
        m_needEditor << action;
    };
    // New and Open wait for the start-up script, which may define document types and chooser items.
    m_waitForStartup << menu.addAction(QStringLiteral("&New ..."), QKeySequence(Qt::CTRL | Qt::Key_N), this,
                                       [this] { fileNew(); });
    m_waitForStartup << menu.addAction(QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                                       &FileCommands::openChosenFiles);
    // Set from m_startupDone rather than false, so a menu built after the script has finished
    // starts enabled.
    for (QAction *action : std::as_const(m_waitForStartup))
        action->setEnabled(m_startupDone);
    onActive(QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this](EditorWindow &window) { save(window); });
    onActive(QStringLiteral("Save &As..."), QKeySequence(), [this](EditorWindow &window) { saveAs(window); });
    // Save All and Close All stay enabled with no editor, since they only loop over whatever
    // windows exist.
    menu.addAction(QStringLiteral("Sa&ve All"), this, &FileCommands::saveAll);
    onActive(QStringLiteral("&Close"), QKeySequence(), [](EditorWindow &window) { window.close(); });
    menu.addAction(QStringLiteral("Close A&ll"), this, &FileCommands::closeAll);
    menu.addSeparator();
    menu.addAction(QStringLiteral("File &Associations..."), this, [this] {
        if (DocumentTypeScripts *scripts = m_documents.scripts())
            scripts->showFileTypes();
    });
    // Gives the new actions the right state for the current active window straight away.
    updateActions();
}

void FileCommands::startupScriptDone()
{
    m_startupDone = true;
    for (QAction *action : std::as_const(m_waitForStartup))
        action->setEnabled(true);
}

void FileCommands::updateActions()
{
    const bool haveEditor = activeEditor() != nullptr;
    for (QAction *action : std::as_const(m_needEditor))
        action->setEnabled(haveEditor);
}

CSourceEdit *FileCommands::activeView() const
{
    EditorWindow *window = activeEditor();
    return window ? &window->view() : nullptr;
}

QWidget *FileCommands::dialogParent() const
{
    return m_documents.area().window();
}

void FileCommands::connectWindow(EditorWindow *window)
{
    window->setCloseGuard([this](EditorWindow &closing) { return mayClose(closing); });
    connect(&window->view(), &CSourceEdit::statusText, this, [this](const QString &text) {
        // Status text is dropped when the setup has no status service.
        if (m_documents.setup().services.showStatus)
            m_documents.setup().services.showStatus(text);
    });
    // Only a read-only document's refused edit is offered as a personal copy. EditorWindow also
    // answers the same signal through its file's mayEdit.
    connect(&window->view(), &CSourceEdit::readOnlyEditAttempted, this, [this, window] {
        if (window->document().isReadOnly())
            m_personalCopies.offer(*window);
    });
    // Queued so updateActions runs after the destruction has finished, not while the area may
    // still list the window.
    connect(window, &QObject::destroyed, this, &FileCommands::updateActions, Qt::QueuedConnection);
}

EditorWindow *FileCommands::fileNew()
{
    return m_documents.fileNew([this](const QStringList &names, int preselected) {
        return m_chooser.chooseNewFileType(dialogParent(), names, preselected);
    });
}

EditorWindow *FileCommands::newDocument(const QString &extension)
{
    DocumentTypeRegistry &types = m_documents.types();
    CEditorMultiDocTemplate *type = types.typeForExtension(extension);
    // Falls back to the first registered type when no type claims the extension, including the
    // empty default. The result is null only when typeAt(0) gives null.
    if (!type)
        type = types.typeAt(0);
    return type ? m_documents.newDocument(*type) : nullptr;
}

EditorWindow *FileCommands::openFile(const QString &path)
{
    // With an opener set, project files go to it and never open as text; without one they open as
    // ordinary documents.
    if (m_projectOpener && path.endsWith(QStringLiteral(".pxv"))) {
        m_projectOpener(path);
        return nullptr;
    }
    return m_documents.openDocument(path);
}

void FileCommands::openChosenFiles()
{
    DocumentTypeRegistry &types = m_documents.types();
    FileDialogRequest request;
    request.directory = m_documents.defaultDirectory().forDialog(types, QString(), QString(), nullptr);
    request.filters = types.fileFilters(FileDialogKind::Open);
    request.selectedFilter = types.preselectedFilter(request.filters, nullptr);
    const std::optional<OpenChoice> choice = m_chooser.chooseFilesToOpen(dialogParent(), request);
    if (!choice)
        return;
    // The filter the user ended on is reported back only when its index is valid, so -1 from the
    // dialog is skipped.
    if (choice->selectedFilter >= 0 && choice->selectedFilter < request.filters.size())
        types.filterChosen(request.filters[choice->selectedFilter]);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Paths are opened in the dialog's order, and a file that fails to open does not stop the
    // rest.
    for (const QString &path : choice->paths)
        openFile(path);
    QApplication::restoreOverrideCursor();
}

void FileCommands::checkOpenFiles(FileCheck which)
{
    PromptFileChangeChooser chooser(m_documents.setup().services.prompt);
    for (EditorWindow *window : editorWindows()) {
        const CSourceDoc &document = window->document();
        if (document.path().isEmpty())
            continue;
        // In the idle check, a document is examined only when the file's read-only attribute on
        // disk differs from the document's. Everything skips this filter.
        if (which == FileCheck::ReadOnlyChangesOnly && isReadOnlyFile(document.path()) == document.isReadOnly())
            continue;
        // On a true result the view is told its document changed; every checked view is repainted
        // either way.
        if (window->file().checkFile(false, chooser))
            window->view().documentChanged();
        window->view().viewport()->update();
    }
}

bool FileCommands::save(EditorWindow &window)
{
    // When the personal-copy offer returns an answer, that answer becomes Save's result and the
    // normal save is skipped.
    if (const std::optional<bool> copied = m_personalCopies.offer(window))
        return *copied;
    switch (window.file().save()) {
    case DocumentFile::SaveResult::Saved:
        return true;
    // A document that cannot be saved in place turns Save into Save As, whose result is returned.
    case DocumentFile::SaveResult::NeedsSaveAs:
        return saveAs(window);
    case DocumentFile::SaveResult::Failed:
        break;
    }
    return false;
}

bool FileCommands::saveAs(EditorWindow &window)
{
    const CSourceDoc &document = window.document();
    DocumentTypeRegistry &types = m_documents.types();
    const CEditorMultiDocTemplate *type = types.typeNamed(document.documentTypeName());
    // Example: a type with the filter extension ".java" proposes the title plus ".java", while no
    // type or an empty extension gives ".txt". Only untitled documents get a built name; others
    // propose their own path.
    const QString extension = type && !type->filterExtension().isEmpty() ? type->filterExtension() : plainTextExtension;
    const QString proposed = document.path().isEmpty() ? DocumentFile::proposedSaveAsName(document.title(), extension)
                                                       : document.path();
    FileDialogRequest request;
    request.directory = m_documents.defaultDirectory().forDialog(types, QString(), proposed, type);
    request.filters = types.fileFilters(FileDialogKind::Save);
    request.selectedFilter = types.preselectedFilter(request.filters, type);
    const std::optional<SaveAsChoice> choice
        = m_chooser.chooseSaveAsTarget(&window, request, proposed, window.file().lineEndFormat());
    // A cancelled dialog returns false without touching the file.
    return choice && window.file().saveAs(choice->path, choice->format);
}

void FileCommands::saveAll()
{
    // Save results are ignored, so a failed or cancelled save does not stop the loop.
    for (EditorWindow *window : m_documents.documentWindows())
        if (window->document().needsSaving())
            save(*window);
}

void FileCommands::saveNamedDocuments()
{
    for (EditorWindow *window : m_documents.documentWindows())
        if (!window->outputView() && !window->document().path().isEmpty() && window->document().needsSaving())
            save(*window);
}

bool FileCommands::closeAll()
{
    for (EditorWindow *window : m_documents.documentWindows())
        if (!window->close())
            return false;
    return true;
}

bool FileCommands::mayClose(EditorWindow &window)
{
    if (!window.file().needsClosingQuestion())
        return true;
    const QString name = window.document().path().isEmpty() ? window.document().title()
                                                             : QFileInfo(window.document().path()).fileName();
    switch (m_documents.setup().services.prompt.ask(QStringLiteral("Save changes to %1?").arg(name),
                                                    PromptButtons::YesNoCancel)) {
    case PromptAnswer::Yes:
        // Yes closes only when the save succeeds, so a cancelled Save As keeps the window open.
        return save(window);
    case PromptAnswer::No:
        // No drops the changes and lets the window close without saving.
        window.file().discardChanges();
        return true;
    // Cancel, or any other answer, keeps the window open.
    default:
        return false;
    }
}

bool FileCommands::saveModifiedDocuments()
{
    // Output documents too: the question is no whole-set command, and nothing the user typed is lost unasked.
    const QList<EditorWindow *> windows = editorWindows();
    // Every question is asked before any window closes. A cancel halfway therefore leaves all
    // windows open, including those already saved after a Yes.
    for (EditorWindow *window : windows) {
        if (!mayClose(*window))
            return false;
    }
    for (EditorWindow *window : windows)
        window->closeAnswered();
    return true;
}

} // namespace tovan
