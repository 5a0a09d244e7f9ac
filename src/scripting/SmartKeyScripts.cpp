/*
 * Hands a keystroke to a smart-key handler script and reports whether that script takes it.
 */
#include "SmartKeyScripts.h"

#include "editor/EditController.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"

namespace tovan {

bool SmartKeyScripts::run(EditController &editor, const QString &handlerPath, const QString &lineText,
                          const QString &key)
{
    ScriptObjectPtr object = m_environment.createEditor(editor.document());
    // Without an editor object the handler still runs, given an empty first argument.
    const ScriptValue arguments[] = {object ? ScriptValue(std::move(object)) : ScriptValue(), ScriptValue(lineText),
                                     ScriptValue(key)};
    const HandlerResult result = m_environment.handlers().onEvent(handlerPath, arguments);
    // A failed run or a result that does not convert to a boolean leaves the keystroke unclaimed.
    return result.succeeded && result.value.toBool().value_or(false);
}

} // namespace tovan
