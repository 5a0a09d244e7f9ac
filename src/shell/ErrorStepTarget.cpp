/*
 * Chooses the output editor that error stepping works in, and records which output editor last led
 * to a place. The constructor follows the panel's view, every existing output window and each
 * window added later. It then hands the panel a callback that asks current on every step.
 */
#include "ErrorStepTarget.h"

#include "shell/DocumentManager.h"
#include "tools/ui/OutputEditPanel.h"
#include "tools/ui/OutputPanel.h"

#include <QApplication>

namespace tovan {

ErrorStepTarget::ErrorStepTarget(DocumentManager &documents, OutputPanel &panel)
    : QObject(&panel)
    , m_documents(documents)
    , m_panel(panel)
{
    follow(panel.view());
    for (EditorWindow *window : documents.editorWindows())
        followWindow(window);
    connect(&documents, &DocumentManager::windowAdded, this, &ErrorStepTarget::followWindow);
    panel.setErrorStepTarget([this]() -> COutputEdit & { return current(); });
}

COutputEdit &ErrorStepTarget::current() const
{
    // The focus in the panel means the panel, whatever window is active in the document area.
    if (m_panel.isAncestorOf(QApplication::focusWidget()))
        return m_panel.view();
    if (EditorWindow *active = m_documents.activeEditor())
        if (COutputEdit *view = active->outputView())
            return *view;
    // m_lastLead is a QPointer, so a recorded view that has since been destroyed reads as null and
    // the panel is used.
    return m_lastLead ? *m_lastLead : m_panel.view();
}

void ErrorStepTarget::follow(COutputEdit &view)
{
    connect(&view, &COutputEdit::ledToPlace, this, [this, &view] { m_lastLead = &view; });
}

void ErrorStepTarget::followWindow(EditorWindow *window)
{
    if (COutputEdit *view = window->outputView())
        follow(*view);
}

} // namespace tovan
