#pragma once

#include <QObject>
#include <QPointer>

namespace tovan {

class COutputEdit;
class DocumentManager;
class EditorWindow;
class OutputPanel;

// Chooses the output editor the panel's Next Error and Previous Error step in: the panel while it has the focus,
// else the active window when it is an output document, else the output editor a line last led from (the panel or
// a document), else the panel.
class ErrorStepTarget final : public QObject
{
    Q_OBJECT

public:
    // Hands itself to the panel's commands and follows the output documents' windows the manager adds.
    ErrorStepTarget(DocumentManager &documents, OutputPanel &panel);

    COutputEdit &current() const;

private:
    void follow(COutputEdit &view);
    void followWindow(EditorWindow *window);

    DocumentManager &m_documents;
    OutputPanel &m_panel;
    QPointer<COutputEdit> m_lastLead;
};

} // namespace tovan
