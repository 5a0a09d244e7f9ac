#pragma once

#include "search/ui/FindReplaceDialog.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <unordered_map>

class QAction;
class QMenu;
class QWidget;

namespace tovan {

class CSourceEdit;
class EditorFind;
class FindInFilesDialog;
class FindInFilesJob;
class FindParameters;
class OutputSink;
class RunningJob;
class RunningJobList;

// The Search menu: the modeless Find and Replace dialogs, Find next and previous, Replace next and all on the
// active editor, and Find in files as a stoppable job on a worker thread writing to the output.
class SearchCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBlinkMilliseconds = 150;

    SearchCommands(FindParameters &parameters, std::function<CSourceEdit *()> activeView, OutputSink &output,
                   QWidget *dialogParent, QObject *parent = nullptr);
    ~SearchCommands() override;

    void addTo(QMenu &menu);
    // Where a running find in files is listed for the Stop command; none keeps it off any list.
    void setRunningJobs(RunningJobList *jobs) { m_runningJobs = jobs; }
    // Empties the output before a find in files writes to it.
    void setClearOutput(std::function<void()> clear) { m_clearOutput = std::move(clear); }

    // Follows another active view (or none), keeping the items' states up to date with it.
    void watch(CSourceEdit *view);
    void refresh();

    FindReplaceDialog *dialog() const { return m_dialog; }
    bool isFindInFilesRunning() const { return bool(m_job); }

public slots:
    void find();
    void replace();
    void findNext();
    void findPrevious();
    void replaceNext();
    void replaceAll();
    // Asks for the search in the Find In Files dialog, then starts it.
    void findInFiles();
    // Starts a search with the stored parameters; false while another one runs.
    bool startFindInFiles();

signals:
    // A find in files ended, after its last output line.
    void findInFilesFinished();

private:
    void openDialog(int mode);
    void search(bool (EditorFind::*direction)(const FindParameters &));
    // After "No match found" the selection disappears for a moment and comes back, so that it blinks once.
    void blinkSelection();
    // Runs a command of the active editor's find with the view's feedback, then shows the result.
    void onActiveEditor(const std::function<void(EditorFind &)> &command);
    EditorFind &finderFor(CSourceEdit &view);
    // The active view's selection when it is not empty and lies on one line.
    QString oneLineSelection() const;
    void findInFilesEnded();

    FindParameters &m_parameters;
    std::function<CSourceEdit *()> m_activeView;
    OutputSink &m_output;
    QWidget *m_dialogParent;
    RunningJobList *m_runningJobs = nullptr;
    std::function<void()> m_clearOutput;
    QPointer<FindReplaceDialog> m_dialog;
    std::unordered_map<CSourceEdit *, std::unique_ptr<EditorFind>> m_finders;
    std::unique_ptr<FindInFilesJob> m_job;
    std::shared_ptr<RunningJob> m_jobEntry;
    QList<QMetaObject::Connection> m_watching;

    QAction *m_replace = nullptr;
    QAction *m_findNext = nullptr;
    QAction *m_findPrevious = nullptr;
    QAction *m_replaceNext = nullptr;
    QAction *m_replaceAll = nullptr;
    QAction *m_findInFiles = nullptr;
};

} // namespace tovan
