#pragma once

#include "platform/ScriptValue.h"

#include <QMenu>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;

namespace tovan {

class ScriptClass;
class ScriptMenus;

// A menu of the menu bar as scripts see it (`Menu`): the menu itself, held weakly so that `valid` turns false the
// moment the menu goes, and the file type whose command table receives the commands of the items added through
// it (".main": the main window's). Positions count every entry, separators and submenus too.
class CXMenu final : public ScriptObject, public std::enable_shared_from_this<CXMenu>
{
public:
    CXMenu(ScriptMenus &menus, QMenu *menu, QString fileType);

    QString typeName() const override { return QStringLiteral("Menu"); }
    static const ScriptClass &scriptClass();

    QMenu *menu() const { return m_menu; }
    bool valid() const { return !m_menu.isNull(); }
    int count() const;
    const QString &fileType() const { return m_fileType; }
    void setFileType(const QString &fileType) { m_fileType = fileType; }
    QString name() const;

    int appendSeparator();
    int insertSeparator(int position);
    int appendMenu(const std::shared_ptr<CXMenu> &submenu);
    int insertMenu(const std::shared_ptr<CXMenu> &submenu, int position);
    ScriptResult<int> appendItem(const QString &label, const QString &scriptPath, const QString &description,
                                 bool runAsync, const ScriptValue &cookie, const QString &signature);
    ScriptResult<int> insertItem(const QString &label, const QString &scriptPath, const QString &description,
                                 const ScriptValue &position, bool runAsync, const ScriptValue &cookie,
                                 const QString &signature);
    bool setItemLabel(const QString &label, int position);
    QString getItemLabel(int position) const;
    bool remove(const ScriptValue &item);
    void removeAll();
    ScriptValue getMenu(const QString &name);
    int enable(int commandId, bool flag);
    void drawMenuBar();

    // Where an insertion at `position` lands in a menu of `count` entries: within the entries, and 0 in an empty
    // menu. `afterText`: the position follows a named entry, so one past the last entry appends.
    static int insertionIndex(int position, int count, bool afterText = false);

private:
    ScriptResult<int> addItem(const QString &label, const QString &scriptPath, const QString &description,
                              int index, bool runAsync, const ScriptValue &cookie, const QString &signature,
                              const QString &callName);

    ScriptMenus &m_menus;
    QPointer<QMenu> m_menu;
    QString m_fileType;
};

// A submenu that a handler script fills each time it opens (`DynamicMenu`): the handler's OnUpdate receives a
// Menu for it and this object. With update-only-once it is filled at the first opening only, until forceUpdate.
class CXDynamicMenu final : public ScriptObject, public std::enable_shared_from_this<CXDynamicMenu>
{
public:
    struct Options
    {
        QString name;
        QString fileType;
        QString handler; // resolved script path
        bool eraseOnUpdate = false;
        bool updateOnlyOnce = false;
    };

    CXDynamicMenu(ScriptMenus &menus, QMenu *menu, Options options);

    QString typeName() const override { return QStringLiteral("DynamicMenu"); }
    static const ScriptClass &scriptClass();

    bool valid() const { return !m_menu.isNull(); }
    const QString &name() const { return m_options.name; }
    int updateCount() const { return m_updates; }
    void forceUpdate() { m_updates = 0; }
    // The menu is about to open.
    void update();

private:
    ScriptMenus &m_menus;
    QPointer<QMenu> m_menu;
    Options m_options;
    int m_updates = 0;
};

// Text of a menu entry as names compare: without the "&" marks and without the key text after a tab.
QString plainMenuText(const QString &text);

} // namespace tovan
