#pragma once

#include "shell/ScriptCommandRunner.h"

#include <QHash>
#include <QKeyCombination>
#include <QObject>
#include <QPointer>

#include <list>
#include <memory>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tovan {

class CommandTable;
class CXCommand;
class DocumentTypeRegistry;
class EditorWindow;
class ScriptEnvironment;

// Runs script commands from their keys: a key given to an editor window looks in its document type's commands, one
// given to the output panel in the output type's, and then, for anything in the main window, in the main window's
// own. A bound key is taken before the shortcuts of the menus and before the focused editor can take it as typing
// or navigation, so a script may rebind any key. A table whose keys changed is read again the next time a key is
// looked up in it.
class ScriptCommandKeys : public QObject
{
    Q_OBJECT
public:
    ScriptCommandKeys(DocumentTypeRegistry &types, ScriptEnvironment &environment, QObject *parent = nullptr);
    ~ScriptCommandKeys() override;

    void attachMainWindow(QWidget &window);
    void attachEditorWindow(EditorWindow &window);
    void attachOutputPanel(QWidget &panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding
    {
        CommandTable *table = nullptr;
        int number = 0;
        friend bool operator==(const Binding &, const Binding &) = default;
    };
    struct Bound
    {
        QPointer<QWidget> widget;
        CommandTable *table = nullptr;
        bool wholeWindow = false; // the main window: its keys reach every widget of it, floating docks too
        int readRevision = -1;
        QHash<int, int> numberByKey; // QKeyCombination::toCombined() -> command number
    };

    void attach(QWidget &widget, CommandTable *table, bool wholeWindow);
    // The command a key given to `target` runs; none when no table around it binds the key.
    std::optional<Binding> bindingFor(const QKeyEvent &key, QWidget *target);
    std::optional<int> lookUp(Bound &bound, const QKeyEvent &key);
    void reread(Bound &bound);
    std::shared_ptr<CXCommand> commandFor(const Binding &binding) const;
    // Whether the command's update script (when it has one) lets it run now.
    bool isEnabled(const CXCommand &command, int number);
    void run(const CXCommand &command, int number);

    DocumentTypeRegistry &m_types;
    ScriptCommandRunner m_runner;
    std::list<Bound> m_bound;
    // The command whose key was taken at the override request: the key press that follows runs it without asking
    // its update script again.
    std::optional<Binding> m_approved;
    // Bumped each time a dirty table is taken up, so every widget of the table reads it again once.
    QHash<const CommandTable *, int> m_revisions;
};

} // namespace tovan
