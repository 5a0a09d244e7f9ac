#include "ScriptCommandKeys.h"

#include "app/DocumentTypeRegistry.h"
#include "objects/CmdUI.h"
#include "objects/Command.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "shell/EditorWindow.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>

namespace tovan {

namespace {

constexpr Qt::KeyboardModifiers boundModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// The keys a key event may stand for, most exact first: Shift+Tab arrives as Backtab, keypad keys carry their own
// modifier, and a symbol typed with Shift ("!") also answers to its binding without Shift.
QList<int> candidateKeys(const QKeyEvent &event)
{
    int key = event.key();
    Qt::KeyboardModifiers modifiers = event.modifiers() & boundModifiers;
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    QList<int> keys{QKeyCombination(modifiers, Qt::Key(key)).toCombined()};
    const bool symbol = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !QChar(key).isLetterOrNumber();
    if (symbol && modifiers.testFlag(Qt::ShiftModifier))
        keys << QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key)).toCombined();
    return keys;
}

// Whether the widget is part of the window: inside it, or inside one of its floating docks.
bool partOfWindow(const QWidget *window, const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget == window)
            return true;
        if (widget->isWindow() && !qobject_cast<const QDockWidget *>(widget))
            return false;
    }
    return false;
}

bool inside(const QWidget *outer, const QWidget *widget)
{
    return outer && widget && (outer == widget || outer->isAncestorOf(widget));
}

} // namespace

ScriptCommandKeys::ScriptCommandKeys(DocumentTypeRegistry &types, ScriptEnvironment &environment, QObject *parent)
    : QObject(parent), m_types(types), m_environment(environment)
{
    qApp->installEventFilter(this);
}

ScriptCommandKeys::~ScriptCommandKeys() = default;

void ScriptCommandKeys::attachMainWindow(QWidget &window)
{
    attach(window, &m_types.mainWindowCommands(), true);
}

void ScriptCommandKeys::attachEditorWindow(EditorWindow &window)
{
    if (CEditorMultiDocTemplate *type = m_types.typeNamed(window.document().documentTypeName()))
        attach(window, &type->commands(), false);
}

void ScriptCommandKeys::attachOutputPanel(QWidget &panel)
{
    if (CEditorMultiDocTemplate *output = m_types.outputType())
        attach(panel, &output->commands(), false);
}

void ScriptCommandKeys::attach(QWidget &widget, CommandTable *table, bool wholeWindow)
{
    m_bound.push_back(Bound{&widget, table, wholeWindow});
    connect(&widget, &QObject::destroyed, this, [this] { m_bound.remove_if([](const Bound &bound) { return !bound.widget; }); });
}

bool ScriptCommandKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Accepting the override request keeps the key from the menus' shortcuts and from the editor's own handling;
    // the key press that follows then runs the command.
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && watched->isWidgetType()) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (const std::optional<Binding> binding = bindingFor(key, static_cast<QWidget *>(watched))) {
            event->accept();
            if (type == QEvent::KeyPress)
                run(*binding);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<ScriptCommandKeys::Binding> ScriptCommandKeys::bindingFor(const QKeyEvent &key, QWidget *target)
{
    // The editor window or panel around the target comes before the main window.
    for (bool wholeWindow : {false, true})
        for (Bound &bound : m_bound) {
            if (bound.wholeWindow != wholeWindow || !bound.widget)
                continue;
            const bool reaches = wholeWindow ? partOfWindow(bound.widget, target) : inside(bound.widget, target);
            if (!reaches)
                continue;
            if (const std::optional<int> number = lookUp(bound, key))
                return Binding{bound.table, *number};
        }
    return std::nullopt;
}

std::optional<int> ScriptCommandKeys::lookUp(Bound &bound, const QKeyEvent &key)
{
    int &revision = m_revisions[bound.table];
    if (bound.table->acceleratorsDirty()) {
        ++revision;
        bound.table->acceleratorsRebuilt();
    }
    if (bound.readRevision != revision) {
        reread(bound);
        bound.readRevision = revision;
    }
    for (int candidate : candidateKeys(key))
        if (const auto found = bound.numberByKey.constFind(candidate); found != bound.numberByKey.cend())
            return *found;
    return std::nullopt;
}

void ScriptCommandKeys::reread(Bound &bound)
{
    bound.numberByKey.clear();
    for (const auto &[number, entry] : bound.table->entries()) {
        const auto command = std::dynamic_pointer_cast<CXCommand>(entry.command);
        // A built-in command's own key stays with the built-in command.
        if (command && !command->isBuiltIn() && !command->key().isEmpty())
            bound.numberByKey.insert(command->key().combination().toCombined(), number);
    }
}

void ScriptCommandKeys::run(const Binding &binding)
{
    const CommandTable::Entry *entry = binding.table->find(binding.number);
    const auto command = entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    if (!command)
        return;
    ScriptHandlerCache &handlers = m_environment.handlers();
    const QString script = handlers.resolve(command->path());
    if (command->runAsync() && !script.isEmpty()) {
        CXScript::runAsynchronously(m_environment, script);
        return;
    }
    const auto state = std::make_shared<CXCmdUI>(binding.number);
    handlers.doUpdate(command->path(), state);
    if (state->enabled().value_or(true))
        handlers.doCommand(command->path(), binding.number, command->cookie());
}

} // namespace tovan
