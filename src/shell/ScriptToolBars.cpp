/*
 * Owns the script toolbars of the main window. It builds the fixed main toolbar from a table of
 * built-in command numbers and named script slots. It creates script toolbars and records them in
 * the globals map under "ToolBar." + name, making the "Main" object only on first request. It
 * turns script paths into numbered main-window commands whose numbers actions carry in their data,
 * and forwards edit and combo box events to script handlers. Each toolbar's placement is saved and
 * restored as a 44-byte binary record under a per-name key. CXToolBar objects call back into it
 * for binding, slots and state.
 */
#include "ScriptToolBars.h"

#include "app/CommandTable.h"
#include "app/DocumentTypeRegistry.h"
#include "app/RegistryStandIn.h"
#include "objects/Command.h"
#include "objects/CommandScriptPath.h"
#include "objects/List.h"
#include "objects/ValueMap.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "shell/BuiltInCommands.h"
#include "shell/ScriptMenus.h"
#include "shell/ScriptToolBar.h"
#include "shell/ToolBarButtons.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QtEndian>

#include <array>

namespace tovan {

namespace {

// Key prefix in the globals map, and the object-name prefix of every toolbar made here.
const QString globalPrefix = QStringLiteral("ToolBar.");
const QString stateKey = QStringLiteral("SOFTWARE/Brellix/Tovan/ToolBar.");
const QString stateName = QStringLiteral("ToolBarState");
// Eleven 32-bit fields, 11 × 4 = 44 bytes; the first field repeats the size and is what
// applyPlacement checks.
constexpr int placementBytes = 44;

// The main toolbar's buttons: the application's own commands by number, and the slots scripts bind (0).
struct MainButton
{
    int number;
    const char *slot;
};
// In order, an entry with a slot name becomes a slot action; otherwise a number found on the menu
// bar adds that menu's action, 0 adds a separator, and a number not found adds nothing.
constexpr MainButton mainButtons[] = {
    {57600, nullptr}, {57601, nullptr}, {57603, nullptr}, {0, nullptr},
    {57635, nullptr}, {57634, nullptr}, {57637, nullptr}, {0, nullptr},
    {57636, nullptr}, {40066, nullptr}, {0, nullptr},
    {0, "Process"}, {0, "Run"}, {0, "RunIn"}, {40091, "RunBrowser"}, {0, "Debug"}, {0, nullptr},
    {40003, nullptr}, {40095, nullptr}, {40221, nullptr},
};

} // namespace

ScriptToolBars::ScriptToolBars(QMainWindow &window, ScriptMenus &menus, RegistryStandIn &registry, ValueMap &globals,
                               QObject *parent)
    : QObject(parent), m_window(&window), m_menus(menus), m_registry(registry), m_globals(globals)
{
    createMainToolBar();
}

ScriptToolBars::~ScriptToolBars() = default;

void ScriptToolBars::createMainToolBar()
{
    m_main = new QToolBar(QStringLiteral("Main"), m_window);
    // Uses the same "ToolBar." prefix as newToolBar.
    m_main->setObjectName(QStringLiteral("ToolBar.Main"));
    m_window->addToolBar(Qt::TopToolBarArea, m_main);
    const QMenuBar *menuBar = m_window->menuBar();
    for (const MainButton &button : mainButtons) {
        QAction *builtIn = button.number ? BuiltInCommands::find(*menuBar, button.number) : nullptr;
        if (button.slot) {
            // A slot is its own action: binding it to a script never changes the menu's item.
            auto *slot = new QAction(QLatin1StringView(button.slot), m_main);
            slot->setObjectName(QLatin1StringView(button.slot));
            // A slot starts disabled unless a built-in item lends it its state; bind enables it.
            slot->setEnabled(false);
            if (builtIn) {
                slot->setEnabled(builtIn->isEnabled());
                connect(builtIn, &QAction::changed, slot, [slot, builtIn] {
                    // Once a script is bound (nonzero data), the slot stops following the built-in
                    // item's enabled state.
                    if (slot->data().toInt() == 0)
                        slot->setEnabled(builtIn->isEnabled());
                });
            }
            connect(slot, &QAction::triggered, this, [this, slot, builtIn] {
                // A bound slot runs its script command; an unbound one triggers the built-in item,
                // and only when it is enabled.
                if (const int number = slot->data().toInt())
                    m_menus.runCommand(QStringLiteral(".main"), number);
                else if (builtIn && builtIn->isEnabled())
                    builtIn->trigger();
            });
            m_main->addAction(slot);
        } else if (builtIn) {
            m_main->addAction(builtIn); // the menu's own item: state and check marks are shared
        } else if (!button.number) {
            m_main->addSeparator();
        }
    }
    // Restored after every entry exists, so the saved visibility applies to the finished toolbar.
    restoreState(*m_main, QStringLiteral("Main"));
}

QAction *ScriptToolBars::mainSlot(const QString &name) const
{
    for (QAction *action : m_main->actions())
        if (!action->objectName().isEmpty() && action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

ScriptValue ScriptToolBars::getToolBar(const QString &name)
{
    if (name.isEmpty())
        return {};
    // The Main object is made once and kept in globals, so later calls return the same object.
    if (name == QLatin1StringView("Main") && !m_globals.get(globalPrefix + name))
        m_globals.set(globalPrefix + name,
                      ScriptValue(ScriptObjectPtr(std::make_shared<CXToolBar>(*this, m_main, name))));
    const std::optional<ScriptValue> stored = m_globals.get(globalPrefix + name);
    // Empty when nothing is stored or the stored value is not a toolbar object.
    return stored && std::dynamic_pointer_cast<CXToolBar>(stored->object()) ? *stored : ScriptValue();
}

ScriptValue ScriptToolBars::newToolBar(const QString &name, const QString &type)
{
    // "Main" is reserved; an empty name or a destroyed window also gives an empty value.
    if (name.isEmpty() || name == QLatin1StringView("Main") || !m_window)
        return {};
    auto *toolBar = new QToolBar(name, m_window);
    toolBar->setObjectName(globalPrefix + name);
    // Matching ignores case, so "Float" and "DEBUG-FLOAT" both float, and any other type docks at
    // the top.
    const bool floating = type.compare(u"float", Qt::CaseInsensitive) == 0
                          || type.compare(u"debug-float", Qt::CaseInsensitive) == 0;
    if (floating) {
        // A small window of its own over the main window, captioned with the name; the main window's keys reach it.
        toolBar->setWindowFlags(Qt::Tool);
        toolBar->setWindowTitle(name);
        toolBar->setMovable(false);
        // Puts the toolbar's top-left corner at the main window's centre.
        toolBar->move(m_window->geometry().center());
        toolBar->show();
    } else {
        m_window->addToolBar(Qt::TopToolBarArea, toolBar);
    }
    auto object = std::make_shared<CXToolBar>(*this, toolBar, name);
    // A second newToolBar with the same name replaces the stored object; once the old one has no
    // other holder, its destructor removes its toolbar.
    m_globals.set(globalPrefix + name, ScriptValue(ScriptObjectPtr(object)));
    return ScriptValue(ScriptObjectPtr(object));
}

ScriptValue ScriptToolBars::newToolBarButton(const QString &type)
{
    const std::shared_ptr<CXToolBarButton> button = CXToolBarButton::make(type);
    return button ? ScriptValue(ScriptObjectPtr(button)) : ScriptValue();
}

int ScriptToolBars::bind(QAction &action, const QString &scriptPath, const QString &description,
                         const QString &toolTip, bool runAsync)
{
    const std::optional<QString> path = resolveCommandScriptPath(scriptPath, m_menus.environment().tools());
    if (!path)
        return -1;
    CommandTable &table = m_menus.types().mainWindowCommands();
    // The ":toolbar" suffix keeps toolbar commands apart in the main table; binding the same path
    // again reuses the entry and only updates its tool tip.
    const QString name = *path + QStringLiteral(":toolbar");
    const CommandTable::Entry *entry = table.find(name);
    auto command = entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    if (command) {
        command->setToolTip(toolTip);
    } else {
        command = std::make_shared<CXCommand>(name, *path, description, toolTip, runAsync);
        // On an error the command is not kept and the action stays unbound.
        if (CXCommand::file(command, table).isError())
            return -1;
    }
    const int number = command->number();
    // Numbers outside the span from the first main-window number to the last type-command number
    // are refused.
    if (number < mainWindowCommandNumbers.first || number > typeCommandNumbers.last)
        return -1;
    action.setData(number);
    // With no tool tip given, the action's text serves as one.
    action.setToolTip(toolTip.isEmpty() ? action.text() : toolTip);
    action.setStatusTip(description);
    // Enabling here is what releases a main-toolbar slot from its disabled start.
    action.setEnabled(true);
    return number;
}

void ScriptToolBars::callHandler(const QString &script, const QString &function, const ScriptValue &argument)
{
    if (script.isEmpty() || function.isEmpty())
        return;
    ScriptHandlerCache &handlers = m_menus.environment().handlers();
    // A command script path is tried first, the raw text if that fails, and the result then goes
    // through the handler cache's resolve.
    const QString path = handlers.resolve(resolveCommandScriptPath(script, m_menus.environment().tools()).value_or(script));
    if (!path.isEmpty())
        handlers.callFunction(path, function, std::span(&argument, argument.isMissing() ? 0 : 1));
}

void ScriptToolBars::connectEvents(CXToolBarButton &button)
{
    // The object outlives its widget as long as the toolbar holds it; the widget goes with the toolbar.
    const auto textChanged = [this, &button](const QString &text) {
        // The text is stored before the handler runs, so the handler and getButtonText see the
        // same value.
        button.text = text;
        callHandler(button.scriptHandler, button.onTextChangeHandler, ScriptValue(text));
    };
    if (auto *edit = qobject_cast<QLineEdit *>(button.widget.data()))
        connect(edit, &QLineEdit::textEdited, this, textChanged);
    if (auto *combo = qobject_cast<QComboBox *>(button.widget.data())) {
        connect(combo, &QComboBox::currentTextChanged, this, textChanged);
        if (QLineEdit *edit = combo->lineEdit())
            connect(edit, &QLineEdit::returnPressed, this, [this, &button] {
                // Return sends the text last recorded by textChanged rather than reading the
                // widget again.
                callHandler(button.scriptHandler, button.onReturnHandler, ScriptValue(button.text));
            });
    }
}

QByteArray ScriptToolBars::placementRecord(const QToolBar &toolBar)
{
    // A floating toolbar uses its screen geometry; a docked one its position within the window.
    const QRect rect = toolBar.isWindow() ? toolBar.geometry() : QRect(toolBar.pos(), toolBar.size());
    // Field 2 is the visibility flag and fields 7 to 10 the edges with right and bottom exclusive:
    // a 100×30 rect at (10,20) gives 10, 20, 110, 50.
    const std::array<qint32, 11> fields{placementBytes, 0, toolBar.isVisible() ? 1 : 0, -1, -1, -1, -1,
                                        rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    QByteArray record(placementBytes, '\0');
    // Each field is written little-endian at index × 4, so field 7 starts at byte 28.
    for (size_t at = 0; at < fields.size(); ++at)
        qToLittleEndian<qint32>(fields[at], record.data() + at * 4);
    return record;
}

bool ScriptToolBars::applyPlacement(QToolBar &toolBar, const QByteArray &record)
{
    // A record is rejected unless both its length and its first field are 44.
    if (record.size() != placementBytes || qFromLittleEndian<qint32>(record.constData()) != placementBytes)
        return false;
    const auto field = [&](int index) { return qFromLittleEndian<qint32>(record.constData() + index * 4); };
    if (toolBar.isWindow())
        toolBar.setGeometry(QRect(QPoint(field(7), field(8)), QPoint(field(9) - 1, field(10) - 1)));
    toolBar.setVisible(field(2) != 0);
    return true;
}

bool ScriptToolBars::saveState(const QToolBar &toolBar, const QString &name)
{
    // Each save overwrites any earlier record under the same name, and true is returned whatever
    // the write does.
    m_registry.writeBinary(RegistryStandIn::currentUserRoot(), stateKey + name, stateName, placementRecord(toolBar));
    return true;
}

bool ScriptToolBars::restoreState(QToolBar &toolBar, const QString &name)
{
    const std::optional<QByteArray> record =
        m_registry.readBinary(RegistryStandIn::currentUserRoot(), stateKey + name, stateName);
    // A missing or rejected record leaves the toolbar unchanged; true is returned in every case.
    if (record)
        applyPlacement(toolBar, *record);
    return true;
}

void ScriptToolBars::saveAll()
{
    saveState(*m_main, QStringLiteral("Main"));
    // Script toolbars are found through their globals entries; the one holding m_main is skipped,
    // since the main toolbar was saved above even when no Main object exists.
    for (const QString &key : m_globals.keys()) {
        if (!key.startsWith(globalPrefix))
            continue;
        const auto toolBar = std::dynamic_pointer_cast<CXToolBar>(m_globals.get(key).value_or(ScriptValue()).object());
        if (toolBar && toolBar->toolBar() && toolBar->toolBar() != m_main)
            saveState(*toolBar->toolBar(), toolBar->name());
    }
}

} // namespace tovan
