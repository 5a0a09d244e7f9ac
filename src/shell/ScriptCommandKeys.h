#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <list>

class QAction;
class QKeySequence;
class QMdiArea;
class QWidget;

namespace tovan {

class CommandTable;
class DocumentTypeRegistry;
class EditorWindow;
class ScriptEnvironment;

// Runs script commands by number and gives their keys to the windows: every editor window the keys of its
// document type, the output panel those of the output type (while the focus is in it), the main window its own
// (anywhere in it). A table's keys are rebuilt when it is marked dirty, the next time a window that uses it comes
// forward, takes the focus or is given a key. Where an editor window or the panel binds the same key as the main
// window, theirs wins: the main window's action for that key stands aside while the focus is inside them. A bound
// key reaches its command before the focused editor can take it as typing or navigation.
class ScriptCommandKeys : public QObject
{
    Q_OBJECT
public:
    ScriptCommandKeys(DocumentTypeRegistry &types, ScriptEnvironment &environment, QObject *parent = nullptr);
    ~ScriptCommandKeys() override;

    void attachMainWindow(QWidget &window);
    // Editor windows of the area's document types, from now on and already open ones.
    void attachEditorWindow(EditorWindow &window);
    void attachOutputPanel(QWidget &panel);

    // A command number that reached a window using `table`: a script command of the table runs (after its DoUpdate,
    // when it has one, allowed it); numbers that are not the table's, and built-in commands, are left alone.
    // Whether a script command ran.
    bool dispatch(CommandTable &table, int number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Bound
    {
        QPointer<QWidget> widget;
        CommandTable *table = nullptr;
        Qt::ShortcutContext context = Qt::WidgetWithChildrenShortcut;
        int builtRevision = -1;
        QList<QAction *> actions;
    };

    void attach(QWidget &widget, CommandTable *table, Qt::ShortcutContext context);
    void refresh(Bound &bound);
    void rebuild(Bound &bound);
    void focusChanged(QWidget *now);
    // The main window's keys stand aside for those of the editor window or panel that holds the focus.
    void yieldMainKeysTo(QWidget *focus);
    // Whether an enabled key action of a window around the focus answers the key.
    bool bindsKey(const QKeySequence &key, QWidget *focus) const;

    DocumentTypeRegistry &m_types;
    ScriptEnvironment &m_environment;
    std::list<Bound> m_bound;
    // Bumped each time a dirty table is taken up, so every widget of the table rebuilds once.
    QHash<const CommandTable *, int> m_revisions;
};

} // namespace tovan
