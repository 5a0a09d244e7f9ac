/*
 * Wires the Search menu's actions to find, replace and find-in-files work on whichever view the
 * activeView callback returns. addTo creates the actions, and refresh keeps their enabled states
 * in step with the active view, the stored find text and whether a find in files runs; watch
 * points refresh at a new view's caret and edit signals. Editor searches go through
 * onActiveEditor, which takes or creates one EditorFind per view and runs the command inside the
 * view's runJump. Find in files builds a job from the shared FindParameters and lists it for Stop;
 * its finish callback, run on the worker, posts a queued call so that findInFilesEnded destroys
 * the job on the UI thread.
 */
#include "shell/SearchCommands.h"

#include "editor/EditHistory.h"
#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "editor/ui/SourceEdit.h"
#include "scripting/RunningJobList.h"
#include "search/EditorFind.h"
#include "search/FindInFilesJob.h"
#include "search/FindParameters.h"
#include "search/ui/FindInFilesDialog.h"
#include "search/ui/FindReplaceDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QFileInfo>
#include <QTimer>

namespace tovan {

namespace {

// Lets the Stop command end a running find in files. Stop only tells the workers and leaves the list at once:
// waiting here would freeze the user interface behind a worker blocked in a read. The job's threads are joined
// when it reports its end.
class FindInFilesEntry final : public RunningJob
{
public:
    // A null job list means stop only signals the job and nothing is taken off any list.
    FindInFilesEntry(FindInFilesJob &job, RunningJobList *jobs) : m_job(job), m_jobs(jobs) {}

    // Signals the workers, then takes the entry off the Stop list without waiting for the threads
    // to end.
    void stop() override
    {
        m_job.stop();
        if (m_jobs)
            m_jobs->remove(*this);
    }

private:
    FindInFilesJob &m_job;
    RunningJobList *m_jobs;
};

} // namespace

// No menu actions exist until addTo, so refresh returns at once when called before it.
SearchCommands::SearchCommands(FindParameters &parameters, std::function<CSourceEdit *()> activeView,
                               OutputSink &output, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_parameters(parameters), m_activeView(std::move(activeView)), m_output(output),
      m_dialogParent(dialogParent)
{
}

SearchCommands::~SearchCommands()
{
    // The entry leaves the Stop list before the job is destroyed, so Stop cannot reach a job that
    // is being torn down.
    if (m_job) {
        if (m_runningJobs)
            m_runningJobs->remove(*m_jobEntry);
        m_job.reset(); // stops the worker and waits for it
    }
}

// Pointers are kept to every action except Find, which stays enabled. Connecting aboutToShow
// re-evaluates the states each time the menu opens, and the closing refresh sets them before the
// first opening.
void SearchCommands::addTo(QMenu &menu)
{
    menu.addAction(QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), this, &SearchCommands::find);
    m_replace = menu.addAction(QStringLiteral("R&eplace..."), QKeySequence(Qt::CTRL | Qt::Key_H), this,
                               &SearchCommands::replace);
    menu.addSeparator();
    m_findNext = menu.addAction(QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3), this,
                                &SearchCommands::findNext);
    m_findPrevious = menu.addAction(QStringLiteral("Find &Previous"), QKeySequence(Qt::SHIFT | Qt::Key_F3), this,
                                    &SearchCommands::findPrevious);
    m_replaceNext = menu.addAction(QStringLiteral("Replace Ne&xt"), QKeySequence(Qt::CTRL | Qt::Key_F3), this,
                                   &SearchCommands::replaceNext);
    m_replaceAll = menu.addAction(QStringLiteral("Replace &All"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H),
                                  this, &SearchCommands::replaceAll);
    menu.addSeparator();
    m_findInFiles = menu.addAction(QStringLiteral("Find &In Files..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                                   this, &SearchCommands::findInFiles);
    connect(&menu, &QMenu::aboutToShow, this, &SearchCommands::refresh);
    refresh();
}

// The previous view's connections are dropped first, so a view that is no longer active stops
// driving refresh; a null view only disconnects.
void SearchCommands::watch(CSourceEdit *view)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_watching))
        disconnect(connection);
    m_watching.clear();
    if (view) {
        m_watching << connect(view, &CSourceEdit::caretMoved, this, &SearchCommands::refresh)
                   << connect(view, &CSourceEdit::textEdited, this, &SearchCommands::refresh);
    }
    refresh();
}

