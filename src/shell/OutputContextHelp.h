#pragma once

namespace tovan {

class COutputEdit;
class OutputPanel;
class ScriptHandlerCache;

// Help on the output comes from the Tools script Help/OutputContextHelp.script (DoCommand with 0 and nothing), when
// the user has one; without it the request does nothing. The panel asks on F1 and its Context Help command, an
// output document's view on F1 with a selection.
void connectOutputContextHelp(OutputPanel &panel, ScriptHandlerCache &handlers);
void connectOutputContextHelp(COutputEdit &view, ScriptHandlerCache &handlers);

} // namespace tovan
