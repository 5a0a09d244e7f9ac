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
    : QObject(parent), m_files(files), m_panel(panel), m_copy(new QAction(QStringLiteral("&Copy"), this))
{
    m_copy->setStatusTip(QStringLiteral("Copies the selection or the caret line to the output panel"));
    connect(m_copy, &QAction::triggered, this, &OutputEditorCommands::copyToPanel);
}

void OutputEditorCommands::addTo(QMenu &menu)
{
    menu.addAction(m_copy);
    connect(&menu, &QMenu::aboutToShow, this, [this] { m_copy->setEnabled(activeOutputDocument() != nullptr); });
}

CSourceDoc *OutputEditorCommands::activeOutputDocument() const
{
    EditorWindow *window = m_files.activeEditor();
    if (!window || window->document().editorClass() != QLatin1StringView("COutputEdit"))
        return nullptr;
    return &window->document();
}

void OutputEditorCommands::copyToPanel()
{
    CSourceDoc *document = activeOutputDocument();
    if (!document)
        return;
    const EditController &controller = m_files.activeEditor()->view().controller();
    const TextPosition anchor = controller.anchor();
    const TextPosition caret = controller.caret();
    QString text;
    if (anchor != caret) {
        text = QString::fromUtf8(document->getText({std::min(anchor, caret), std::max(anchor, caret)}).value_or(""));
    } else if (const LineRecord *line = document->lines().lineAt(caret.line)) {
        text = QString::fromUtf8(line->text()) + QStringLiteral("\r\n");
    }
    m_panel.clear();
    m_panel.output(text, OutputKind::Text);
}

} // namespace tovan
