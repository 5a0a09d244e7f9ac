#pragma once

namespace tovan {

class OutputPanel;
class ScriptHandlerCache;

// Help on the output panel comes from the Tools script Help/OutputContextHelp.script (DoCommand with 0 and nothing),
// when the user has one; without it the request does nothing.
void connectOutputContextHelp(OutputPanel &panel, ScriptHandlerCache &handlers);

} // namespace tovan
