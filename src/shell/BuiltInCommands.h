#pragma once

class QAction;
class QMenu;
class QMenuBar;

namespace tovan {

// The numbers of the application's own menu commands (File Open 57601, View > Output Panel 40003, Find Next 40066,
// Clear Output 40221, ...), one table for Application.sendCommand, Menu.enable, the ":buildin" wrappers of
// setItemLabel and the CmdUI of their items. An entry names its menu and its item text, so items that a menu
// makes anew each time it opens are found as well as the fixed ones.
namespace BuiltInCommands {

// The item of that number in the menu bar; null when no built-in command has it or its item is not there.
QAction *find(const QMenuBar &menuBar, int number);
// The same within one menu and its submenus.
QAction *find(const QMenu &menu, int number);
// The number of a built-in item of a top-level menu; 0 when it has none.
int numberOf(const QMenu &menu, const QAction &item);

} // namespace BuiltInCommands

} // namespace tovan
