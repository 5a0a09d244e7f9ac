#include "ScriptCommandKeys.h"

#include "app/DocumentTypeRegistry.h"
#include "objects/CmdUI.h"
#include "objects/Command.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "shell/EditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

namespace tovan {

namespace {

bool holdsFocus(const QWidget *widget, const QWidget *focus)
{
    return widget && focus && (widget == focus || widget->isAncestorOf(focus));
}

} // namespace

ScriptCommandKeys::ScriptCommandKeys(DocumentTypeRegistry &types, ScriptEnvironment &environment, QObject *parent)
    : QObject(parent), m_types(types), m_environment(environment)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
    qApp->installEventFilter(this);
}

ScriptCommandKeys::~ScriptCommandKeys() = default;

void ScriptCommandKeys::attachMainWindow(QWidget &window)
{
    attach(window, &m_types.mainWindowCommands(), Qt::WindowShortcut);
}

void ScriptCommandKeys::attachEditorWindow(EditorWindow &window)
{
    CEditorMultiDocTemplate *type = m_types.typeNamed(window.document().documentTypeName());
    if (!type)
        return;
    attach(window, &type->commands(), Qt::WidgetWithChildrenShortcut);
    // Coming forward is when a window takes up its type's changed keys.
    connect(&window, &QMdiSubWindow::aboutToActivate, this, [this, &window] { focusChanged(&window); });
}

void ScriptCommandKeys::attachOutputPanel(QWidget &panel)
{
    if (CEditorMultiDocTemplate *output = m_types.outputType())
        attach(panel, &output->commands(), Qt::WidgetWithChildrenShortcut);
}

void ScriptCommandKeys::attach(QWidget &widget, CommandTable *table, Qt::ShortcutContext context)
{
    Bound &bound = m_bound.emplace_back(Bound{&widget, table, context});
    connect(&widget, &QObject::destroyed, this, [this](QObject *gone) {
        m_bound.remove_if([gone](const Bound &entry) { return entry.widget == gone || !entry.widget; });
    });
    refresh(bound);
    yieldMainKeysTo(QApplication::focusWidget());
}

void ScriptCommandKeys::refresh(Bound &bound)
{
    int &revision = m_revisions[bound.table];
    if (bound.table->acceleratorsDirty()) {
        ++revision;
        bound.table->acceleratorsRebuilt();
    }
    if (bound.builtRevision != revision)
        rebuild(bound);
    bound.builtRevision = revision;
}

void ScriptCommandKeys::rebuild(Bound &bound)
{
    qDeleteAll(std::exchange(bound.actions, {}));
    CommandTable *table = bound.table;
    for (const auto &[number, entry] : table->entries()) {
        const auto command = std::dynamic_pointer_cast<CXCommand>(entry.command);
        // A built-in command's own key stays with the built-in command.
        if (!command || command->isBuiltIn() || command->key().isEmpty())
            continue;
        auto *action = new QAction(command->name(), bound.widget);
        action->setShortcut(QKeySequence(command->key().combination()));
        action->setShortcutContext(bound.context);
        action->setStatusTip(command->description());
        action->setToolTip(command->toolTip());
        connect(action, &QAction::triggered, this, [this, table, number = number] { dispatch(*table, number); });
        bound.widget->addAction(action);
        bound.actions << action;
    }
}

void ScriptCommandKeys::focusChanged(QWidget *now)
{
    for (Bound &bound : m_bound)
        if (holdsFocus(bound.widget, now))
            refresh(bound);
    yieldMainKeysTo(QApplication::focusWidget());
}

void ScriptCommandKeys::yieldMainKeysTo(QWidget *focus)
{
    QList<QKeySequence> taken;
    for (const Bound &bound : m_bound)
        if (bound.context != Qt::WindowShortcut && holdsFocus(bound.widget, focus))
            for (const QAction *action : bound.actions)
                taken << action->shortcut();
    for (const Bound &bound : m_bound)
        if (bound.context == Qt::WindowShortcut)
            for (QAction *action : bound.actions)
                action->setEnabled(!taken.contains(action->shortcut()));
}

bool ScriptCommandKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Left unaccepted, the override request lets the shortcut map have the key before the editor.
    if (event->type() == QEvent::ShortcutOverride) {
        // A key press is when the windows around the focus ask for their keys: changed tables are taken up first.
        QWidget *focus = QApplication::focusWidget();
        focusChanged(focus);
        return bindsKey(QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()), focus);
    }
    return QObject::eventFilter(watched, event);
}

bool ScriptCommandKeys::bindsKey(const QKeySequence &key, QWidget *focus) const
{
    for (const Bound &bound : m_bound)
        if (holdsFocus(bound.widget, focus))
            for (const QAction *action : bound.actions)
                if (action->isEnabled() && action->shortcut() == key)
                    return true;
    return false;
}

bool ScriptCommandKeys::dispatch(CommandTable &table, int number)
{
    if (!table.dispatches(number))
        return false;
    const auto command = std::dynamic_pointer_cast<CXCommand>(table.find(number)->command);
    if (!command || command->isBuiltIn())
        return false;
    ScriptHandlerCache &handlers = m_environment.handlers();
    const QString script = handlers.resolve(command->path());
    if (command->runAsync() && !script.isEmpty())
        return CXScript::runAsynchronously(m_environment, script);
    const auto state = std::make_shared<CXCmdUI>(number);
    handlers.doUpdate(command->path(), state);
    if (!state->enabled().value_or(true))
        return false;
    return handlers.doCommand(command->path(), number, command->cookie());
}

} // namespace tovan
