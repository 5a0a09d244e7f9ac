/*
 * Builds the Edit menu's actions and keeps their enabled state and labels in step with whichever
 * editor view the activeView callback returns at the moment. Each plain action calls a CSourceEdit
 * member on that view when triggered, then refreshes. The refresh runs when the menu opens and,
 * through watch, whenever the followed view's text or caret changes. Reformat and Refresh Code
 * Folding also go through the document type's scripts when fold scripts are set. addTo must run
 * before refresh does anything.
 */
#include "EditCommands.h"

#include "editor/EditHistory.h"
#include "editor/LineStore.h"
#include "editor/Reformat.h"
#include "editor/SmartTyping.h"
#include "editor/SourceDoc.h"
#include "scripting/FileEventScripts.h"
#include "editor/SourceDoc.h"
#include "editor/ui/SourceEdit.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>

#include <climits>

namespace tovan {

namespace {

// Plain labels used whenever the history offers no label of its own.
const QString undoText = QStringLiteral("&Undo");
const QString redoText = QStringLiteral("&Redo");
const QString repeatText = QStringLiteral("&Repeat");

std::optional<int> askWithDialog(QWidget *parent, int current, int)
{
    bool accepted = false;
    // Any number is taken: beyond the last line means the last line, below 1 the first.
    const int number = QInputDialog::getInt(parent, QStringLiteral("Go To Line"), QStringLiteral("Go to line number"),
                                            current, INT_MIN, INT_MAX, 1, &accepted);
    // A cancelled dialog gives no number, and goToLine then leaves the caret alone.
    return accepted ? std::optional<int>(number) : std::nullopt;
}

void apply(QAction *action, const CommandState &state, const QString &plainText)
{
    action->setEnabled(state.enabled);
    // The state's label wins; an empty one falls back to the plain text, passed with the action's
    // current text to menuItemText.
    action->setText(menuItemText(action->text(), state.label.isEmpty() ? plainText : state.label));
}

} // namespace

// The dialog is the default line question; setLineNumberQuestion replaces it.
EditCommands::EditCommands(std::function<CSourceEdit *()> activeView, QObject *parent)
    : QObject(parent), m_activeView(std::move(activeView)), m_askLineNumber(askWithDialog)
{
}

QAction *EditCommands::add(QMenu &menu, const QString &text, const QKeySequence &shortcut,
                           void (CSourceEdit::*command)())
{
    // The view is looked up at trigger time, so the action does nothing without one, but still
    // refreshes.
    QAction *action = menu.addAction(text, shortcut, this, [this, command] {
        if (CSourceEdit *view = m_activeView())
            (view->*command)();
        refresh();
    });
    // Every action made here needs a view; refresh disables them all when none is active.
    m_needView << action;
    return action;
}

void EditCommands::addTo(QMenu &menu)
{
    m_undo = add(menu, undoText, QKeySequence(Qt::CTRL | Qt::Key_Z), &CSourceEdit::undo);
    m_redo = add(menu, redoText, QKeySequence(Qt::CTRL | Qt::Key_Y), &CSourceEdit::redo);
    m_repeat = add(menu, repeatText, QKeySequence(Qt::CTRL | Qt::Key_R), &CSourceEdit::repeat);
    menu.addSeparator();
    // Cut, Copy and Delete also need a selection, whereas Paste and Select All need only a view.
    m_needSelection << add(menu, QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), &CSourceEdit::cut);
    m_needSelection << add(menu, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &CSourceEdit::copy);
    add(menu, QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), &CSourceEdit::paste);
    m_needSelection << add(menu, QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete), &CSourceEdit::deleteSelection);
    add(menu, QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A), &CSourceEdit::selectAll);
    menu.addSeparator();
    // Added directly because Go To is not a CSourceEdit member, yet it too needs a view.
    m_needView << menu.addAction(QStringLiteral("&Go To..."), QKeySequence(Qt::CTRL | Qt::Key_G), this,
                                 &EditCommands::goToLine);
    addFolding(menu);
    addIndentation(menu);
    // Refreshed each time the menu opens, and once now for the initial state.
    connect(&menu, &QMenu::aboutToShow, this, &EditCommands::refresh);
    refresh();
}

void EditCommands::addFolding(QMenu &menu)
{
    menu.addSeparator();
    add(menu, QStringLiteral("&Fold"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus), &CSourceEdit::foldAtCaret);
    add(menu, QStringLiteral("U&nfold"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal),
        &CSourceEdit::unfoldAtCaret);
    add(menu, QStringLiteral("Fold A&ll"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus), &CSourceEdit::foldAll);
    add(menu, QStringLiteral("Unfold Al&l"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Equal),
        &CSourceEdit::unfoldAll);
    // Not in the view list: refresh sets this item's state itself, also when no view is active.
    m_refreshFolding = menu.addAction(QStringLiteral("Refres&h Code Folding"), this, &EditCommands::refreshCodeFolding);
    m_removeFolding = add(menu, QStringLiteral("Remo&ve Code Folding"), {}, &CSourceEdit::removeCodeFolding);
}

