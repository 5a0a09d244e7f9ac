/*
 * Carries out the host's requests over the editor windows that FileCommands and its
 * DocumentManager keep. Scripts get each editor as a shared EditorHandle: a WindowEditor for a
 * window of the document area, or a HiddenEditor for a window made only for a script. Both hold
 * the window through a QPointer, so a handle outliving its window reports no document and no
 * visibility. Saving goes back through FileCommands, file choice through the HostDialogs given,
 * and an atomic flag set when the application starts quitting backs isQuitting().
 */
#include "ShellHostServices.h"

#include "app/DocumentTypeRegistry.h"
#include "objects/Editor.h"
#include "objects/HostDialogs.h"
#include "objects/OutputEditorControl.h"
#include "shell/FileCommands.h"
#include "tools/ui/OutputEdit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace tovan {

namespace {

// An editor window's document, and its view when that is an output editor, as long as the window lasts.
class WindowHandle : public EditorHandle, protected OutputEditorControl
{
public:
    WindowHandle(EditorWindow *window, FileCommands &files) : m_window(window), m_files(files) {}
    // Null once the window has been destroyed, although the handle itself lives on.
    CSourceDoc *document() const override { return m_window ? &m_window->document() : nullptr; }
    // The control is handed out only while the window has an output view; goToError and
    // setClickHandler below then reach that view directly.
    OutputEditorControl *outputEditor() override { return outputView() ? this : nullptr; }
    void save() override
    {
        // A handle whose window has closed saves nothing.
        if (m_window)
            m_files.save(*m_window);
    }

protected:
    bool goToError(ErrorNavigator::Direction direction) override { return outputView()->goToError(direction); }
    void setClickHandler(std::shared_ptr<OutputClickHandler> handler) override
    {
        outputView()->setClickHandler(std::move(handler));
    }
    COutputEdit *outputView() const { return m_window ? m_window->outputView() : nullptr; }

    // Becomes null when the window is destroyed, which is what every check on it here relies on.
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

private:
    void activate() override
    {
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

// A null window gives a null handle, so a failed open or an absent active editor reaches the
// script as no editor; every handle made here is a WindowEditor.
std::shared_ptr<EditorHandle> handleOf(EditorWindow *window, FileCommands &files)
{
    return window ? std::make_shared<WindowEditor>(window, files) : nullptr;
}

CEditorMultiDocTemplate *typeFor(DocumentTypeRegistry &types, const QString &extension)
{
    // An empty or unregistered extension falls back to the first registered type; for example ""
    // or an unknown "xyz" both give typeAt(0).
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
    // Set on the main thread when quitting begins; atomic so threads running scripts can read it
    // through isQuitting().
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] { m_quitting.store(true); });
}

std::shared_ptr<EditorHandle> ShellHostServices::activeEditor()
{
    // A new handle on each call, never one kept from before.
    return handleOf(m_files.activeEditor(), m_files);
}

QList<std::shared_ptr<EditorHandle>> ShellHostServices::visibleEditors()
{
    QList<std::shared_ptr<EditorHandle>> editors;
    // Windows that exist but are hidden are left out of the list.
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
    // No type means no document and a null handle.
    return type ? handleOf(m_files.documents().newDocument(*type, show), m_files) : nullptr;
}

std::shared_ptr<EditorHandle> ShellHostServices::hiddenEditor(const QString &extension, const QByteArray &text)
{
    DocumentManager &documents = m_files.documents();
    CEditorMultiDocTemplate *type = typeFor(documents.types(), extension);
    DocumentTypeNames names;
    // Without a type the window gets default-constructed names.
    if (type)
        names = {type->newFileName(), type->editorClass(), type->filterExtension()};
    // The window has no parent and an empty path and never joins the document area; the
    // HiddenEditor made below deletes it when the last holder lets go.
    auto *window = new EditorWindow(documents.setup(), QString(), names);
    window->document().lines().assign(text);
    // The text put in is not counted as a change, so the editor starts unmodified.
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

void ShellHostServices::saveAll(bool untitledFiles)
{
    // Only documents needing a save; untitled ones, those with an empty path, only when
    // untitledFiles is set.
    for (EditorWindow *window : m_files.documents().documentWindows())
        if (window->document().needsSaving() && (untitledFiles || !window->document().path().isEmpty()))
            m_files.save(*window);
}

void ShellHostServices::showOpenDialog(const QString &initialDirectory)
{
    const ScriptFileRequest request{ScriptFileRequest::Mode::OpenMany, QObject::tr("Open"), {}, initialDirectory};
    // A cancelled dialog gives no value and nothing is opened.
    if (const std::optional<QStringList> paths = m_dialogs.chooseFiles(request))
        for (const QString &path : *paths)
            m_files.openFile(path);
}

bool ShellHostServices::isKeyDown(Key key) const
{
    const Qt::KeyboardModifiers down = QGuiApplication::queryKeyboardModifiers();
    // Any key other than Shift is tested as Control.
    return down.testFlag(key == Key::Shift ? Qt::ShiftModifier : Qt::ControlModifier);
}

void ShellHostServices::setBusyCursor(bool busy)
{
    // Keeps QApplication's override-cursor stack balanced: repeated setBusyCursor(true) pushes the
    // wait cursor once, and one false pops it once.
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
    // With no callback given this does nothing.
    if (m_updatePreferences)
        m_updatePreferences();
}

} // namespace tovan
