/*
 * Keeps the editor windows of one MDI area and makes them from document types. Opening a path
 * works in this order: the path is normalised, an already open window is looked up, the registry
 * picks a type, the foreign-file question and the pre-open event run, and then createDocument
 * builds, reads and adds the window. The settings setters store each value in the shared
 * EditorSetup, so later windows start with it, and push it into every open window. The maximised
 * or normal opening mode follows visible windows' state changes and is read from and written to
 * the profile.
 */
#include "DocumentManager.h"

#include "app/DocumentTypeRegistry.h"
#include "app/DocumentTypeScripts.h"
#include "app/Profile.h"
#include "editor/FileEventHandlers.h"
#include "editor/ui/SourceEdit.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

namespace tovan {

namespace {

const QString failedToCreate = QStringLiteral("Failed to create empty document.");
const QString failedToOpen = QStringLiteral("Failed to open document.");
const QString settingsSection = QStringLiteral("Settings");
// The profile value under the Settings section that holds how editor windows open.
const QString showStateKey = QStringLiteral("ShowCmd");

// Files of these kinds are text to the IDE whatever type takes them, so opening them never asks.
bool opensWithoutQuestion(const QString &path)
{
    static const QStringList textKinds{QStringLiteral(".pdoc"), QStringLiteral(".info"), QStringLiteral(".data"),
                                       QStringLiteral(".script")};
    const QString name = QFileInfo(path).fileName();
    // The extension runs from the last dot of the file name. "Report.SCRIPT" yields ".SCRIPT",
    // which matches regardless of case. A name with no dot never matches.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && textKinds.contains(name.mid(dot), Qt::CaseInsensitive);
}

// The file a request names, so that two names of one file never make two documents.
QString targetOf(const QString &request)
{
    // One spelling per file: "." and ".." steps go, and a symbolic link opens its target.
    const QString requested = QDir::cleanPath(DocumentFile::requestedPath(request));
    const QFileInfo info(requested);
    // A link whose target exists is replaced by the canonical target path. A broken link, or a
    // plain file, keeps the cleaned path.
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : requested;
}

// Names handed to each new EditorWindow, in the order new-file name, editor class, filter
// extension.
DocumentTypeNames namesOf(const CEditorMultiDocTemplate &type)
{
    return {type.newFileName(), type.editorClass(), type.filterExtension()};
}

} // namespace

// The remembered directory is held by reference, so the caller's string must outlive the manager;
// openDocument writes into it.
DocumentManager::DocumentManager(DocumentTypeRegistry &types, QMdiArea &area, EditorSetup setup,
                                 QString &rememberedDirectory, QObject *parent)
    : QObject(parent), m_types(types), m_area(area), m_setup(std::move(setup)), m_rememberedDirectory(rememberedDirectory)
{
}

// An exact string comparison that returns the first match, so callers pass the path through
// targetOf first, as openDocument does.
EditorWindow *DocumentManager::findOpenDocument(const QString &path) const
{
    for (EditorWindow *window : editorWindows())
        if (window->document().path() == path)
            return window;
    return nullptr;
}

void DocumentManager::setShowLineNumbers(bool show)
{
    // Stored in m_setup as well, because createDocument hands m_setup to every new window.
    m_setup.showLineNumbers = show;
    for (EditorWindow *window : editorWindows())
        window->view().setShowLineNumbers(show);
}

void DocumentManager::setCodeFolding(bool on)
{
    // Computed before the stored preference is overwritten: only a change from off to on runs
    // onFoldCode, and switching on when already on does not rerun it.
    const bool switchedOn = on && !m_setup.options.preferences.codeFolding;
    m_setup.options.preferences.codeFolding = on;
    for (EditorWindow *window : editorWindows()) {
        window->view().setCodeFolding(on);
        // Each file's options are copied, changed and set back, so per-file options stay in step
        // with the view.
        FileOptions options = window->file().options();
        options.preferences.codeFolding = on;
        window->file().setOptions(options);
        if (switchedOn && m_setup.services.events)
            m_setup.services.events->onFoldCode(window->document());
    }
}

void DocumentManager::setEditing(const EditSettings &editing)
{
    m_setup.editing = editing;
    m_setup.options.tabSize = editing.tabWidth;
    for (EditorWindow *window : editorWindows()) {
        EditSettings &settings = window->view().controller().settings();
        // The delimiters come from the window's document type, set in createDocument, so they are
        // saved and restored around the copy of the global settings.
        const QByteArray starts = settings.startDelimiters;
        const QByteArray ends = settings.endDelimiters;
        settings = editing;
        settings.startDelimiters = starts;
        settings.endDelimiters = ends;
        window->view().setTabWidth(editing.tabWidth);
        FileOptions options = window->file().options();
        options.tabSize = editing.tabWidth;
        window->file().setOptions(options);
    }
}

QList<EditorWindow *> DocumentManager::editorWindows() const
{
    QList<EditorWindow *> windows;
    // qobject_cast yields null for subwindows that are not editors, so other MDI children are
    // skipped.
    for (QMdiSubWindow *sub : m_area.subWindowList())
        if (auto *window = qobject_cast<EditorWindow *>(sub))
            windows << window;
    return windows;
}

QList<EditorWindow *> DocumentManager::documentWindows() const
{
    // Output windows are recognised by a document type name equal to the output type's new-file
    // name; with no output type, every editor window is kept.
    const CEditorMultiDocTemplate *output = m_types.outputType();
    QList<EditorWindow *> windows = editorWindows();
    if (output)
        windows.removeIf([output](EditorWindow *window) {
            return window->document().documentTypeName() == output->newFileName();
        });
    return windows;
}

EditorWindow *DocumentManager::activeEditor() const
{
    // Null when no subwindow is current or the current one is not an editor window.
    return qobject_cast<EditorWindow *>(m_area.currentSubWindow());
}

void DocumentManager::activate(EditorWindow &window)
{
    // A minimised window is restored, a hidden one is shown, and any other window is only made
    // active.
    if (window.isMinimized())
        window.showNormal();
    else if (window.isHidden())
        window.show();
    m_area.setActiveSubWindow(&window);
}

EditorWindow *DocumentManager::openDocument(const QString &path, bool visible)
{
    // The normalised target is used for the lookup, the type match, the read and the remembered
    // folder; the pre-open event below receives the path as given.
    const QString target = targetOf(path);
    if (EditorWindow *open = findOpenDocument(target)) {
        // An existing window is returned even when not visible; it only comes forward when visible
        // is asked for.
        if (visible)
            activate(*open);
        return open;
    }
    const DocumentTypeRegistry::Match match = m_types.bestMatch(target);
    if (!match.type) {
        m_setup.services.prompt.tell(failedToOpen);
        return nullptr;
    }
    // Only a Foreign-level match can prompt; Native matches open directly.
    if (match.level == MatchLevel::Foreign && !mayOpenAsForeign(target))
        return nullptr;
    // A true result from the pre-open event means the open is cancelled.
    if (m_setup.services.events && m_setup.services.events->onPreOpenFile(path))
        return nullptr;
    EditorWindow *window = createDocument(*match.type, target, visible);
    // Null when the file could not be read; createDocument has already discarded the window.
    if (!window)
        return nullptr;
    // Project files are opened by the workspace, not chosen by the user: they do not move the remembered folder.
    if (!target.endsWith(QLatin1String(".pxv")))
        m_rememberedDirectory = QFileInfo(target).absolutePath();
    if (m_scripts)
        m_scripts->directoryUsed(target);
    return window;
}

bool DocumentManager::mayOpenAsForeign(const QString &path)
{
    // No prompt when the preference is off or the file is one of the text kinds; otherwise only a
    // Yes answer opens it.
    if (!m_setup.options.preferences.askBeforeOpeningForeignTypes || opensWithoutQuestion(path))
        return true;
    return m_setup.services.prompt.ask(QStringLiteral("Open file \"%1\" as a text file").arg(path),
                                       PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

EditorWindow *DocumentManager::openWithNativeType(const QString &path, bool visible)
{
    const QString target = targetOf(path);
    // Unlike openDocument, this path never activates a window, asks a question, runs the pre-open
    // event or moves the remembered folder.
    if (EditorWindow *open = findOpenDocument(target))
        return open;
    const DocumentTypeRegistry::Match match = m_types.bestMatch(target);
    if (!match.type || match.level != MatchLevel::Native)
        return nullptr;
    return createDocument(*match.type, target, visible);
}

EditorWindow *DocumentManager::newDocument(CEditorMultiDocTemplate &type, bool visible)
{
    return createDocument(type, QString(), visible);
}

EditorWindow *DocumentManager::createDocument(CEditorMultiDocTemplate &type, const QString &path, bool visible)
{
    // A bare extension such as ".txt" also counts as untitled and takes the type's next untitled
    // title; "notes.txt" is read from the file and titled "notes.txt".
    const bool untitled = path.isEmpty() || path.startsWith(QLatin1Char('.'));
    // Held in a unique_ptr so a failed read deletes the window; ownership passes to the area only
    // after success.
    auto window = std::make_unique<EditorWindow>(m_setup, untitled ? type.takeUntitledTitle() : QFileInfo(path).fileName(),
                                                 namesOf(type));
    // The smart-keys callback captures the type by reference, so the type must outlive the window.
    window->view().typing().setSmartKeys([&type] { return &type.smartKeys(); }, m_setup.smartKeys);
    window->view().controller().settings().startDelimiters = type.delimiters().start.toUtf8();
    window->view().controller().settings().endDelimiters = type.delimiters().end.toUtf8();
    // A window that will be shown counts as a visible editor while its file is read, so the open event runs.
    window->file().setEditorVisible(visible);
    // Untitled documents skip reading entirely.
    if (!untitled && !window->open(path))
        return nullptr;
    // addSubWindow reparents the window to the area, which then owns it.
    EditorWindow *added = window.release();
    m_area.addSubWindow(added);
    // Emitted for hidden windows too, before any showing, so their commands are connected either
    // way.
    emit windowAdded(added);
    if (visible) {
        if (opensMaximised())
            added->showMaximized();
        else
            added->show();
        // Only visible windows report state changes, so hidden windows never alter how the next
        // window opens.
        connect(added, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates, Qt::WindowStates state) { followShowState(state); });
        m_area.setActiveSubWindow(added);
        added->view().setFocus();
    }
    emit documentCreated(added);
    return added;
}

EditorWindow *DocumentManager::fileNew(const NewFileQuestion &ask)
{
    CEditorMultiDocTemplate *chosen = nullptr;
    // No registered types is reported as a failure; the cases below only cancel silently.
    if (m_types.types().empty()) {
        m_setup.services.prompt.tell(failedToCreate);
        return nullptr;
    }
    // With exactly one type it is taken directly, without the newFileChoices filter or the
    // chooser.
    if (m_types.types().size() == 1) {
        chosen = m_types.typeAt(0);
    } else {
        const QList<CEditorMultiDocTemplate *> choices = m_types.newFileChoices();
        if (choices.isEmpty())
            return nullptr;
        if (choices.size() == 1) {
            chosen = choices.first();
        } else {
            QStringList names;
            for (const CEditorMultiDocTemplate *choice : choices)
                names << choice->newFileName();
            // Preselects the last chosen entry, or the first if the list has shrunk: a remembered
            // 4 with three names gives 0.
            const int preselected = m_chooserPosition < names.size() ? m_chooserPosition : 0;
            const std::optional<int> answer = ask(names, preselected);
            // An out-of-range answer is treated as a cancel and leaves the remembered position
            // unchanged.
            if (!answer || *answer < 0 || *answer >= names.size())
                return nullptr;
            m_chooserPosition = *answer;
            chosen = choices[*answer];
        }
    }
    // A creation script reporting Handled made the document itself; any other outcome continues to
    // the normal path.
    if (m_scripts && !chosen->creationScriptPath().isEmpty()
        && m_scripts->runCreationScript(chosen->creationScriptPath()) == DocumentTypeScripts::CreationOutcome::Handled)
        return nullptr;
    // Chooser items end here after their script, without making a document.
    if (chosen->isChooserItem())
        return nullptr;
    return newDocument(*chosen);
}

void DocumentManager::followShowState(Qt::WindowStates state)
{
    // Minimising says nothing about how the next window should open.
    if (state & Qt::WindowMinimized)
        return;
    // Any non-minimised state counts: maximised gives 3, and restored or other states give 1.
    m_showState = state & Qt::WindowMaximized ? showMaximised : showNormal;
}

void DocumentManager::readEditorShowState(const Profile &profile)
{
    // Any stored value other than 1 means maximised. The raw value is kept, so a stored 7 becomes
    // 3 and differs from 7, and the 3 is written back.
    m_readShowState = profile.readInt(settingsSection, showStateKey, showMaximised);
    m_showState = m_readShowState == showNormal ? showNormal : showMaximised;
}

void DocumentManager::writeEditorShowState(Profile &profile) const
{
    // Nothing is written when the state still equals the value read, including the default 3 when
    // the key was absent.
    if (m_showState != m_readShowState)
        profile.writeInt(settingsSection, showStateKey, m_showState);
}

DefaultDirectory DocumentManager::defaultDirectory() const
{
    EditorWindow *active = activeEditor();
    // The active editor's document path is empty when no editor is active.
    return DefaultDirectory({m_scripts, m_rememberedDirectory, m_setup.options.preferences.activeEditorDirectoryAsDefault,
                             active ? active->document().path() : QString()});
}

} // namespace tovan
