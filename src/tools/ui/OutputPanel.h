#pragma once

#include "tools/ErrorNavigator.h"

#include <QDockWidget>
#include <functional>
#include <memory>

class QMenu;

namespace tovan {

class COutputEdit;
class COutputEditPanel;
class OutputPanelSink;
class SourceLocationOpener;

// The output panel: a dock at the bottom of the main window showing the program's output, with the commands Next
// Error (F4), Previous Error (Shift+F4) and Clear Output, which its context menu also offers beside Copy, Select All
// and Context Help (F1 while the panel has the focus). Error stepping may be led to another output editor. While the
// panel is hidden, new output is also shown as a status text.
class OutputPanel : public QDockWidget
{
    Q_OBJECT

public:
    OutputPanel(OutputPanelSink &sink, std::unique_ptr<SourceLocationOpener> opener, QWidget *parent = nullptr);
    ~OutputPanel() override;

    COutputEditPanel &view() const { return *m_view; }
    QAction &nextErrorAction() const { return *m_nextError; }
    QAction &previousErrorAction() const { return *m_previousError; }
    QAction &clearAction() const { return *m_clear; }
    QAction &contextHelpAction() const { return *m_contextHelp; }

    // Adds the panel's commands to a menu of the main window, where their keys work in the whole window.
    void addTo(QMenu &menu);

    void clearOutput();

    // Chooses the output editor Next Error and Previous Error step in; without a chooser they step in the panel.
    void setErrorStepTarget(std::function<COutputEdit &()> target) { m_errorStepTarget = std::move(target); }

signals:
    void statusText(const QString &text);
    // The user asked for help on the output; whoever knows the help scripts answers.
    void contextHelpRequested();

private:
    void echoWhileHidden();
    void stepToError(ErrorNavigator::Direction direction);

    OutputPanelSink &m_sink;
    COutputEditPanel *m_view;
    std::function<COutputEdit &()> m_errorStepTarget;
    QAction *m_nextError;
    QAction *m_previousError;
    QAction *m_clear;
    QAction *m_contextHelp;
};

} // namespace tovan
