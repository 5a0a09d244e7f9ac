/*
 * Acts on the active editor window when it has an output view. Default and Mirror switch the
 * document's membership and mirroring in the panel's default output list, and Copy puts the
 * document's selection or caret line in the panel. The menu's aboutToShow refreshes enabled and
 * checked states from that list, so the check marks follow the list rather than the actions' own
 * toggling. Each added window with an output view joins the defaults and is forgotten when
 * destroyed.
 */
#include "OutputEditorCommands.h"

#include "editor/SourceDoc.h"
#include "editor/ui/SourceEdit.h"
#include "shell/EditorWindow.h"
#include "shell/FileCommands.h"
#include "tools/OutputPanelSink.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace tovan {

OutputEditorCommands::OutputEditorCommands(FileCommands &files, OutputPanelSink &panel, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_panel(panel)
    , m_copy(new QAction(QStringLiteral("&Copy"), this))
    , m_default(new QAction(QStringLiteral("&Default"), this))
    , m_mirror(new QAction(QStringLiteral("&Mirror"), this))
{
    m_copy->setStatusTip(QStringLiteral("Copies the selection or the caret line to the output panel"));
    m_default->setStatusTip(QStringLiteral("Sends all output to this document as well"));
    m_mirror->setStatusTip(QStringLiteral("Repeats in the output panel what is written to this document"));
    m_default->setCheckable(true);
    m_mirror->setCheckable(true);
    connect(m_copy, &QAction::triggered, this, &OutputEditorCommands::copyToPanel);
    // The argument is the action's new checked state; the refresh afterwards realigns the check
    // mark with the list, also when no document is active.
    connect(m_default, &QAction::triggered, this, [this](bool member) {
        if (CSourceDoc *document = activeOutputDocument())
            m_panel.defaultOutputs().setMember(*document, member);
        updateActions();
    });
    connect(m_mirror, &QAction::triggered, this, [this](bool mirror) {
        if (CSourceDoc *document = activeOutputDocument())
            m_panel.defaultOutputs().setMirror(*document, mirror);
        updateActions();
    });
    // Every added window arrives here; joinDefaults keeps only those with an output view.
    connect(&m_files.documents(), &DocumentManager::windowAdded, this, &OutputEditorCommands::joinDefaults);
}

void OutputEditorCommands::addTo(QMenu &menu)
{
    menu.addAction(m_copy);
    menu.addAction(m_default);
    menu.addAction(m_mirror);
    connect(&menu, &QMenu::aboutToShow, this, &OutputEditorCommands::updateActions);
}

void OutputEditorCommands::joinDefaults(EditorWindow *window)
{
    if (!window->outputView())
        return;
    CSourceDoc &document = window->document();
    // A newly opened output document takes untargeted output from the start.
    m_panel.defaultOutputs().setMember(document, true);
    // The window owns its document: once it is gone the document is never written to again.
    connect(window, &QObject::destroyed, this, [this, &document] { m_panel.defaultOutputs().forget(document); });
}

void OutputEditorCommands::updateActions()
{
    const CSourceDoc *document = activeOutputDocument();
    const DefaultOutputList &defaults = m_panel.defaultOutputs();
    for (QAction *action : {m_copy, m_default, m_mirror})
        action->setEnabled(document != nullptr);
    // The marks are read back from the list, so a toggle with no active document does not stay
    // checked.
    m_default->setChecked(document && defaults.contains(*document));
    m_mirror->setChecked(document && defaults.mirrors(*document));
}

CSourceDoc *OutputEditorCommands::activeOutputDocument() const
{
    EditorWindow *window = m_files.activeEditor();
    if (!window || !window->outputView())
        return nullptr;
    return &window->document();
}

void OutputEditorCommands::copyToPanel()
{
    CSourceDoc *document = activeOutputDocument();
    if (!document)
        return;
    // A non-null output document means an active editor exists, so this dereference follows the
    // check above.
    const EditController &controller = m_files.activeEditor()->view().controller();
    const TextPosition anchor = controller.anchor();
    const TextPosition caret = controller.caret();
    QString text;
    // The ends are ordered, so a selection made backwards copies the same text; a failed read
    // gives empty text.
    if (anchor != caret) {
        text = QString::fromUtf8(document->getText({std::min(anchor, caret), std::max(anchor, caret)}).value_or(""));
    } else if (const LineRecord *line = document->lines().lineAt(caret.line)) {
        text = QString::fromUtf8(line->text()) + QStringLiteral("\r\n");
    }
    // Clearing first leaves only the copied text in the panel, even when it is empty.
    m_panel.clear();
    // The panel alone: the document itself may be one of the default outputs.
    m_panel.writeToPanel({text, OutputKind::Text, {}});
}

} // namespace tovan
