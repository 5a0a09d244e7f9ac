#pragma once

namespace tovan {

class CSourceDoc;

// Runs a command by its number, as its menu item or key would: in the window of `document`, or in the main window
// when there is none. Implemented by the shell; `Application.sendCommand` uses it.
class CommandSender
{
public:
    virtual ~CommandSender() = default;
    virtual void sendCommand(CSourceDoc *document, int commandId) = 0;
};

} // namespace tovan
