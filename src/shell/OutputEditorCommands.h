#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace tovan {

class CSourceDoc;
class EditorWindow;
class FileCommands;
class OutputPanelSink;

// The Output menu's commands for output documents: Copy shows the active output document's selection, or its caret
// line when nothing is selected, in the output panel in place of what the panel showed; Default (checked while the
// document takes untargeted output) and Mirror (checked while what is written to the document is repeated in the
// panel) switch those on and off. They do nothing, and are disabled, while the active window is not an output
// document (the panel itself never is one). Every output document's window puts it in the default outputs on
// opening and takes it out on closing.
class OutputEditorCommands final : public QObject
{
    Q_OBJECT

public:
    OutputEditorCommands(FileCommands &files, OutputPanelSink &panel, QObject *parent = nullptr);

    QAction &copyAction() const { return *m_copy; }
    QAction &defaultAction() const { return *m_default; }
    QAction &mirrorAction() const { return *m_mirror; }
    // Adds the commands to the menu, which enables and checks them each time it opens.
    void addTo(QMenu &menu);

private:
    CSourceDoc *activeOutputDocument() const;
    void copyToPanel();
    void joinDefaults(EditorWindow *window);
    void updateActions();

    FileCommands &m_files;
    OutputPanelSink &m_panel;
    QAction *m_copy;
    QAction *m_default;
    QAction *m_mirror;
};

} // namespace tovan
