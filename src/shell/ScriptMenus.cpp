/*
 * Manages the menu bar side of script menus: finding and creating menus and dynamic menus, running
 * script items and keeping them current. Items and menu entries carry their file type in a Qt
 * property and their command number in data, so ScriptMenus finds the command of any item in that
 * type's command table. Triggering an item runs its command through m_runner when enabled. Before
 * each opening of a watched menu, updateItems lets each command's script decide the item's text,
 * enabled state and check. Menus of a file type other than ".main" stay hidden until
 * showMenusOfType sees a window of that type active.
 */
#include "ScriptMenus.h"

#include "app/CommandTable.h"
#include "app/DocumentType.h"
#include "app/DocumentTypeRegistry.h"
#include "objects/CmdUI.h"
#include "objects/Command.h"
#include "objects/CommandScriptPath.h"
#include "objects/List.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "shell/BuiltInCommands.h"
#include "shell/ScriptMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tovan {

namespace {

// Also set on the entries of menus created by newMenu, which getMenu reads back.
const char scriptItemType[] = "tovanScriptItemType"; // the file type of a script item's command
// Marks a QMenu already connected by watch, so it is connected at most once.
const char watchedMenu[] = "tovanScriptItemsWatched";

QString withDot(const QString &fileType)
{
    // "txt" becomes ".txt"; ".txt" and the empty string stay as they are.
    return fileType.startsWith(u'.') || fileType.isEmpty() ? fileType : u'.' + fileType;
}

// The entry of `menu` whose text, before any key text and without "&", equals `text` (any case).
QAction *entryNamed(const QList<QAction *> &actions, const QString &text)
{
    // Both sides are reduced to plain text, so "file" finds "&File\tAlt+F". Separators are skipped
    // and the first match wins.
    for (QAction *action : actions)
        if (!action->isSeparator() && plainMenuText(action->text()).compare(plainMenuText(text), Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

} // namespace

ScriptMenus::ScriptMenus(DocumentTypeRegistry &types, ScriptEnvironment &environment, QMenuBar &menuBar,
                         QObject *parent)
    : QObject(parent), m_types(types), m_environment(environment), m_runner(environment), m_menuBar(&menuBar)
{
}

ScriptMenus::~ScriptMenus() = default;

ScriptValue ScriptMenus::getMenu(const QString &name, const QString &type)
{
    if (name.isEmpty() || !m_menuBar)
        return {};
    QAction *entry = entryNamed(m_menuBar->actions(), name);
    if (!entry || !entry->menu())
        return {};
    // Only menus from newMenu carry a type; the application's own menus count as ".main".
    const QString fileType = entry->property(scriptItemType).toString();
    auto menu = std::make_shared<CXMenu>(*this, entry->menu(), fileType.isEmpty() ? QStringLiteral(".main") : fileType);
    // A type with "*" asks for the menus of every type, which is this one menu in a List.
    if (!type.contains(u'*'))
        return ScriptValue(ScriptObjectPtr(menu));
    // One menu bar serves every file type.
    auto list = std::make_shared<CXList>();
    list->append(ScriptValue(ScriptObjectPtr(menu)));
    return ScriptValue(ScriptObjectPtr(list));
}

ScriptValue ScriptMenus::newMenu(const QString &name, const QString &fileType, const QString &insertAfter,
                                 const ScriptValue &parentMenu)
{
    // Empty means ".main"; "txt" becomes ".txt".
    const QString type = withDot(fileType.isEmpty() ? QStringLiteral(".main") : fileType);
    // A type without a command table gets no menu.
    if (!m_types.commandsFor(type) || !m_menuBar)
        return {};
    auto *menu = new QMenu(name);
    if (const auto parent = std::dynamic_pointer_cast<CXMenu>(parentMenu.object()); parent && parent->valid()) {
        // Passing the flags keeps the menu's popup flag, which the one-argument setParent would
        // reset.
        menu->setParent(parent->menu(), menu->windowFlags());
        const QList<QAction *> actions = parent->menu()->actions();
        QAction *after = insertAfter.isEmpty() ? nullptr : entryNamed(actions, insertAfter);
        // If the named entry is last or missing, `before` is null and the menu is appended.
        QAction *before = after ? actions.value(actions.indexOf(after) + 1) : nullptr;
        parent->menu()->insertMenu(before, menu);
    } else {
        menu->setParent(m_menuBar, menu->windowFlags());
        const QList<QAction *> actions = m_menuBar->actions();
        QAction *after = insertAfter.isEmpty() ? nullptr : entryNamed(actions, insertAfter);
        // Without a place named, a new menu goes before Window and Help, as the application's own do.
        QAction *before = after ? actions.value(actions.indexOf(after) + 1)
                                : entryNamed(actions, QStringLiteral("Window"));
        m_menuBar->insertMenu(before, menu);
    }
    menu->menuAction()->setProperty(scriptItemType, type);
    if (type != QLatin1StringView(".main")) {
        m_typeMenus.append({menu, type});
        // Recorded so showMenusOfType can show it for its type only.
        menu->menuAction()->setVisible(false); // until a window of its type is active
    }
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXMenu>(*this, menu, type)));
}

ScriptResult<ScriptValue> ScriptMenus::newDynamicMenu(const HostUiObjects::DynamicMenuRequest &request)
{
    const auto parent = std::dynamic_pointer_cast<CXMenu>(request.parentMenu.object());
    if (!parent)
        return ScriptError{ScriptError::ObjectErrorCode,
                           QStringLiteral("Invalid parameter 3 in call to Host.newDynamicMenu(). Expected Menu object.")};
    const std::optional<QString> handler = resolveCommandScriptPath(request.handler, m_environment.tools());
    // An invalid parent or unresolvable handler gives an empty value, not a script error.
    if (!parent->valid() || !handler)
        return ScriptValue();
    auto *menu = new QMenu(request.name, parent->menu());
    const QList<QAction *> actions = parent->menu()->actions();
    QAction *after = request.insertAfter.isEmpty() ? nullptr : entryNamed(actions, request.insertAfter);
    parent->menu()->insertMenu(after ? actions.value(actions.indexOf(after) + 1) : nullptr, menu);
    auto dynamicMenu = std::make_shared<CXDynamicMenu>(
        *this, menu,
        CXDynamicMenu::Options{request.name, parent->fileType(), *handler, request.eraseOnUpdate,
                               request.updateOnlyOnce});
    // The list keeps the object alive; the connection only holds a weak pointer.
    m_dynamicMenus.push_back(dynamicMenu);
    connect(menu, &QMenu::aboutToShow, this, [weak = std::weak_ptr(dynamicMenu)] {
        if (const auto dynamic = weak.lock())
            dynamic->update();
    });
    // Connected after aboutToShow above, so Qt runs the handler's refill first and updateItems
    // then refreshes the new items.
    watch(*menu);
    // A handler without OnInitAccelerators is not called.
    const ScriptValue name(request.name);
    // Called once, at creation, with the menu's name.
    m_environment.handlers().callFunction(*handler, QStringLiteral("OnInitAccelerators"), std::span(&name, 1));
    return ScriptValue(ScriptObjectPtr(dynamicMenu));
}

void ScriptMenus::bindItem(QAction &item, const QString &fileType)
{
    item.setProperty(scriptItemType, fileType);
    connect(&item, &QAction::triggered, this, [this, action = &item] {
        // The type and number are read when triggered, so later changes to the item apply.
        runCommand(action->property(scriptItemType).toString(), action->data().toInt());
    });
    if (auto *menu = qobject_cast<QMenu *>(item.parent()))
        watch(*menu);
}

std::shared_ptr<CXCommand> ScriptMenus::command(const QString &fileType, int number) const
{
    CommandTable *table = m_types.commandsFor(fileType);
    const CommandTable::Entry *entry = table ? table->find(number) : nullptr;
    // Null when there is no table, no entry, or the entry is not a CXCommand.
    return entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
}

bool ScriptMenus::runCommand(const QString &fileType, int number)
{
    const std::shared_ptr<CXCommand> found = command(fileType, number);
    // Built-in wrappers filed by setItemLabel only carry a key; the built-in item runs itself.
    if (!found || found->isBuiltIn())
        return false;
    return m_runner.runIfEnabled(*found, number);
}

void ScriptMenus::sendCommand(int number, CEditorMultiDocTemplate *activeType)
{
    if (QAction *item = m_menuBar ? BuiltInCommands::find(*m_menuBar, number) : nullptr) {
        // A built-in item is triggered only when enabled; either way no script command runs.
        if (item->isEnabled())
            item->trigger();
        return;
    }
    // Main window numbers use the main table; others the active type's, and nothing runs with no
    // type active.
    CommandTable *table = mainWindowCommandNumbers.contains(number) ? &m_types.mainWindowCommands()
                          : activeType                            ? &activeType->commands()
                                                                  : nullptr;
    const CommandTable::Entry *entry = table ? table->find(number) : nullptr;
    if (const auto found = entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
        found && !found->isBuiltIn())
        m_runner.runIfEnabled(*found, number);
}

void ScriptMenus::watch(QMenu &menu)
{
    if (menu.property(watchedMenu).toBool())
        return;
    menu.setProperty(watchedMenu, true);
    connect(&menu, &QMenu::aboutToShow, this, [this, target = &menu] { updateItems(*target); });
}

void ScriptMenus::updateItems(QMenu &menu)
{
    const QList<QAction *> actions = menu.actions();
    for (int index = 0; index < actions.size(); ++index) {
        QAction *item = actions.at(index);
        const QString fileType = item->property(scriptItemType).toString();
        // Items without a type are not script items; submenu entries have no command.
        if (fileType.isEmpty() || item->menu())
            continue;
        const std::shared_ptr<CXCommand> found = command(fileType, item->data().toInt());
        if (!found || found->isBuiltIn())
            continue;
        // The key shows beside the label; the key filter is what runs it.
        const QString label = item->text().section(u'\t', 0, 0);
        const QString shown = found->key().isEmpty() ? label : label + u'\t' + found->getAccelerator();
        const auto state = std::make_shared<CXCmdUI>(
            item->data().toInt(), CXCmdUI::MenuItem{index, shown, item->isChecked(), item->isEnabled()});
        // The script may change the label, check and enabled state in `state`.
        m_runner.isEnabled(*found, state);
        const CXCmdUI::MenuItem &decided = *state->menuItem();
        item->setText(decided.text);
        // Enabled is only changed when the script set it.
        if (state->enabled())
            item->setEnabled(*state->enabled());
        if (decided.checked != item->isChecked()) {
            // An item becomes checkable only when its check has to change.
            item->setCheckable(true);
            item->setChecked(decided.checked);
        }
    }
}

void ScriptMenus::showMenusOfType(const CEditorMultiDocTemplate *active)
{
    // Drops the entries of menus already deleted.
    m_typeMenus.removeIf([](const TypeMenu &typeMenu) { return typeMenu.menu.isNull(); });
    for (const TypeMenu &typeMenu : m_typeMenus)
        typeMenu.menu->menuAction()->setVisible(active && m_types.typeForExtension(typeMenu.fileType) == active);
}

} // namespace tovan
