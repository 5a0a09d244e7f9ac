/*
 * Builds an editor window around a document it owns, the file object that reads and saves that
 * document, and a view made for the document's editor class. The constructor sets up the document
 * first so the view is created knowing its type. It then copies the setup's display and editing
 * settings into the view and ties the window title to the document's caption. Closing asks a guard
 * unless closeAnswered has set the answered flag first. captureState and applyState convert
 * between the widget's geometry and selection and the stored record.
 */
#include "EditorWindow.h"

#include "editor/ui/SourceEdit.h"
#include "tools/ui/OutputEdit.h"

#include <QCloseEvent>
#include <QScrollBar>

#include <algorithm>

namespace tovan {

namespace {

// The type is known before the view exists, so the view can pick its colouring when it is made.
std::unique_ptr<CSourceDoc> makeDocument(int maxCaptionLength, const DocumentTypeNames &type)
{
    auto document = std::make_unique<CSourceDoc>(maxCaptionLength);
    document->setDocumentType(type);
    return document;
}

CSourceEdit *makeView(const EditorSetup &setup, CSourceDoc &document, QWidget *parent)
{
    // Only a document whose type names "COutputEdit" as its editor class gets the output view, and
    // only when the setup supplies a maker. Otherwise a plain source view is made, even for that
    // class.
    if (setup.outputView && document.editorClass() == QLatin1StringView("COutputEdit"))
        return setup.outputView(document, parent);
    return new CSourceEdit(document, parent);
}

// What a minimised window shows: the file name of the caption without its extension, still marked when modified.
QString minimisedCaption(const QString &caption, bool modified)
{
    // The mark is kept only when the document is modified and the caption really ends in "*". Its
    // length is then cut from the caption before the file name is taken.
    const QString mark = modified && caption.endsWith(u'*') ? QStringLiteral("*") : QString();
    // Example: the modified caption "src/main.cpp*" leaves "main.cpp" after the last slash. A
    // caption without a slash is kept whole.
    const QString name = caption.sliced(0, caption.size() - mark.size()).section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 keeps a name that starts with its only dot, such as ".profile", whole. "main.cpp"
    // gives "main", and with the mark "main*". "archive.tar.gz" loses only the last extension and
    // gives "archive.tar".
    return (dot > 0 ? name.left(dot) : name) + mark;
}

} // namespace

// The header declares m_document before m_file and m_view, so the document already exists when the
// file and the view are built on it.
EditorWindow::EditorWindow(const EditorSetup &setup, const QString &title, const DocumentTypeNames &type,
                           QWidget *parent)
    : QMdiSubWindow(parent)
    , m_document(makeDocument(setup.maxCaptionLength, type))
    , m_file(*m_document, setup.services, setup.options)
    , m_view(makeView(setup, *m_document, this))
{
    // Qt deletes the window once a close is accepted, and the owned document and file go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_document->setTitle(title);
    m_view->setShowLineNumbers(setup.showLineNumbers);
    m_view->setCodeFolding(setup.options.preferences.codeFolding);
    m_view->controller().settings() = setup.editing;
    m_view->setAutoScrollSpeed(setup.autoScrollSpeed);
    m_view->setTabWidth(setup.options.tabSize);
    // Completion looks words up through this window's own search object, which lives exactly as
    // long as the window.
    m_view->controller().setCompletionSearch(&m_completionSearch);
    setWidget(m_view);
    setFocusProxy(m_view);
    // Sets the title once now; the connection below redoes it whenever the caption changes.
    showCaption();
    connect(m_document.get(), &CEditorsDoc::captionChanged, this, &EditorWindow::showCaption);
    // A refused edit of a read-only document is the read-only event's to answer.
    connect(m_view, &CSourceEdit::readOnlyEditAttempted, this, [this] { m_file.mayEdit(); });
}

EditorWindow::~EditorWindow() = default;

COutputEdit *EditorWindow::outputView() const
{
    return qobject_cast<COutputEdit *>(m_view);
}

bool EditorWindow::open(const QString &path)
{
    // On a failed read the caret and view are left untouched.
    if (!m_file.read(path))
        return false;
    // A type script asked for its files to be reformatted as they are read.
    if (m_document->reformatOnLoad()) {
        // Reformatting edits the text and so marks the document modified. Clearing the mark keeps
        // a freshly opened file from counting as changed.
        m_view->reformat();
        m_document->setModified(false);
    }
    // The caret goes to the first line, first character, and the view is then told the whole
    // document changed.
    m_view->controller().setCaret({0, 0});
    m_view->documentChanged();
    return true;
}

void EditorWindow::showEvent(QShowEvent *event)
{
    QMdiSubWindow::showEvent(event);
    // m_shown is never reset, so wasShown stays true after a later hide.
    m_shown = true;
    m_file.setEditorVisible(true);
}

void EditorWindow::changeEvent(QEvent *event)
{
    QMdiSubWindow::changeEvent(event);
    // Minimising or restoring switches between the full caption and the short one, so the title is
    // redone on each window-state change.
    if (event->type() == QEvent::WindowStateChange)
        showCaption();
}

void EditorWindow::showCaption()
{
    const QString &caption = m_document->caption();
    setWindowTitle(isMinimized() ? minimisedCaption(caption, m_document->isModified()) : caption);
}

void EditorWindow::closeAnswered()
{
    // The flag makes closeEvent skip the guard. It is never cleared, so any later close attempt
    // skips the guard too.
    m_answered = true;
    close();
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // When the guard refuses, the event is ignored and the window, its file and its document stay
    // as they were.
    if (!m_answered && m_closeGuard && !m_closeGuard(*this)) {
        event->ignore();
        return;
    }
    m_file.close();
    QMdiSubWindow::closeEvent(event);
}

EditorStateRecord EditorWindow::captureState() const
{
    EditorStateRecord state;
    // While maximised, geometry() is the maximised rectangle, so the restorable rectangle comes
    // from normalGeometry.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    state.normalLeft = normal.left();
    state.normalTop = normal.top();
    // QRect::right() is left + width - 1, so adding 1 stores an exclusive edge. A 100-pixel-wide
    // window at x 10 stores left 10 and right 110; applyState subtracts the 1 again.
    state.normalRight = normal.right() + 1;
    state.normalBottom = normal.bottom() + 1;
    if (isMaximized()) {
        state.placementFlags = EditorStateRecord::MaximizedFlags;
        state.showState = EditorStateRecord::MaximizedShowState;
    } else {
        // 2 for minimised, 1 otherwise. A maximised window uses the record's maximised constants
        // instead.
        state.showState = isMinimized() ? 2 : 1;
    }
    const CSourceEdit &view = *m_view;
    state.firstRow = view.firstVisibleRow();
    const TextPosition anchor = view.controller().anchor();
    const TextPosition caret = view.controller().caret();
    // The anchor is the fixed end of the selection and the caret the moving end. A selection made
    // backwards therefore stores a start after its end.
    state.selectionStartRow = anchor.line;
    state.selectionStartColumn = anchor.character;
    state.selectionEndRow = caret.line;
    state.selectionEndColumn = caret.character;
    return state;
}

void EditorWindow::applyState(const EditorStateRecord &state, bool maximized)
{
    // Either the caller or the record can ask for maximised; in that case the stored rectangle is
    // not applied.
    if (maximized || state.isMaximized()) {
        showMaximized();
    } else if (state.normalRight > state.normalLeft && state.normalBottom > state.normalTop) {
        setGeometry(QRect(QPoint(state.normalLeft, state.normalTop), QPoint(state.normalRight - 1, state.normalBottom - 1)));
    }
    const LineStore &store = m_document->lines();
    const int lines = store.lineCount();
    const auto clamp = [&](int line, int character) {
        const int row = std::clamp(line, 0, std::max(lines - 1, 0));
        const LineRecord *record = store.lineAt(row);
        const int length = record ? record->length() : 0;
        return TextPosition{row, std::clamp(character, 0, length)};
    };
    m_view->controller().setSelection(clamp(state.selectionStartRow, state.selectionStartColumn),
                                      clamp(state.selectionEndRow, state.selectionEndColumn));
    // A first row at or past the line count scrolls to the top instead.
    m_view->verticalScrollBar()->setValue(state.firstRow < lines ? state.firstRow : 0);
    m_view->viewport()->update();
}

} // namespace tovan
