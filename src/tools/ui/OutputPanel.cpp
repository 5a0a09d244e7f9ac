#include "OutputPanel.h"

#include "tools/OutputPanelSink.h"
#include "tools/SourceLocationOpener.h"
#include "tools/ui/OutputEditPanel.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace tovan {

namespace {

// Longer output lines are cut in the status bar, which shows one line of limited width.
constexpr qsizetype kStatusEchoLength = 200;
// The newest line with text is looked for among this many last lines.
constexpr int kStatusEchoLines = 4;

} // namespace

OutputPanel::OutputPanel(OutputPanelSink &sink, std::unique_ptr<SourceLocationOpener> opener, QWidget *parent)
    : QDockWidget(QStringLiteral("Output Panel"), parent)
    , m_sink(sink)
    , m_view(new COutputEditPanel(sink.document(), std::move(opener), this))
    , m_nextError(new QAction(QStringLiteral("&Next Error"), this))
    , m_previousError(new QAction(QStringLiteral("&Previous Error"), this))
    , m_clear(new QAction(QStringLiteral("C&lear Output"), this))
    , m_contextHelp(new QAction(QStringLiteral("Context &Help"), this))
{
    // The main window saves and restores its docks' places by object name.
    setObjectName(QStringLiteral("OutputPanel"));
    setWidget(m_view);

    m_nextError->setShortcut(QKeySequence(Qt::Key_F4));
    m_previousError->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    connect(m_nextError, &QAction::triggered, this, [this] { stepToError(ErrorNavigator::Direction::Next); });
    connect(m_previousError, &QAction::triggered, this, [this] { stepToError(ErrorNavigator::Direction::Previous); });
    connect(m_clear, &QAction::triggered, this, &OutputPanel::clearOutput);
    // F1 asks about the output only while the panel has the focus; elsewhere it belongs to the editor windows.
    m_contextHelp->setShortcut(QKeySequence(Qt::Key_F1));
    m_contextHelp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_contextHelp, &QAction::triggered, this, &OutputPanel::contextHelpRequested);
    // With a selection the view takes F1 itself.
    connect(m_view, &COutputEdit::contextHelpRequested, this, &OutputPanel::contextHelpRequested);

    // Copy and Select All show their keys, which the view handles itself while it has the focus.
    auto *copy = new QAction(QStringLiteral("&Copy\t") + QKeySequence(QKeySequence::Copy).toString(), this);
    auto *selectAll
        = new QAction(QStringLiteral("Select &All\t") + QKeySequence(QKeySequence::SelectAll).toString(), this);
    connect(copy, &QAction::triggered, m_view, &CSourceEdit::copy);
    connect(selectAll, &QAction::triggered, m_view, &CSourceEdit::selectAll);
    auto separator = [this] {
        auto *action = new QAction(this);
        action->setSeparator(true);
        return action;
    };
    m_view->addActions({copy, selectAll, separator(), m_nextError, m_previousError, separator(), m_clear, separator(),
                        m_contextHelp});
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(m_view, &CSourceEdit::statusText, this, &OutputPanel::statusText);
    connect(&sink.document(), &COutputDoc::appended, this, &OutputPanel::echoWhileHidden);
    m_sink.attachPanel();
}

OutputPanel::~OutputPanel()
{
    m_sink.detachPanel();
}

void OutputPanel::addTo(QMenu &menu)
{
    menu.addActions({m_nextError, m_previousError, m_clear});
}

void OutputPanel::clearOutput()
{
    m_sink.clear();
}

void OutputPanel::stepToError(ErrorNavigator::Direction direction)
{
    COutputEdit &target = m_errorStepTarget ? m_errorStepTarget() : *m_view;
    target.goToError(direction);
}

void OutputPanel::echoWhileHidden()
{
    if (isVisible())
        return;
    const LineStore &lines = m_sink.document().lines();
    const int stop = std::max(lines.lineCount() - kStatusEchoLines, 0);
    for (int index = lines.lineCount() - 1; index >= stop; --index) {
        const QByteArrayView text = lines.lineAt(index)->text();
        if (!text.trimmed().isEmpty()) {
            emit statusText(QString::fromUtf8(text).left(kStatusEchoLength));
            return;
        }
    }
}

} // namespace tovan
