/*
 * Runs numbered commands: a registered handler gets the editor window showing the given document,
 * or else the active editor.
 */
#include "CommandRouter.h"

#include "shell/DocumentManager.h"
#include "shell/EditorWindow.h"

namespace tovan {

void CommandRouter::sendCommand(CSourceDoc *document, int commandId)
{
    const auto handler = m_handlers.constFind(commandId);
    // Numbers with no handler go to the fallback callback; when none is set, they are dropped.
    if (handler == m_handlers.cend()) {
        if (m_otherCommands)
            m_otherCommands(commandId);
        return;
    }
    EditorWindow *target = nullptr;
    if (document) {
        // Keeps scanning after a match, so if several windows show one document, the last one in
        // the area's list is used.
        for (EditorWindow *window : m_documents.editorWindows())
            if (&window->document() == document)
                target = window;
    }
    (*handler)(target ? target : m_documents.activeEditor());
}

} // namespace tovan
