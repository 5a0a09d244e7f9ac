#include "ShellHostServices.h"

#include "app/DocumentTypeRegistry.h"
#include "editor/FileChangeChooser.h"
#include "editor/ui/SourceEdit.h"
#include "objects/Editor.h"
#include "objects/HostDialogs.h"
#include "objects/OutputEditorControl.h"
#include "shell/FileCommands.h"
#include "tools/ui/OutputEdit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace tovan {

namespace {

// An editor window's document, and its view when that is an output editor, as long as the window lasts.
class WindowHandle : public EditorHandle, protected OutputEditorControl
{
public:
    WindowHandle(EditorWindow *window, FileCommands &files) : m_window(window), m_files(files) {}
    CSourceDoc *document() const override { return m_window ? &m_window->document() : nullptr; }
    OutputEditorControl *outputEditor() override { return outputView() ? this : nullptr; }
    EditController *editController() override { return m_window ? &m_window->view().controller() : nullptr; }
    void save() override
    {
        if (m_window)
            m_files.save(*m_window);
    }
    EditTarget *editTarget() override { return m_window ? &m_window->view().controller() : nullptr; }
    DocumentFile *file() override { return m_window ? &m_window->file() : nullptr; }
    bool colourRuns(int lineIndex, std::vector<ColorRun> &runs) override
    {
        return m_window && m_window->view().colourRuns(lineIndex, runs);
    }
    void textChanged() override
    {
        if (m_window)
            m_window->view().documentChanged();
    }
    bool close(EditorCloseMode mode) override
    {
        if (!m_window)
            return false;
        EditorWindow &window = *m_window;
        switch (mode) {
        case EditorCloseMode::Discard:
            window.file().discardChanges();
            break;
        case EditorCloseMode::Save:
            // An untitled document has no file to save into without asking.
            if (window.file().needsClosingQuestion()
                && (window.document().path().isEmpty() || !m_files.save(window)))
                return false;
            break;
        case EditorCloseMode::Ask:
            if (!m_files.mayClose(window))
                return false;
            break;
        }
        window.closeAnswered();
        return true;
    }
    bool reload(bool force) override
    {
        if (!m_window || !QFileInfo::exists(m_window->document().path()))
            return false;
        PromptFileChangeChooser chooser(m_files.documents().setup().services.prompt);
        const bool reloaded = m_window->file().checkFile(force, chooser);
        m_window->view().documentChanged();
        return reloaded;
    }
    void processEvents() override
    {
        if (m_window)
            m_window->view().documentChanged();
        QCoreApplication::processEvents();
    }
    std::shared_ptr<EditorHandle> reopen(const QString &path, bool show) override;

protected:
    bool goToError(ErrorNavigator::Direction direction) override { return outputView()->goToError(direction); }
    void setClickHandler(std::shared_ptr<OutputClickHandler> handler) override
    {
        outputView()->setClickHandler(std::move(handler));
    }
    COutputEdit *outputView() const { return m_window ? m_window->outputView() : nullptr; }

    QPointer<EditorWindow> m_window;
    FileCommands &m_files;
};

// An editor window of the document area, followed until it closes.
class WindowEditor final : public WindowHandle
{
public:
    WindowEditor(EditorWindow *window, FileCommands &files) : WindowHandle(window, files), m_documents(files.documents())
    {
    }
    bool isVisible() const override { return m_window && m_window->isVisible(); }
    void scrollTo(int lineIndex) override
    {
        if (m_window)
            m_window->view().scrollToLine(lineIndex);
    }

private:
    void activate() override
    {
        if (!m_window)
            return;
        m_documents.activate(*m_window);
        m_window->view().setFocus();
    }

    DocumentManager &m_documents;
};

// A window-less editor that only scripts hold: it goes with its last holder.
class HiddenEditor final : public WindowHandle
{
public:
    using WindowHandle::WindowHandle;
    // The last holder may let go on a worker thread; the window is deleted on its own thread.
    ~HiddenEditor() override
    {
        if (m_window)
            m_window->deleteLater();
    }
    bool isVisible() const override { return false; }

private:
    // It has no place on the screen to come forward to.
    void activate() override {}
};

std::shared_ptr<EditorHandle> handleOf(EditorWindow *window, FileCommands &files)
{
    return window ? std::make_shared<WindowEditor>(window, files) : nullptr;
}

std::shared_ptr<EditorHandle> WindowHandle::reopen(const QString &path, bool show)
{
    return handleOf(m_files.documents().openDocument(path, show), m_files);
}

CEditorMultiDocTemplate *typeFor(DocumentTypeRegistry &types, const QString &extension)
{
    CEditorMultiDocTemplate *type = extension.isEmpty() ? nullptr : types.typeForExtension(extension);
    return type ? type : types.typeAt(0);
}

} // namespace

