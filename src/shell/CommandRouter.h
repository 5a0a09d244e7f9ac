#pragma once

#include "objects/CommandSender.h"

#include <QHash>

#include <functional>

namespace tovan {

class DocumentManager;
class EditorWindow;

// Commands by number for `Application.sendCommand`: each command the shell offers this way is registered with the
// code it runs for a window (the active editor window when the command goes to the main window).
class CommandRouter final : public CommandSender
{
public:
    using Handler = std::function<void(EditorWindow *window)>;

    explicit CommandRouter(DocumentManager &documents) : m_documents(documents) {}

    void add(int commandId, Handler handler) { m_handlers.insert(commandId, std::move(handler)); }
    // Numbers without a handler of their own: the menus' built-in items and the script commands.
    void setOtherCommands(std::function<void(int commandId)> run) { m_otherCommands = std::move(run); }
    void sendCommand(CSourceDoc *document, int commandId) override;

private:
    DocumentManager &m_documents;
    QHash<int, Handler> m_handlers;
    std::function<void(int)> m_otherCommands;
};

} // namespace tovan
