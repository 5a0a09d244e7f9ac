/*
 * Implements the Menu and DynamicMenu objects that scripts use to build the menu bar. A CXMenu
 * holds its QMenu through a QPointer, so every method first checks that the menu still exists.
 * Adding an item resolves the script path, finds or files a CXCommand in the command table of the
 * menu's file type, and creates a QAction whose data holds the command number. ScriptMenus then
 * takes the item over through bindItem, to run it when triggered and to refresh it before each
 * opening. A CXDynamicMenu is refilled by its handler's OnUpdate whenever ScriptMenus reports that
 * its menu is about to open.
 */
#include "ScriptMenu.h"

#include "app/CommandTable.h"
#include "app/DocumentTypeRegistry.h"
#include "objects/Command.h"
#include "objects/CommandScriptPath.h"
#include "scripting/ScriptClass.h"
#include "shell/BuiltInCommands.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "shell/ScriptMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <array>

namespace tovan {

namespace {

// Every script command number that a menu item can dispatch: the main window's and the document types'.
bool isItemCommandNumber(int number)
{
    // addItem refuses a command whose number is in neither set, so such a command gets no menu
    // item.
    return mainWindowCommandNumbers.contains(number) || typeCommandNumbers.contains(number);
}

QString keyTextOf(const QString &label)
{
    // "Save\tCtrl+S" gives "Ctrl+S"; a label without a tab gives an empty string, which callers
    // read as no key.
    const qsizetype tab = label.indexOf(u'\t');
    return tab < 0 ? QString() : label.mid(tab + 1);
}

void insertAt(QMenu &menu, QAction *action, int index)
{
    const QList<QAction *> actions = menu.actions();
    // At or past the end the action is appended; otherwise it goes before the action now at
    // `index` and so takes that index, e.g. index 1 in a menu of three puts it second.
    if (index >= actions.size())
        menu.addAction(action);
    else
        menu.insertAction(actions.at(index), action);
}

// Empties a submenu before its entry goes, depth first, so nothing of it lingers.
void removeEntry(QAction *action)
{
    if (QMenu *submenu = action->menu()) {
        for (QAction *inner : submenu->actions())
            removeEntry(inner);
        // The submenu is only scheduled for deletion, while deleting the action at once takes it
        // out of its menu.
        submenu->deleteLater();
    }
    delete action;
}

QAction *findByNumber(const QMenu &menu, int number)
{
    for (QAction *action : menu.actions()) {
        // Only plain items match. Items without data read as 0, so number 0 matches nothing.
        if (!action->isSeparator() && !action->menu() && action->data().toInt() == number && number != 0)
            return action;
        if (action->menu())
            if (QAction *inner = findByNumber(*action->menu(), number))
                return inner;
    }
    return nullptr;
}

} // namespace

QString plainMenuText(const QString &text)
{
    // "&&" stands for a literal "&", so it is parked as \x01 while the single marks go, e.g. "Save
    // && &Exit\tCtrl+Q" becomes "Save & Exit".
    QString plain = text.section(u'\t', 0, 0);
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove(u'&');
    plain.replace(u'\x01', u'&');
    return plain;
}

CXMenu::CXMenu(ScriptMenus &menus, QMenu *menu, QString fileType)
    : m_menus(menus), m_menu(menu), m_fileType(std::move(fileType))
{
}

int CXMenu::insertionIndex(int position, int count, bool afterText)
{
    if (count <= 0)
        return 0;
    // Without `afterText` a position past the end lands before the last entry: in a menu of 3,
    // position 5 gives 2 and -1 gives 0. With it, 5 gives 3, which appends.
    return std::clamp(position, 0, afterText ? count : count - 1);
}

int CXMenu::count() const
{
    // -1 tells scripts that the menu is gone.
    return valid() ? int(m_menu->actions().size()) : -1;
}

QString CXMenu::name() const
{
    return valid() ? m_menu->title() : QString();
}

int CXMenu::appendSeparator()
{
    if (!valid())
        return -1;
    m_menu->addSeparator();
    // Returns the new count, not the separator's index.
    return count();
}

int CXMenu::insertSeparator(int position)
{
    if (!valid())
        return -1;
    auto *separator = new QAction(m_menu);
    separator->setSeparator(true);
    // Clamped without `afterText`, so a position past the end puts the separator before the last
    // entry rather than at the end.
    insertAt(*m_menu, separator, insertionIndex(position, count()));
    return count();
}

int CXMenu::appendMenu(const std::shared_ptr<CXMenu> &submenu)
{
    if (!valid() || !submenu->valid())
        return -1;
    // The submenu takes this menu's file type, so items added through it file their commands in
    // the same table.
    submenu->setFileType(m_fileType);
    m_menu->addMenu(submenu->menu());
    // The submenu's own count is returned, not this menu's.
    return submenu->count();
}

int CXMenu::insertMenu(const std::shared_ptr<CXMenu> &submenu, int position)
{
    if (!valid() || !submenu->valid())
        return -1;
    const int index = insertionIndex(position, count());
    submenu->setFileType(m_fileType);
    // value() gives null in an empty menu, where the submenu is appended instead.
    QAction *before = m_menu->actions().value(index);
    if (before)
        m_menu->insertMenu(before, submenu->menu());
    else
        m_menu->addMenu(submenu->menu());
    return index;
}

ScriptResult<int> CXMenu::appendItem(const QString &label, const QString &scriptPath, const QString &description,
                                     bool runAsync, const ScriptValue &cookie, const QString &signature)
{
    // An index equal to the count makes insertAt append.
    return addItem(label, scriptPath, description, count(), runAsync, cookie, signature,
                   QStringLiteral("Menu.appendItem()"));
}

ScriptResult<int> CXMenu::insertItem(const QString &label, const QString &scriptPath, const QString &description,
                                     const ScriptValue &position, bool runAsync, const ScriptValue &cookie,
                                     const QString &signature)
{
    int index = 0;
    if (valid()) {
        // Compares the raw text, "&" marks and key text included, unlike getMenu's prefix match;
        // the first match wins.
        if (position.kind() == ScriptValue::Kind::String) {
            const QString text = position.stringPayload();
            // After the entry of that text; at the top when none has it. After the last entry appends.
            const QList<QAction *> actions = m_menu->actions();
            int found = -1;
            for (int at = 0; at < actions.size() && found < 0; ++at)
                if (actions.at(at)->text().compare(text, Qt::CaseInsensitive) == 0)
                    found = at;
            // A match at 2 in a menu of 5 gives insertionIndex(3, 5, true) = 3; a match on the
            // last entry gives 5, which appends.
            index = found < 0 ? 0 : insertionIndex(found + 1, count(), true);
        } else {
            // A position that does not convert counts as 0. On a gone menu the index stays 0 and
            // addItem returns -1.
            index = insertionIndex(ScriptArguments::toInt(position).value_or(0), count());
        }
    }
    return addItem(label, scriptPath, description, index, runAsync, cookie, signature,
                   QStringLiteral("Menu.insertItem()"));
}

ScriptResult<int> CXMenu::addItem(const QString &label, const QString &scriptPath, const QString &description,
                                  int index, bool runAsync, const ScriptValue &cookie, const QString &signature,
                                  const QString &callName)
{
    if (!valid())
        return -1;
    // Only an unresolvable path becomes a script error; the other failures below return -1.
    const std::optional<QString> path = resolveCommandScriptPath(scriptPath, m_menus.environment().tools());
    if (!path)
        return ScriptError{ScriptError::ObjectErrorCode,
                           QStringLiteral("Script path, \"%1\", is not a valid path in call to method %2")
                               .arg(scriptPath, callName)};
    CommandTable *table = m_menus.types().commandsFor(m_fileType);
    if (!table)
        return -1;
    // The signature is part of the name, so one script path with two signatures files two
    // commands.
    const QString name = *path + signature;
    const CommandTable::Entry *entry = table->find(name);
    // An existing command of that name is reused, and its settings below are overwritten by this
    // call.
    auto command = entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    if (!command) {
        command = std::make_shared<CXCommand>(name, *path);
        const ScriptResult<int> filed = CXCommand::file(command, *table);
        if (filed.isError())
            return filed.error();
    }
    command->setPath(*path);
    command->setDescription(description);
    command->setRunAsync(runAsync);
    command->setCookie(cookie);
    if (const QString key = keyTextOf(label); !key.isEmpty())
        command->setAccelerator(key);
    // This check comes after filing and updating, so a refused command stays in the table with the
    // new settings.
    if (!isItemCommandNumber(command->number()))
        return -1;
    auto *item = new QAction(label, m_menu);
    // The number in the item's data is what findByNumber, the trigger connected by bindItem and
    // ScriptMenus::updateItems read back.
    item->setData(command->number());
    item->setStatusTip(description);
    insertAt(*m_menu, item, index);
    m_menus.bindItem(*item, m_fileType);
    return command->number();
}

bool CXMenu::setItemLabel(const QString &label, int position)
{
    if (!valid() || position < 0 || position >= count())
        return false;
    QAction *item = m_menu->actions().at(position);
    item->setText(label);
    // Items added by scripts carry their number in data; for others BuiltInCommands supplies it.
    const int number = item->data().toInt() ? item->data().toInt() : BuiltInCommands::numberOf(*m_menu, *item);
    CommandTable *table = m_menus.types().commandsFor(m_fileType);
    // The label has already changed, so true is returned even when no command can take its key.
    if (number == 0 || !table)
        return true;
    const CommandTable::Entry *entry = table->find(number);
    auto command = entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    if (!command) {
        // A built-in item: a wrapper carries the key it is given, running stays with the item itself.
        const QString name = QString::number(number) + QStringLiteral(":buildin");
        command = std::make_shared<CXCommand>(name, QString());
        // A failed filing still reports success, since the label is set.
        if (CXCommand::file(command, *table, number).isError())
            return true;
    }
    if (const QString key = keyTextOf(label); !key.isEmpty())
        command->setAccelerator(key);
    return true;
}

QString CXMenu::getItemLabel(int position) const
{
    if (!valid() || position < 0 || position >= count())
        return {};
    return m_menu->actions().at(position)->text();
}

bool CXMenu::remove(const ScriptValue &item)
{
    if (!valid() || count() == 0)
        return false;
    const QList<QAction *> actions = m_menu->actions();
    QAction *target = nullptr;
    if (item.kind() == ScriptValue::Kind::String) {
        const QString text = item.stringPayload();
        // The first entry whose raw text matches, in any case, is removed.
        for (QAction *action : actions)
            if (!target && action->text().compare(text, Qt::CaseInsensitive) == 0)
                target = action;
    } else {
        // A negative position names nothing; one past the end names the last entry.
        const int position = ScriptArguments::toInt(item).value_or(-1);
        if (position >= 0)
            target = actions.at(std::min(position, int(actions.size()) - 1));
    }
    if (!target)
        return false;
    removeEntry(target);
    return true;
}

void CXMenu::removeAll()
{
    if (!valid())
        return;
    for (QAction *action : m_menu->actions())
        removeEntry(action);
}

ScriptValue CXMenu::getMenu(const QString &name)
{
    if (!valid() || name.isEmpty())
        return {};
    // "main" names this menu itself, not a submenu.
    if (name.compare(u"main", Qt::CaseInsensitive) == 0)
        return ScriptValue(ScriptObjectPtr(shared_from_this()));
    const QList<QAction *> actions = m_menu->actions();
    for (int at = 0; at < actions.size(); ++at) {
        QAction *action = actions.at(at);
        // A prefix of the plain text is enough, e.g. "fi" finds "&File\tAlt+F"; the first such
        // entry in order wins.
        if (action->isSeparator() || !plainMenuText(action->text()).startsWith(name, Qt::CaseInsensitive))
            continue;
        QMenu *submenu = action->menu();
        if (!submenu) {
            // A plain item found this way becomes a popup of its text; its command stays filed.
            submenu = new QMenu(action->text().section(u'\t', 0, 0), m_menu);
            m_menu->insertMenu(action, submenu);
            delete action;
        }
        // Each call returns a new wrapper, carrying this menu's file type.
        return ScriptValue(ScriptObjectPtr(std::make_shared<CXMenu>(m_menus, submenu, m_fileType)));
    }
    return {};
}

int CXMenu::enable(int commandId, bool flag)
{
    if (!valid())
        return -1;
    QAction *item = findByNumber(*m_menu, commandId);
    if (!item)
        item = BuiltInCommands::find(*m_menu, commandId);
    if (!item)
        return -1;
    const bool wasEnabled = item->isEnabled();
    item->setEnabled(flag);
    // Returns the state before the change (1 or 0), and -1 when no item has that number.
    return wasEnabled ? 1 : 0;
}

void CXMenu::drawMenuBar()
{
    m_menus.menuBar().update();
}

const ScriptClass &CXMenu::scriptClass()
{
    using namespace param;
    using M = CXMenu;
    // Gives names such as "Menu.appendItem()", used in error messages.
    auto call = [](const char *name) { return QStringLiteral("Menu.") + QLatin1StringView(name) + QStringLiteral("()"); };
    auto member = [&](const char *name, auto fn, auto... params) {
        // Every method of Menu runs on the UI thread; of the properties, type and fileType do not.
        return method<M>(QLatin1StringView(name), call(name), fn, params...).onUiThread();
    };
    const RequiredObject<CXMenu> menu{QStringLiteral("Menu")};
    // Built once and shared by all Menu objects. Defaults: insertion positions 0, runAsync false,
    // and enable's flag true.
    static const ScriptClass menuClass({
        readOnly<M>(QStringLiteral("type"), [](M &) { return QStringLiteral("Menu"); }),
        readOnly<M>(QStringLiteral("count"), &M::count).onUiThread(),
        readOnly<M>(QStringLiteral("valid"), &M::valid).onUiThread(),
        readOnly<M>(QStringLiteral("fileType"), &M::fileType),
        readOnly<M>(QStringLiteral("name"), &M::name).onUiThread(),
        member("appendSeparator", &M::appendSeparator),
        member("insertSeparator", &M::insertSeparator, OptionalInt{0}),
        member("appendMenu", &M::appendMenu, menu),
        member("insertMenu", &M::insertMenu, menu, OptionalInt{0}),
        member("appendItem", &M::appendItem, OptionalString{}, OptionalString{}, OptionalString{}, OptionalBool{false},
               Value{}, OptionalString{}),
        member("insertItem", &M::insertItem, OptionalString{}, OptionalString{}, OptionalString{}, Value{},
               OptionalBool{false}, Value{}, OptionalString{}),
        member("setItemLabel", &M::setItemLabel, OptionalString{}, RequiredInt{}),
        member("getItemLabel", &M::getItemLabel, RequiredInt{}),
        member("remove", &M::remove, Value{}),
        member("removeAll", &M::removeAll),
        member("getMenu", &M::getMenu, OptionalString{}),
        member("enable", &M::enable, RequiredInt{}, OptionalBool{true}),
        member("drawMenuBar", &M::drawMenuBar),
    });
    return menuClass;
}

CXDynamicMenu::CXDynamicMenu(ScriptMenus &menus, QMenu *menu, Options options)
    : m_menus(menus), m_menu(menu), m_options(std::move(options))
{
}

void CXDynamicMenu::update()
{
    // forceUpdate sets the counter back to 0, so with updateOnlyOnce the next opening fills the
    // menu again.
    if (!valid() || (m_options.updateOnlyOnce && m_updates > 0))
        return;
    ++m_updates;
    // A new Menu over the same QMenu is handed to the handler, with the file type of the parent
    // menu that created it.
    auto menu = std::make_shared<CXMenu>(m_menus, m_menu, m_options.fileType);
    if (m_options.eraseOnUpdate)
        menu->removeAll();
    const std::array<ScriptValue, 2> arguments{ScriptValue(ScriptObjectPtr(menu)),
                                               ScriptValue(ScriptObjectPtr(shared_from_this()))};
    // Receives the Menu first and this DynamicMenu second, after any erasing, so the handler fills
    // an empty menu when eraseOnUpdate is set.
    m_menus.environment().handlers().callFunction(m_options.handler, QStringLiteral("OnUpdate"), arguments);
}

const ScriptClass &CXDynamicMenu::scriptClass()
{
    using namespace param;
    using D = CXDynamicMenu;
    // forceUpdate is the only method; it runs on the UI thread.
    static const ScriptClass dynamicMenuClass({
        readOnly<D>(QStringLiteral("type"), [](D &) { return QStringLiteral("DynamicMenu"); }),
        readOnly<D>(QStringLiteral("name"), &D::name),
        readOnly<D>(QStringLiteral("valid"), &D::valid).onUiThread(),
        method<D>(QStringLiteral("forceUpdate"), QStringLiteral("DynamicMenu.forceUpdate()"), &D::forceUpdate)
            .onUiThread(),
    });
    return dynamicMenuClass;
}

} // namespace tovan
