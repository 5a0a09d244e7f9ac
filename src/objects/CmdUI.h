#pragma once

#include "platform/ScriptValue.h"

#include <optional>

namespace tovan {

class ScriptClass;

// The state request for one command that is not a menu item (a key binding), handed to the command script's
// DoUpdate (`CmdUI`): the script may enable or disable the command; checks and texts have nothing to show on.
class CXCmdUI final : public ScriptObject
{
public:
    explicit CXCmdUI(int commandId) : m_commandId(commandId) {}

    QString typeName() const override { return QStringLiteral("CmdUI"); }
    static const ScriptClass &scriptClass();

    int commandId() const { return m_commandId; }
    void enable(bool on) { m_enabled = on; }
    // The script's decision; none when it made none (the command is then enabled).
    std::optional<bool> enabled() const { return m_enabled; }

private:
    int m_commandId;
    std::optional<bool> m_enabled;
};

} // namespace tovan
