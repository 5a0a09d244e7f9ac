#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace tovan {

class CSourceDoc;
class FileCommands;
class OutputPanelSink;

// The Output menu's command for output documents: Copy shows the active output document's selection, or its caret
// line when nothing is selected, in the output panel in place of what the panel showed. It does nothing, and is
// disabled, while the active window is not an output document (the panel itself never is one).
class OutputEditorCommands final : public QObject
{
    Q_OBJECT

public:
    OutputEditorCommands(FileCommands &files, OutputPanelSink &panel, QObject *parent = nullptr);

    QAction &copyAction() const { return *m_copy; }
    // Adds the command to the menu, which enables it each time it opens.
    void addTo(QMenu &menu);

private:
    CSourceDoc *activeOutputDocument() const;
    void copyToPanel();

    FileCommands &m_files;
    OutputPanelSink &m_panel;
    QAction *m_copy;
};

} // namespace tovan
