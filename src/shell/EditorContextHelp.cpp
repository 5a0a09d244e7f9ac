/*
 * Builds the F1 Context Help action for the editor area and the Help menu, and maps an editor to
 * its help script. Built-in editor classes use a fixed script name, and any other class uses its
 * document type name. The action runs the script through the handler cache only when the cache
 * resolves it.
 */
#include "EditorContextHelp.h"

#include "scripting/ScriptHandlerCache.h"
#include "shell/EditorWindow.h"
#include "shell/FileCommands.h"

#include <QAction>
#include <QMenu>

namespace tovan {

QString contextHelpScript(const QString &editorClass, const QString &documentTypeName)
{
    static const QHash<QString, QString> fixed{
        {QStringLiteral("CHtmlEdit"), QStringLiteral("htmlContextHelp")},
        {QStringLiteral("CJavaSourceEdit"), QStringLiteral("javaContextHelp")},
        {QStringLiteral("CJScriptEdit"), QStringLiteral("JavascriptContextHelp")},
        {QStringLiteral("CScriptEdit"), QStringLiteral("scriptContextHelp")},
        {QStringLiteral("CTextEdit"), QStringLiteral("textContextHelp")},
        {QStringLiteral("CVrmlEdit"), QStringLiteral("vrmlContextHelp")},
        {QStringLiteral("COutputEdit"), QStringLiteral("OutputContextHelp")},
    };
    // "CTextEdit" gives "Help/textContextHelp.script"; an unlisted class whose type is named
    // "Perl" gives "Help/PerlContextHelp.script".
    return QStringLiteral("Help/") + fixed.value(editorClass, documentTypeName + QStringLiteral("ContextHelp"))
         + QStringLiteral(".script");
}

void addEditorContextHelp(QMenu &helpMenu, QWidget &editorArea, FileCommands &files, ScriptHandlerCache &handlers)
{
    auto *help = new QAction(QStringLiteral("Context &Help"), &editorArea);
    help->setStatusTip(QStringLiteral("Displays help for active editor"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    // Only while an editor window has the focus: the output panel answers F1 itself.
    help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    help->setData(40180);
    // Added to the editor area so the widget-with-children shortcut context limits F1 to that
    // area.
    editorArea.addAction(help);
    helpMenu.addAction(help);
    QObject::connect(help, &QAction::triggered, &editorArea, [&files, &handlers] {
        EditorWindow *window = files.activeEditor();
        if (!window)
            return;
        const QString script =
            contextHelpScript(window->document().editorClass(), window->document().documentTypeName());
        // An unresolved script name does nothing, with no message.
        if (!handlers.resolve(script).isEmpty())
            handlers.doCommand(script, 0, ScriptValue());
    });
}

} // namespace tovan
