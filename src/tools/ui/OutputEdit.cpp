#include "OutputEdit.h"

#include "tools/OutputDoc.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

namespace tovan {

namespace {

constexpr int kLeftMargin = 10;
constexpr int kTopMargin = 2;
constexpr int kRevealInset = 2;

} // namespace

COutputEdit::COutputEdit(COutputDoc &document, SourceLocationOpener &opener, QWidget *parent)
    : CSourceEdit(document, parent)
    , m_navigator(document, opener)
{
    setShowLineNumbers(false);
    setViewportMargins(kLeftMargin, kTopMargin, 0, 0);
    connect(&document, &COutputDoc::appended, this, &COutputEdit::followAppend);
    connect(&document, &COutputDoc::cleared, this, &COutputEdit::afterClear);
}

COutputDoc &COutputEdit::outputDocument() const
{
    return static_cast<COutputDoc &>(document());
}

// The auto-scroll rule: when the end lies below the window, scroll it into sight if it was in sight before, if the
// user always wants that, or for process events and session output.
void COutputEdit::followAppend(int lastLineBefore, bool followEnd)
{
    const int first = firstVisibleRow();
    const int rows = fullyVisibleRows();
    const bool endWasVisible = lastLineBefore - first < rows + 1;
    const LineStore &store = outputDocument().lines();
    const int last = store.lineCount() - 1;
    if (followEnd)
        controller().setSelection({last, store.lineAt(last)->length()}, {last, store.lineAt(last)->length()});
    documentChanged();
    const int below = last - first - rows;
    if (below >= 0 && (endWasVisible || m_alwaysAutoScroll || followEnd))
        verticalScrollBar()->setValue(first + below + 1);
}

void COutputEdit::afterClear()
{
    controller().setSelection({0, 0}, {0, 0});
    documentChanged();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

bool COutputEdit::navigateLine(int lineIndex)
{
    if (!m_navigator.navigate(lineIndex))
        return false;
    selectLine(lineIndex);
    return true;
}

bool COutputEdit::goToError(ErrorNavigator::Direction direction)
{
    const bool next = direction == ErrorNavigator::Direction::Next;
    const TextPosition anchor = controller().anchor();
    const TextPosition caret = controller().caret();
    int start = caret.line;
    if (anchor != caret)
        start = std::min(anchor, caret).line + (next ? 1 : -1);
    const ErrorNavigator::Step step = m_navigator.step(start, direction);
    if (step.hit) {
        selectLine(*step.hit);
        revealLine(*step.hit);
    }
    if (step.wrapped || !step.hit) {
        QApplication::beep();
        emit statusText(next ? QStringLiteral("Continuing with first error") : QStringLiteral("Continuing with last error"));
    }
    if (step.hit)
        return true;
    // The next step starts again from the end it would wrap to.
    const LineStore &store = outputDocument().lines();
    const int line = next ? 0 : store.lineCount() - 1;
    putCaret({line, 0});
    revealLine(line);
    return false;
}

void COutputEdit::selectLine(int lineIndex)
{
    const LineRecord *line = outputDocument().lines().lineAt(lineIndex);
    controller().setSelection({lineIndex, 0}, {lineIndex, line ? line->length() : 0});
    viewport()->update();
    emit caretMoved(controller().caret());
}

void COutputEdit::putCaret(TextPosition position)
{
    controller().setSelection(position, position);
    viewport()->update();
    emit caretMoved(controller().caret());
}

void COutputEdit::revealLine(int lineIndex)
{
    const int first = firstVisibleRow();
    const int rows = fullyVisibleRows();
    if (lineIndex < first + kRevealInset || lineIndex >= first + rows - kRevealInset)
        verticalScrollBar()->setValue(lineIndex - kRevealInset);
}

bool COutputEdit::event(QEvent *event)
{
    // Copying and selecting in the panel act on the panel, not on the active editor window the menus serve.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return CSourceEdit::event(event);
}

void COutputEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        CSourceEdit::mouseDoubleClickEvent(event);
        return;
    }
    const int lineIndex = positionAt(event->position().toPoint()).line;
    // A line that leads nowhere is selected all the same.
    if (!navigateLine(lineIndex))
        selectLine(lineIndex);
}

} // namespace tovan
