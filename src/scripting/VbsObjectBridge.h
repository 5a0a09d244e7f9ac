#pragma once

#include "vbscript/Interpreter.h"

namespace tovan {

class ScriptDispatcher;
class VbsEngine;

// How VBScript reaches the IDE's script objects: every member access, and For Each over collections, goes through
// the one dispatcher.
class VbsObjectBridge final : public vbs::ObjectBridge
{
public:
    VbsObjectBridge(const ScriptDispatcher &dispatcher, const VbsEngine &engine)
        : m_dispatcher(dispatcher), m_engine(engine)
    {
    }

    ScriptResult<ScriptValue> invoke(ScriptObject &object, const QString &name, Access access,
                                     std::span<const ScriptValue> arguments) override;
    bool hasMember(ScriptObject &object, const QString &name) override;
    std::optional<std::vector<ScriptValue>> elements(ScriptObject &object) override;

private:
    const ScriptDispatcher &m_dispatcher;
    const VbsEngine &m_engine; // turns values crossing into callables and back
};

} // namespace tovan
