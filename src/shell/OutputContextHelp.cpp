#include "OutputContextHelp.h"

#include "scripting/ScriptHandlerCache.h"
#include "tools/ui/OutputPanel.h"

namespace tovan {

void connectOutputContextHelp(OutputPanel &panel, ScriptHandlerCache &handlers)
{
    QObject::connect(&panel, &OutputPanel::contextHelpRequested, &panel, [&handlers] {
        const QString script = QStringLiteral("Help/OutputContextHelp.script");
        if (!handlers.resolve(script).isEmpty())
            handlers.doCommand(script, 0, ScriptValue());
    });
}

} // namespace tovan
