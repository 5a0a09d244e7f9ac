#pragma once

#include <QString>

class QMenu;
class QWidget;

namespace tovan {

class FileCommands;
class ScriptHandlerCache;

// The context-help script of an editor: `Help/<name>ContextHelp.script` in the Tools folder, where the name is
// fixed for the built-in editors (`javaContextHelp`, `htmlContextHelp`, …) and the document type's name for
// generic ones.
QString contextHelpScript(const QString &editorClass, const QString &documentTypeName);

// Help (40180, F1 while an editor window has the focus, and the Help menu's item) runs the active editor's
// context-help script through DoCommand; nothing happens when there is no such script.
void addEditorContextHelp(QMenu &helpMenu, QWidget &editorArea, FileCommands &files, ScriptHandlerCache &handlers);

} // namespace tovan
