#pragma once

#include "platform/ScriptValue.h"

#include <QByteArray>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QToolBar;

namespace tovan {

class CXToolBarButton;
class RegistryStandIn;
class ScriptMenus;
class ValueMap;

// The toolbars: the main toolbar "Main" (the application's own buttons and the slots Process, Run, RunIn,
// RunBrowser and Debug that scripts bind), the toolbars scripts make, and their placement records in the registry
// stand-in. Toolbar objects live in the process globals under "ToolBar." + name.
class ScriptToolBars : public QObject
{
    Q_OBJECT
public:
    ScriptToolBars(QMainWindow &window, ScriptMenus &menus, RegistryStandIn &registry, ValueMap &globals,
                   QObject *parent = nullptr);
    ~ScriptToolBars() override;

    QMainWindow &window() { return *m_window; }
    ScriptMenus &menus() { return m_menus; }
    QToolBar &mainToolBar() { return *m_main; }

    ScriptValue getToolBar(const QString &name);
    ScriptValue newToolBar(const QString &name, const QString &type);
    static ScriptValue newToolBarButton(const QString &type);

    // The main toolbar's slot of that name ("Process", "run", ...); null for any other name.
    QAction *mainSlot(const QString &name) const;
    // Binds a toolbar action to the script: the main window's command of the script followed by ":toolbar" (made
    // when missing). The command's number, or -1 when the script does not resolve or the number is not the main
    // window's.
    int bind(QAction &action, const QString &scriptPath, const QString &description, const QString &toolTip,
             bool runAsync);
    // The events of a combo box or edit button reach its handler script.
    void connectEvents(CXToolBarButton &button);

    // Placement records: 44 bytes as the toolbar's window-placement record, the show state 1 or 0 for visibility.
    static QByteArray placementRecord(const QToolBar &toolBar);
    static bool applyPlacement(QToolBar &toolBar, const QByteArray &record);
    bool saveState(const QToolBar &toolBar, const QString &name);
    bool restoreState(QToolBar &toolBar, const QString &name);
    // Exit: the placement of every toolbar in the globals and of the main toolbar.
    void saveAll();

private:
    void createMainToolBar();
    void callHandler(const QString &script, const QString &function, const ScriptValue &argument);

    QPointer<QMainWindow> m_window;
    ScriptMenus &m_menus;
    RegistryStandIn &m_registry;
    ValueMap &m_globals;
    QToolBar *m_main = nullptr;
};

} // namespace tovan