// Example: a read-only view with find text "foo" leaves Replace, Replace Next and Replace All
// disabled and Find Next and Previous enabled. Find In Files stays disabled while a job exists.
void SearchCommands::refresh()
{
    if (!m_findNext)
        return;
    CSourceEdit *view = m_activeView();
    const bool writable = view && !view->document().isReadOnly();
    const bool hasFindText = !m_parameters.findWhat().isEmpty();
    m_replace->setEnabled(writable);
    m_findNext->setEnabled(view && (hasFindText || !oneLineSelection().isEmpty()));
    m_findPrevious->setEnabled(m_findNext->isEnabled());
    m_replaceNext->setEnabled(writable && hasFindText);
    m_replaceAll->setEnabled(writable && hasFindText);
    m_findInFiles->setEnabled(!m_job);
}

// Empty when there is no view, the selection spans lines or it is empty. The character positions
// are offsets into the line's UTF-8 bytes, which are sliced and then decoded.
QString SearchCommands::oneLineSelection() const
{
    CSourceEdit *view = m_activeView();
    if (!view)
        return {};
    const TextRange selection = view->controller().selection();
    if (selection.start.line != selection.end.line || selection.start.character == selection.end.character)
        return {};
    const QByteArrayView line = view->controller().lines().lineAt(selection.start.line)->text();
    return QString::fromUtf8(
        line.sliced(selection.start.character, selection.end.character - selection.start.character));
}

void SearchCommands::find()
{
    openDialog(int(FindReplaceDialog::Mode::Find));
}

void SearchCommands::replace()
{
    CSourceEdit *view = m_activeView();
    // A read-only view ignores Replace; with no view at all the dialog still opens.
    if (view && view->document().isReadOnly())
        return;
    openDialog(int(FindReplaceDialog::Mode::Replace));
}

