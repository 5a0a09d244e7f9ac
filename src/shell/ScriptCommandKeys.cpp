#include "ScriptCommandKeys.h"

#include "app/DocumentTypeRegistry.h"
#include "objects/Command.h"
#include "shell/EditorWindow.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QToolBar>

#include <string_view>

namespace tovan {

namespace {

constexpr Qt::KeyboardModifiers boundModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// The key a symbol is typed with on a common (US) keyboard, when that needs Shift: "!" is Shift+1.
int unshiftedKey(int symbol)
{
    static constexpr std::string_view shifted = "!@#$%^&*()_+{}|:\"<>?~";
    static constexpr std::string_view plain = "1234567890-=[]\\;',./`";
    const size_t at = symbol < 0x80 ? shifted.find(char(symbol)) : std::string_view::npos;
    return at == std::string_view::npos ? 0 : plain[at];
}

// The keys a key event may stand for, most exact first: keypad keys carry their own modifier, Shift+Tab arrives as
// Backtab, and a symbol typed with Shift ("!") answers to a binding of the symbol without Shift and to one of its
// key with Shift ("Shift+1").
QList<int> candidateKeys(const QKeyEvent &event)
{
    int key = event.key();
    Qt::KeyboardModifiers modifiers = event.modifiers() & boundModifiers;
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    QList<int> keys{QKeyCombination(modifiers, Qt::Key(key)).toCombined()};
    const bool symbol = key > Qt::Key_Space && key <= Qt::Key_AsciiTilde && !QChar(key).isLetterOrNumber();
    if (symbol && modifiers.testFlag(Qt::ShiftModifier)) {
        keys << QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key)).toCombined();
        if (const int unshifted = unshiftedKey(key))
            keys << QKeyCombination(modifiers, Qt::Key(unshifted)).toCombined();
    }
    return keys;
}

// Whether the widget is part of the window: inside it, or inside one of its floating docks or toolbars.
bool partOfWindow(const QWidget *window, const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget == window)
            return true;
        if (widget->isWindow() && !qobject_cast<const QDockWidget *>(widget) && !qobject_cast<const QToolBar *>(widget))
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
    : QObject(parent), m_types(types), m_runner(environment)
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
    connect(&widget, &QObject::destroyed, this,
            [this] { m_bound.remove_if([](const Bound &bound) { return !bound.widget; }); });
}

bool ScriptCommandKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Accepting the override request keeps the key from the menus' shortcuts and from the editor's own handling;
    // the key press that follows then runs the command.
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && watched->isWidgetType()) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        // A command its update script disables leaves the key to the menus and the editor.
        const std::optional<Binding> binding = bindingFor(key, static_cast<QWidget *>(watched));
        const std::shared_ptr<CXCommand> command = binding ? commandFor(*binding) : nullptr;
        const bool approved = type == QEvent::KeyPress && binding && m_approved == binding;
        m_approved.reset();
        if (command && (approved || isEnabled(*command, binding->number))) {
            event->accept();
            if (type == QEvent::KeyPress)
                run(*command, binding->number);
            else
                m_approved = binding;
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

std::shared_ptr<CXCommand> ScriptCommandKeys::commandFor(const Binding &binding) const
{
    const CommandTable::Entry *entry = binding.table->find(binding.number);
    return entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
}

bool ScriptCommandKeys::isEnabled(const CXCommand &command, int number)
{
    return m_runner.isEnabled(command, number);
}

void ScriptCommandKeys::run(const CXCommand &command, int number)
{
    m_runner.run(command, number);
}

} // namespace tovan
