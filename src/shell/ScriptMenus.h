#pragma once

#include "objects/HostUiObjects.h"
#include "shell/ScriptCommandRunner.h"

#include <QList>
#include <QMenuBar>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace tovan {

class CEditorMultiDocTemplate;
class CommandTable;
class CXCommand;
class CXDynamicMenu;
class DocumentTypeRegistry;
class ScriptEnvironment;

// The menus scripts reach: Host.getMenu, newMenu and newDynamicMenu over the one menu bar, the items scripts add
// (each QAction carries its command number; choosing it runs the command by the one path keys use, and as its
// menu opens the command's DoUpdate greys, checks or renames it and its key text shows), and the menus of one file
// type, shown while a window of that type is active.
class ScriptMenus : public QObject
{
    Q_OBJECT
public:
    ScriptMenus(DocumentTypeRegistry &types, ScriptEnvironment &environment, QMenuBar &menuBar,
                QObject *parent = nullptr);
    ~ScriptMenus() override;

    DocumentTypeRegistry &types() { return m_types; }
    ScriptEnvironment &environment() { return m_environment; }
    ScriptCommandRunner &runner() { return m_runner; }
    QMenuBar &menuBar() { return *m_menuBar; }

    ScriptValue getMenu(const QString &name, const QString &type);
    ScriptValue newMenu(const QString &name, const QString &fileType, const QString &insertAfter,
                        const ScriptValue &parentMenu);
    ScriptResult<ScriptValue> newDynamicMenu(const HostUiObjects::DynamicMenuRequest &request);

    // An item of a script command of the file type's table: chosen, it runs the command.
    void bindItem(QAction &item, const QString &fileType);
    // Runs the script command of that number in the file type's table (DoUpdate first); false when there is none
    // or its update script held it back.
    bool runCommand(const QString &fileType, int number);
    // A command number as Application.sendCommand gives it: a built-in item of the menu bar (when enabled), a main
    // window's script command, or one of the active window's type (`activeType`, may be null).
    void sendCommand(int number, CEditorMultiDocTemplate *activeType);
    // The script command of that number in the file type's table; null when there is none.
    std::shared_ptr<CXCommand> command(const QString &fileType, int number) const;

    // The menus of file types follow the active window: those of its type show, the others hide.
    void showMenusOfType(const CEditorMultiDocTemplate *active);

private:
    void watch(QMenu &menu);
    void updateItems(QMenu &menu);

    DocumentTypeRegistry &m_types;
    ScriptEnvironment &m_environment;
    ScriptCommandRunner m_runner;
    QPointer<QMenuBar> m_menuBar;
    struct TypeMenu
    {
        QPointer<QMenu> menu;
        QString fileType;
    };
    QList<TypeMenu> m_typeMenus;
    std::vector<std::shared_ptr<CXDynamicMenu>> m_dynamicMenus; // kept alive by the IDE, as their menus are
};

} // namespace tovan
