#include "FileCommands.h"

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

FileCommands::FileCommands(QMdiArea &area, EditorSetup setup, FileChooser &chooser, QObject *parent)
    : QObject(parent), m_area(area), m_setup(std::move(setup)), m_chooser(chooser)
{
    connect(&m_area, &QMdiArea::subWindowActivated, this, &FileCommands::updateActions);
}

void FileCommands::addTo(QMenu &menu)
{
    menu.addAction(QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N), this, [this] { newDocument(); });
    menu.addAction(QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), this, &FileCommands::openChosenFiles);
    m_save = menu.addAction(QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] {
        if (EditorWindow *window = activeEditor())
            save(*window);
    });
    m_saveAs = menu.addAction(QStringLiteral("Save &As..."), this, [this] {
        if (EditorWindow *window = activeEditor())
            saveAs(*window);
    });
    m_close = menu.addAction(QStringLiteral("&Close"), this, [this] {
        if (EditorWindow *window = activeEditor())
            window->close();
    });
    updateActions();
}

void FileCommands::updateActions()
{
    const bool haveEditor = activeEditor() != nullptr;
    for (QAction *action : {m_save, m_saveAs, m_close}) {
        if (action)
            action->setEnabled(haveEditor);
    }
}

EditorWindow *FileCommands::activeEditor() const
{
    return qobject_cast<EditorWindow *>(m_area.activeSubWindow());
}

CSourceEdit *FileCommands::activeView() const
{
    EditorWindow *window = activeEditor();
    return window ? &window->view() : nullptr;
}

EditorWindow *FileCommands::addWindow(EditorWindow *window)
{
    window->setCloseGuard([this](EditorWindow &closing) { return mayClose(closing); });
    connect(&window->view(), &CSourceEdit::statusText, this, [this](const QString &text) {
        if (m_setup.services.showStatus)
            m_setup.services.showStatus(text);
    });
    m_area.addSubWindow(window);
    window->show();
    window->view().setFocus();
    return window;
}

EditorWindow *FileCommands::newDocument()
{
    return addWindow(new EditorWindow(m_setup, QStringLiteral("Untitled%1").arg(++m_untitledCount)));
}

QList<EditorWindow *> FileCommands::editorWindows() const
{
    QList<EditorWindow *> windows;
    for (QMdiSubWindow *sub : m_area.subWindowList())
        if (auto *window = qobject_cast<EditorWindow *>(sub))
            windows << window;
    return windows;
}

void FileCommands::checkOpenFiles(FileCheck which)
{
    PromptFileChangeChooser chooser(m_setup.services.prompt);
    for (EditorWindow *window : editorWindows()) {
        const CSourceDoc &document = window->document();
        if (document.path().isEmpty())
            continue;
        if (which == FileCheck::ReadOnlyChangesOnly && isReadOnlyFile(document.path()) == document.isReadOnly())
            continue;
        if (window->file().checkFile(false, chooser))
            window->view().documentChanged();
        window->view().viewport()->update();
    }
}

EditorWindow *FileCommands::openFile(const QString &path)
{
    const QString absolute = DocumentFile::requestedPath(path);
    for (EditorWindow *window : editorWindows()) {
        if (window->document().path() == absolute) {
            m_area.setActiveSubWindow(window);
            return window;
        }
    }
    auto window = std::make_unique<EditorWindow>(m_setup, QFileInfo(absolute).fileName());
    if (!window->open(absolute))
        return nullptr;
    return addWindow(window.release());
}

void FileCommands::openChosenFiles()
{
    const QStringList paths = m_chooser.chooseFilesToOpen(m_area.window());
    if (paths.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString &path : paths)
        openFile(path);
    QApplication::restoreOverrideCursor();
}

bool FileCommands::save(EditorWindow &window)
{
    switch (window.file().save()) {
    case DocumentFile::SaveResult::Saved:
        return true;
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
    const QString proposed = document.path().isEmpty()
        ? DocumentFile::proposedSaveAsName(document.title(), plainTextExtension)
        : document.path();
    const std::optional<SaveAsChoice> choice
        = m_chooser.chooseSaveAsTarget(&window, proposed, window.file().lineEndFormat());
    return choice && window.file().saveAs(choice->path, choice->format);
}

bool FileCommands::mayClose(EditorWindow &window)
{
    if (!window.file().needsClosingQuestion())
        return true;
    const QString name = window.document().path().isEmpty() ? window.document().title()
                                                             : QFileInfo(window.document().path()).fileName();
    switch (m_setup.services.prompt.ask(QStringLiteral("Save changes to %1?").arg(name), PromptButtons::YesNoCancel)) {
    case PromptAnswer::Yes:
        return save(window);
    case PromptAnswer::No:
        window.file().discardChanges();
        return true;
    default:
        return false;
    }
}

bool FileCommands::saveModifiedDocuments()
{
    const QList<EditorWindow *> windows = editorWindows();
    for (EditorWindow *window : windows) {
        if (!mayClose(*window))
            return false;
    }
    for (EditorWindow *window : windows)
        window->closeAnswered();
    return true;
}

} // namespace tovan
