#include "OutputEditPanel.h"

#include "tools/OutputDoc.h"
#include "tools/SourceLocationOpener.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace tovan {

namespace {

constexpr int kLeftMargin = 10;
constexpr int kTopMargin = 2;

} // namespace

COutputEditPanel::COutputEditPanel(COutputDoc &document, std::unique_ptr<SourceLocationOpener> opener,
                                   QWidget *parent)
    : COutputEdit(document, std::move(opener), parent)
{
    setShowLineNumbers(false);
    setViewportMargins(kLeftMargin, kTopMargin, 0, 0);
    connect(&document, &COutputDoc::appended, this, &COutputEditPanel::followAppend);
    connect(&document, &COutputDoc::cleared, this, &COutputEditPanel::afterClear);
}

// The auto-scroll rule: when the end lies below the window, scroll it into sight if it was in sight before, if the
// user always wants that, or for process events and session output.
void COutputEditPanel::followAppend(int lastLineBefore, bool followEnd)
{
    const int first = firstVisibleRow();
    const int rows = fullyVisibleRows();
    const bool endWasVisible = lastLineBefore - first < rows + 1;
    const LineStore &store = document().lines();
    const int last = store.lineCount() - 1;
    if (followEnd)
        controller().setSelection({last, store.lineAt(last)->length()}, {last, store.lineAt(last)->length()});
    documentChanged();
    const int below = last - first - rows;
    if (below >= 0 && (endWasVisible || m_alwaysAutoScroll || followEnd))
        verticalScrollBar()->setValue(first + below + 1);
}

void COutputEditPanel::afterClear()
{
    putCaret({0, 0});
    documentChanged();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

bool COutputEditPanel::event(QEvent *event)
{
    // Copying and selecting in the panel act on the panel, not on the active editor window the menus serve.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return COutputEdit::event(event);
}

} // namespace tovan
