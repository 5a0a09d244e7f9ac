#pragma once

#include "platform/ScriptValue.h"

#include <optional>

namespace tovan {

class ScriptClass;

// The state request for one command, handed to the command script's DoUpdate (`CmdUI`). For a menu item it
// carries the item's place, text, check and enabled state, which the script may read and change and the menu then
// shows; for a key or a button only enabling means something.
class CXCmdUI final : public ScriptObject
{
public:
    struct MenuItem
    {
        int index = -1;
        QString text;
        bool checked = false;
        bool enabled = true;
    };

    explicit CXCmdUI(int commandId, std::optional<MenuItem> item = {})
        : m_commandId(commandId), m_item(std::move(item)) {}

    QString typeName() const override { return QStringLiteral("CmdUI"); }
    static const ScriptClass &scriptClass();

    int commandId() const { return m_commandId; }
    int index() const { return m_item ? m_item->index : -1; }
    void enable(bool on);
    void setCheck(int state);
    void setText(const QString &text);
    QString getText() const { return m_item ? m_item->text : QString(); }
    bool getCheck() const { return m_item && m_item->checked; }
    bool getEnable() const { return m_item && m_item->enabled; }

    // The script's decision; none when it made none (the command is then enabled).
    std::optional<bool> enabled() const { return m_enabled; }
    // The menu item as the script left it; none when the request is not for a menu item.
    const std::optional<MenuItem> &menuItem() const { return m_item; }

private:
    int m_commandId;
    std::optional<MenuItem> m_item;
    std::optional<bool> m_enabled;
};

} // namespace tovan
