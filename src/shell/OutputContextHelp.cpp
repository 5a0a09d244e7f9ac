/*
 * Connects the help request of the output panel and of an output document's view to one runner
 * that calls a fixed Tools script.
 */
#include "OutputContextHelp.h"

#include "scripting/ScriptHandlerCache.h"
#include "tools/ui/OutputEdit.h"
#include "tools/ui/OutputPanel.h"

namespace tovan {

namespace {

void runOutputContextHelp(ScriptHandlerCache &handlers)
{
    const QString script = QStringLiteral("Help/OutputContextHelp.script");
    // No script under that name means no call at all.
    if (!handlers.resolve(script).isEmpty())
        handlers.doCommand(script, 0, ScriptValue());
}

} // namespace

void connectOutputContextHelp(OutputPanel &panel, ScriptHandlerCache &handlers)
{
    // The panel is the connection's context, so it ends with the panel; the handler cache is
    // captured by reference and must outlive it.
    QObject::connect(&panel, &OutputPanel::contextHelpRequested, &panel, [&handlers] { runOutputContextHelp(handlers); });
}

void connectOutputContextHelp(COutputEdit &view, ScriptHandlerCache &handlers)
{
    QObject::connect(&view, &COutputEdit::contextHelpRequested, &view, [&handlers] { runOutputContextHelp(handlers); });
}

} // namespace tovan