void SearchCommands::openDialog(int modeValue)
{
    const auto mode = FindReplaceDialog::Mode(modeValue);
    // The same kind of dialog is only brought to the front; the other kind is closed and a new one
    // is created, seeded with the one-line selection.
    if (m_dialog && m_dialog->mode() == mode) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    if (m_dialog)
        m_dialog->close(); // one dialog at a time: the other kind goes first
    m_dialog = new FindReplaceDialog(mode, m_parameters, oneLineSelection(), m_dialogParent);
    connect(m_dialog, &FindReplaceDialog::findNextRequested, this, [this](bool backward) {
        backward ? findPrevious() : findNext();
    });
    connect(m_dialog, &FindReplaceDialog::replaceRequested, this, &SearchCommands::replaceNext);
    connect(m_dialog, &FindReplaceDialog::replaceAllRequested, this, &SearchCommands::replaceAll);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

EditorFind &SearchCommands::finderFor(CSourceEdit &view)
{
    // One EditorFind per view, created on first use. The destroyed handler captures the view's
    // address by value and erases its entry, so a later view at the same address gets a fresh
    // finder.
    std::unique_ptr<EditorFind> &finder = m_finders[&view];
    if (!finder) {
        finder = std::make_unique<EditorFind>(view.controller(), view.feedback());
        connect(&view, &QObject::destroyed, this, [this, key = &view] { m_finders.erase(key); });
    }
    return *finder;
}

void SearchCommands::onActiveEditor(const std::function<void(EditorFind &)> &command)
{
    // With no active view nothing runs and the states are not refreshed.
    CSourceEdit *view = m_activeView();
    if (!view)
        return;
    EditorFind &finder = finderFor(*view);
    view->runJump([&] { command(finder); });
    // A match inside folded code opened folds: the view takes the new number of rows.
    view->documentChanged();
    refresh();
}

void SearchCommands::findNext()
{
    search(&EditorFind::findNext);
}

void SearchCommands::findPrevious()
{
    search(&EditorFind::findPrevious);
}

void SearchCommands::search(bool (EditorFind::*direction)(const FindParameters &))
{
    // With no stored find text, the one-line selection becomes the find text, so Find Next on a
    // selected word searches for that word.
    if (m_parameters.findWhat().isEmpty())
        m_parameters.setFindWhat(oneLineSelection());
    // found starts true, so no blink happens when there is no active view and the command never
    // runs.
    bool found = true;
    onActiveEditor([&](EditorFind &finder) { found = (finder.*direction)(m_parameters); });
    if (!found && m_parameters.matcher().matcher)
        blinkSelection();
}

void SearchCommands::blinkSelection()
{
    // The selection collapses to the caret and is restored after kBlinkMilliseconds (150 ms). The
    // timer takes the view as its context, so it is dropped if the view is destroyed first.
    CSourceEdit *view = m_activeView();
    if (!view || !view->controller().hasSelection())
        return;
    const TextPosition anchor = view->controller().anchor();
    const TextPosition caret = view->controller().caret();
    view->runCommand([&] { view->controller().setCaret(caret); });
    // Put back only while nothing else has moved the caret in the meantime.
    QTimer::singleShot(kBlinkMilliseconds, view, [view, anchor, caret] {
        if (view->controller().anchor() == caret && view->controller().caret() == caret)
            view->runCommand([&] { view->controller().setSelection(anchor, caret); });
    });
}

void SearchCommands::replaceNext()
{
    onActiveEditor([this](EditorFind &finder) { finder.replaceNext(m_parameters); });
}

void SearchCommands::replaceAll()
{
    onActiveEditor([this](EditorFind &finder) { finder.replaceAll(m_parameters); });
}

void SearchCommands::findInFiles()
{
    // Ignored while a search runs; the dialog is modal, and the search starts only when it is
    // accepted.
    if (m_job)
        return;
    FindInFilesDialog dialog(m_parameters, m_dialogParent);
    // The active document's folder is where the user is working; without one, the folder used last stays.
    const CSourceEdit *view = m_activeView();
    if (const QString path = view ? view->document().path() : QString(); !path.isEmpty())
        dialog.folder().setEditText(QFileInfo(path).absolutePath());
    if (dialog.exec() == QDialog::Accepted)
        startFindInFiles();
}

// The request copies the parameters, so editing them later does not change a running search. The
// finished callback is set before start so that even a job that ends at once reports back.
bool SearchCommands::startFindInFiles()
{
    if (m_job)
        return false;
    if (m_clearOutput)
        m_clearOutput();
    FindInFilesRequest request{m_parameters.findWhat(), m_parameters.searchPath(), m_parameters.fileTypes(),
                               m_parameters.options(), m_parameters.searchSubFolders()};
    m_job = std::make_unique<FindInFilesJob>(std::move(request), m_output);
    m_jobEntry = std::make_shared<FindInFilesEntry>(*m_job, m_runningJobs);
    m_job->setFinishedCallback([this](const FindInFilesResult &) {
        // On the worker: leave the Stop list at once, then let the UI thread take the job down.
        if (m_runningJobs)
            m_runningJobs->remove(*m_jobEntry);
        QMetaObject::invokeMethod(this, &SearchCommands::findInFilesEnded, Qt::QueuedConnection);
    });
    // The entry is listed before the job starts, so Stop can reach it from its first moment.
    if (m_runningJobs)
        m_runningJobs->add(m_jobEntry);
    m_job->start();
    refresh();
    return true;
}

void SearchCommands::findInFilesEnded()
{
    // Runs on the UI thread through the queued call. Resetting the job joins its threads;
    // afterwards refresh enables Find In Files again.
    m_job.reset();
    m_jobEntry.reset();
    QApplication::beep();
    refresh();
    emit findInFilesFinished();
}

} // namespace tovan