void EditCommands::addIndentation(QMenu &menu)
{
    menu.addSeparator();
    m_reformat = menu.addAction(QStringLiteral("Refor&mat"), this, &EditCommands::reformat);
    // These two are enabled only while the view reports a delimiter under selection.
    m_needDelimiter << add(menu, QStringLiteral("G&o to Delimiter"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
                           &CSourceEdit::goToDelimiter);
    m_needDelimiter << add(menu, QStringLiteral("Se&lect to Delimiter"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight), &CSourceEdit::selectToDelimiter);
}

// The type's onReformat.script first; the editor's own reformat when it did not report success. Painting waits
// until the whole run is done.
void EditCommands::reformat()
{
    CSourceEdit *view = m_activeView();
    if (!view || !canReformat(*view))
        return;
    // Painting is switched off for the whole run and switched back on in reverse order, so the
    // user sees only the finished text.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    view->setUpdatesEnabled(false);
    CSourceDoc &document = view->document();
    // A true result from the script means it did the work, so the document is only marked
    // modified; otherwise the editor reformats itself.
    const bool scripted = m_foldScripts && m_foldScripts->runEditorEvent(document, QStringLiteral("onReformat.script"));
    if (scripted)
        document.setModified(true);
    else
        view->reformat();
    // The post-reformat script runs after either path.
    if (m_foldScripts)
        m_foldScripts->runEditorEvent(document, QStringLiteral("onPostReformat.script"));
    view->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // Run after painting is back on, so the changed text is shown.
    view->documentChanged();
    refresh();
}

// Never on a read-only document; else with a script, or an editor class that reformats by itself.
bool EditCommands::canReformat(CSourceEdit &view) const
{
    if (view.document().isReadOnly())
        return false;
    // A non-empty onReformat script path for the document's type is enough; without one, the
    // editor's indent language decides.
    if (m_foldScripts && !m_foldScripts->typeScriptPath(view.document(), QStringLiteral("onReformat.script")).isEmpty())
        return true;
    return reformatsItself(indentLanguageOf(view.controller()));
}

void EditCommands::refreshCodeFolding()
{
    CSourceEdit *view = m_activeView();
    // Needs fold scripts as well as a view; the menu item is disabled otherwise.
    if (!view || !m_foldScripts)
        return;
    m_foldScripts->runFoldScript(view->document(), true);
    view->documentChanged();
    refresh();
}

void EditCommands::watch(CSourceEdit *view)
{
    // Earlier connections are dropped first, so only one view at a time drives refresh.
    for (const QMetaObject::Connection &connection : std::as_const(m_watching))
        disconnect(connection);
    m_watching.clear();
    if (view) {
        m_watching << connect(view, &CSourceEdit::textEdited, this, &EditCommands::refresh)
                   << connect(view, &CSourceEdit::caretMoved, this, &EditCommands::refresh);
    }
    refresh();
}

void EditCommands::refresh()
{
    // Before addTo the actions do not exist, so calling refresh early is a no-op rather than a
    // null dereference.
    if (!m_undo)
        return;
    CSourceEdit *view = m_activeView();
    for (QAction *action : std::as_const(m_needView))
        action->setEnabled(view != nullptr);
    // Without a view, the history items get an empty state and their plain labels.
    if (!view) {
        m_refreshFolding->setEnabled(false);
        m_reformat->setEnabled(false);
        apply(m_undo, {}, undoText);
        apply(m_redo, {}, redoText);
        apply(m_repeat, {}, repeatText);
        return;
    }
    const UndoCommandStates states = view->controller().commandStates();
    apply(m_undo, states.undo, undoText);
    apply(m_redo, states.redo, redoText);
    apply(m_repeat, states.repeat, repeatText);
    const bool selection = view->controller().hasSelection();
    for (QAction *action : std::as_const(m_needSelection))
        action->setEnabled(selection);
    // Enabled only when the document's type has a fold script.
    m_refreshFolding->setEnabled(m_foldScripts && !m_foldScripts->foldScript(view->document()).isEmpty());
    // Remove Code Folding needs at least one fold, that is, a line with children in the line
    // store.
    m_removeFolding->setEnabled(view->document().lines().anyChildren());
    m_reformat->setEnabled(canReformat(*view));
    const bool delimiter = view->selectsDelimiter();
    for (QAction *action : std::as_const(m_needDelimiter))
        action->setEnabled(delimiter);
}

void EditCommands::goToLine()
{
    CSourceEdit *view = m_activeView();
    if (!view)
        return;
    const int lineCount = view->document().lines().lineCount();
    if (const std::optional<int> number = m_askLineNumber(view, view->controller().caret().line + 1, lineCount))
        view->goToLine(*number);
}

} // namespace tovan