ShellHostServices::ShellHostServices(FileCommands &files, MapFileService &mapFiles, QString dataDirectory,
                                     HostDialogs &dialogs, std::function<void()> updatePreferences)
    : m_files(files),
      m_mapFiles(mapFiles),
      m_dataDirectory(std::move(dataDirectory)),
      m_dialogs(dialogs),
      m_updatePreferences(std::move(updatePreferences))
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] { m_quitting.store(true); });
}

std::shared_ptr<EditorHandle> ShellHostServices::activeEditor()
{
    return handleOf(m_files.activeEditor(), m_files);
}

QList<std::shared_ptr<EditorHandle>> ShellHostServices::visibleEditors()
{
    QList<std::shared_ptr<EditorHandle>> editors;
    for (EditorWindow *window : m_files.editorWindows())
        if (window->isVisible())
            editors << handleOf(window, m_files);
    return editors;
}

std::shared_ptr<EditorHandle> ShellHostServices::openEditor(const QString &path, bool show)
{
    return handleOf(m_files.documents().openDocument(path, show), m_files);
}

std::shared_ptr<EditorHandle> ShellHostServices::newEditor(const QString &extension, bool show)
{
    CEditorMultiDocTemplate *type = typeFor(m_files.documents().types(), extension);
    return type ? handleOf(m_files.documents().newDocument(*type, show), m_files) : nullptr;
}

std::shared_ptr<EditorHandle> ShellHostServices::hiddenEditor(const QString &extension, const QByteArray &text)
{
    DocumentManager &documents = m_files.documents();
    CEditorMultiDocTemplate *type = typeFor(documents.types(), extension);
    DocumentTypeNames names;
    if (type)
        names = {type->newFileName(), type->editorClass(), type->filterExtension()};
    auto *window = new EditorWindow(documents.setup(), QString(), names);
    window->document().lines().assign(text);
    window->document().setModified(false);
    return std::make_shared<HiddenEditor>(window, m_files);
}

std::shared_ptr<EditorHandle> ShellHostServices::editorFor(CSourceDoc &document)
{
    // Event scripts of a file being opened run before its window joins the document area.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *window = qobject_cast<EditorWindow *>(widget); window && &window->document() == &document)
            return handleOf(window, m_files);
    return nullptr;
}

QStringList ShellHostServices::openDocumentPaths() const
{
    QStringList paths;
    for (EditorWindow *window : m_files.editorWindows())
        if (!window->document().path().isEmpty())
            paths << window->document().path();
    return paths;
}

std::optional<bool> ShellHostServices::isDocumentModified(const QString &path) const
{
    EditorWindow *window = m_files.documents().findOpenDocument(path);
    return window ? std::optional(window->document().isModified()) : std::nullopt;
}

void ShellHostServices::setDocumentReadOnly(const QString &path, bool readOnly)
{
    if (EditorWindow *window = m_files.documents().findOpenDocument(path))
        window->document().setReadOnly(readOnly);
}

void ShellHostServices::saveAll(bool untitledFiles)
{
    for (EditorWindow *window : m_files.documents().documentWindows())
        if (window->document().needsSaving() && (untitledFiles || !window->document().path().isEmpty()))
            m_files.save(*window);
}

void ShellHostServices::showOpenDialog(const QString &initialDirectory)
{
    const ScriptFileRequest request{ScriptFileRequest::Mode::OpenMany, QObject::tr("Open"), {}, initialDirectory};
    if (const std::optional<QStringList> paths = m_dialogs.chooseFiles(request))
        for (const QString &path : *paths)
            m_files.openFile(path);
}

bool ShellHostServices::isKeyDown(Key key) const
{
    const Qt::KeyboardModifiers down = QGuiApplication::queryKeyboardModifiers();
    return down.testFlag(key == Key::Shift ? Qt::ShiftModifier : Qt::ControlModifier);
}

void ShellHostServices::setBusyCursor(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ShellHostServices::beep()
{
    QApplication::beep();
}

bool ShellHostServices::openWithDesktop(const QString &path)
{
    // A URL (a help page's file: URL with its #anchor) goes as it is; a path is a local file, # and all.
    const QUrl url(path, QUrl::StrictMode);
    const bool isUrl = url.isValid() && url.scheme().size() > 1 && !url.scheme().contains(u'/');
    return QDesktopServices::openUrl(isUrl ? url : QUrl::fromLocalFile(path));
}

void ShellHostServices::updatePreferences()
{
    if (m_updatePreferences)
        m_updatePreferences();
}

} // namespace tovan
