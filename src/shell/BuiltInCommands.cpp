/*
 * Maps built-in command numbers to the menu items that carry them, by name. A fixed table gives
 * each number its top-level menu title and item text. Lookups compare these with the real titles
 * and texts after plainMenuText, ignoring case. find goes from a number to its item, either in a
 * whole menu bar or in one menu, and numberOf goes from a menu and an item back to the number. The
 * menus are read at each call, so items that were rebuilt since the last lookup are still found.
 */
#include "BuiltInCommands.h"

#include "shell/ScriptMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string_view>

namespace tovan {

namespace {

// One table row: the command number, the title of its top-level menu, and the item text it must
// match.
struct BuiltInCommand
{
    int number;
    std::u16string_view menu; // the top-level menu, as names compare (no "&")
    std::u16string_view item;
};

// Item texts must equal the visible text after plainMenuText, ignoring case. "Copy" appears under
// both Edit and Output, so the menu title is what tells them apart.
constexpr BuiltInCommand builtInCommands[] = {
    {57600, u"File", u"New ..."},
    {57601, u"File", u"Open..."},
    {57603, u"File", u"Save"},
    {32922, u"File", u"Save All"},
    {57602, u"File", u"Close"},
    {40271, u"File", u"File Associations..."},
    {57607, u"File", u"Print..."},
    {57606, u"File", u"Print Setup..."},
    {32770, u"File", u"Select print font"},
    {57665, u"File", u"Exit"},
    {57643, u"Edit", u"Undo"},
    {57644, u"Edit", u"Redo"},
    {57640, u"Edit", u"Repeat"},
    {57635, u"Edit", u"Cut"},
    {57634, u"Edit", u"Copy"},
    {57637, u"Edit", u"Paste"},
    {57632, u"Edit", u"Delete"},
    {40068, u"Edit", u"Go To..."},
    {57636, u"Search", u"Find..."},
    {57641, u"Search", u"Replace..."},
    {40066, u"Search", u"Find Next"},
    {40067, u"Search", u"Find Previous"},
    {40215, u"Search", u"Replace Next"},
    {40216, u"Search", u"Replace All"},
    {40062, u"Search", u"Find In Files..."},
    {40003, u"View", u"Output Panel"},
    {40095, u"View", u"Workspace Panel"},
    {40187, u"View", u"Toolbars..."},
    {40228, u"View", u"Smart Keys..."},
    {40100, u"View", u"Preferences..."},
    {40166, u"Tools", u"Stop"},
    {40167, u"Tools", u"Trace executing scripts"},
    {40132, u"Tools", u"Check Syntax"},
    {32910, u"Tools", u"Compile"},
    {40070, u"Tools", u"Configure..."},
    {40091, u"Tools", u"Run Browser..."},
    {40075, u"Tools", u"Show command info"},
    {40221, u"Output", u"Clear Output"},
    {40243, u"Output", u"Copy"},
    {40242, u"Output", u"Default"},
    {40244, u"Output", u"Mirror"},
    {40222, u"Window", u"Windows..."},
};

// The table's views point at UTF-16 literals, so the length is passed explicitly.
QString text(std::u16string_view view)
{
    return QString::fromUtf16(view.data(), qsizetype(view.size()));
}

// Linear scan; the first row with the number wins, and an unknown number gives null.
const BuiltInCommand *entryFor(int number)
{
    for (const BuiltInCommand &command : builtInCommands)
        if (command.number == number)
            return &command;
    return nullptr;
}

// Scans the menu's own actions, skipping separators and actions that open a submenu; the first
// case-insensitive text match is returned.
QAction *itemNamed(const QMenu &menu, const QString &item)
{
    for (QAction *action : menu.actions())
        if (!action->isSeparator() && !action->menu()
            && plainMenuText(action->text()).compare(item, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

} // namespace

QAction *BuiltInCommands::find(const QMenuBar &menuBar, int number)
{
    const BuiltInCommand *command = entryFor(number);
    if (!command)
        return nullptr;
    // The first top-level menu whose title matches decides the result; if its item is not there,
    // the result is null and no later menu is tried.
    for (QAction *action : menuBar.actions())
        if (action->menu() && plainMenuText(action->text()).compare(text(command->menu), Qt::CaseInsensitive) == 0)
            return itemNamed(*action->menu(), text(command->item));
    return nullptr;
}

QAction *BuiltInCommands::find(const QMenu &menu, int number)
{
    const BuiltInCommand *command = entryFor(number);
    if (!command)
        return nullptr;
    // For example, number 40066 in a menu titled "&Search" matches "Search" and then looks for the
    // item "Find Next".
    if (plainMenuText(menu.title()).compare(text(command->menu), Qt::CaseInsensitive) == 0)
        return itemNamed(menu, text(command->item));
    return nullptr;
}

int BuiltInCommands::numberOf(const QMenu &menu, const QAction &item)
{
    const QString menuText = plainMenuText(menu.title());
    const QString itemText = plainMenuText(item.text());
    // For example, the Output menu with "Copy" gives 40243 and the Edit menu with "Copy" gives
    // 57634; with no matching row the result is 0.
    for (const BuiltInCommand &command : builtInCommands)
        if (menuText.compare(text(command.menu), Qt::CaseInsensitive) == 0
            && itemText.compare(text(command.item), Qt::CaseInsensitive) == 0)
            return command.number;
    return 0;
}

} // namespace tovan
