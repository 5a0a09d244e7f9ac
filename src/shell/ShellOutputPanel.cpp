/*
 * Serves scripts' requests on the main window's output panel, over the OutputPanel widget and the
 * OutputPanelSink that holds its text. Calls that read the panel's text flush the sink first so
 * that all earlier writes count, and calls that touch the widget go through a QPointer and do
 * nothing once the panel is gone.
 */
#include "ShellOutputPanel.h"

#include "objects/Editor.h"
#include "shell/DocumentManager.h"
#include "tools/OutputPanelSink.h"
#include "tools/ui/OutputEditPanel.h"
#include "tools/ui/OutputPanel.h"

namespace tovan {

namespace {

// The panel's text, as long as the panel exists.
class PanelEditor final : public EditorHandle
{
public:
    PanelEditor(OutputPanel *panel, COutputDoc &document) : m_panel(panel), m_document(document) {}
    // The document reference stays valid as written, but is withheld once the panel widget is
    // gone.
    CSourceDoc *document() const override { return m_panel ? &m_document : nullptr; }
    bool isVisible() const override { return m_panel && m_panel->isVisible(); }

private:
    QPointer<OutputPanel> m_panel;
    COutputDoc &m_document;
};

} // namespace

ShellOutputPanel::ShellOutputPanel(OutputPanel &panel, OutputPanelSink &sink, DocumentManager &documents)
    : m_panel(&panel), m_sink(sink), m_documents(documents)
{
}

void ShellOutputPanel::clear()
{
    m_sink.clear();
}

int ShellOutputPanel::count()
{
    // Flushing first makes the count include writes still pending in the sink.
    m_sink.flush();
    return m_sink.document().outputCount();
}

bool ShellOutputPanel::goToError(ErrorNavigator::Direction direction)
{
    if (!m_panel)
        return false;
    // Flushing first lets navigation reach error lines written just before.
    m_sink.flush();
    return m_panel->view().goToError(direction);
}

void ShellOutputPanel::activate()
{
    if (!m_panel)
        return;
    m_panel->show();
    m_panel->raise();
    m_panel->view().setFocus();
}

// The output documents among the default outputs read their lines through the panel's handler too.
void ShellOutputPanel::setClickHandler(std::shared_ptr<OutputClickHandler> handler)
{
    if (!m_panel)
        return;
    m_panel->view().setClickHandler(handler);
    const DefaultOutputList &defaults = m_sink.defaultOutputs();
    // Every editor window with an output view whose document is among the sink's default outputs
    // gets the same handler.
    for (EditorWindow *window : m_documents.editorWindows())
        if (COutputEdit *view = window->outputView(); view && defaults.contains(window->document()))
            view->setClickHandler(handler);
}

void ShellOutputPanel::mirror(const CSourceDoc &document, const QString &text, OutputKind kind)
{
    // Text for a document the default outputs don't mirror is dropped.
    if (m_sink.defaultOutputs().mirrors(document))
        m_sink.writeToPanel({text, kind, {}});
}

std::shared_ptr<EditorHandle> ShellOutputPanel::editor()
{
    // A script that reads the panel sees everything written before.
    m_sink.flush();
    // The panel pointer may already be null; the handle then reports no document.
    return std::make_shared<PanelEditor>(m_panel.data(), m_sink.document());
}

} // namespace tovan
