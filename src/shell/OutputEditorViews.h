#pragma once

#include "shell/EditorWindow.h"

namespace tovan {

class FileCommands;
class ScriptHandlerCache;
class SyntaxSetup;

// The views of output documents in the main window's editor windows: their lines lead to places opened through
// the File commands (reached when a view is made, as they come after the document manager), they show the output
// font of the colour settings (when given) and F1 with a selection runs the output help script.
OutputViewMaker outputEditorViews(std::function<FileCommands &()> files, const SyntaxSetup *syntax,
                                  ScriptHandlerCache &handlers);

} // namespace tovan
