#pragma once

#include "objects/OutputPanelControl.h"

#include <QPointer>

namespace tovan {

class DocumentManager;
class OutputPanel;
class OutputPanelSink;

// The output panel of the main window for the output objects of scripts.
class ShellOutputPanel final : public OutputPanelControl
{
public:
    // The output documents among the document manager's windows share the panel's click handler while they are
    // default outputs.
    ShellOutputPanel(OutputPanel &panel, OutputPanelSink &sink, DocumentManager &documents);

    void clear() override;
    int count() override;
    bool goToError(ErrorNavigator::Direction direction) override;
    void activate() override;
    void setClickHandler(std::shared_ptr<OutputClickHandler> handler) override;
    void mirror(const CSourceDoc &document, const QString &text, OutputKind kind) override;
    std::shared_ptr<EditorHandle> editor() override;

private:
    QPointer<OutputPanel> m_panel;
    OutputPanelSink &m_sink;
    DocumentManager &m_documents;
};

} // namespace tovan
