/*
 * Turns an output editor's lines into jumps to the places they name. A double-click or an error
 * step asks the ErrorNavigator where a line leads. The navigator shares this editor's document and
 * the opener this editor owns. When a line leads somewhere, the line is selected, scrolled into
 * view and ledToPlace is emitted. F1 with a selection is kept from the window's shortcuts and
 * turned into a help request for the output.
 */
#include "OutputEdit.h"

#include "editor/SourceDoc.h"
#include "editor/ui/SyntaxSetup.h"
#include "tools/SourceLocationOpener.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

namespace tovan {

namespace {

// Lines kept between a revealed line and the top or bottom edge of the window; revealLine scrolls
// whenever a line comes closer than this.
constexpr int kRevealInset = 2;

} // namespace

// m_opener must be set before m_navigator binds a reference to it, which the member order in the
// header provides.
COutputEdit::COutputEdit(CSourceDoc &document, std::unique_ptr<SourceLocationOpener> opener, QWidget *parent)
    : CSourceEdit(document, parent)
    , m_opener(std::move(opener))
    , m_navigator(document, *m_opener)
{
}

COutputEdit::~COutputEdit() = default;

void COutputEdit::followOutputFont(const SyntaxSetup &syntax)
{
    const QFont uncoloured = font();
    // The font as it was before any output font is captured once, so each settings change derives
    // from the same base and not from the last font applied.
    const auto apply = [this, &syntax, uncoloured] { setFont(syntax.outputFont(uncoloured)); };
    apply();
    connect(&syntax, &SyntaxSetup::changed, this, apply);
}

bool COutputEdit::navigateLine(int lineIndex)
{
    if (!m_navigator.navigate(lineIndex))
        return false;
    selectLine(lineIndex);
    emit ledToPlace();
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
        emit ledToPlace();
    }
    // A wrap and a search without any hit both beep and report continuing from the end.
    if (step.wrapped || !step.hit) {
        QApplication::beep();
        emit statusText(next ? QStringLiteral("Continuing with first error")
                             : QStringLiteral("Continuing with last error"));
    }
    if (step.hit)
        return true;
    // The next step starts again from the end it would wrap to.
    const int line = next ? 0 : document().lines().lineCount() - 1;
    putCaret({line, 0});
    revealLine(line);
    return false;
}

void COutputEdit::selectLine(int lineIndex)
{
    const LineRecord *line = document().lines().lineAt(lineIndex);
    // An index outside the store gives a null record, and the selection is then empty at column 0.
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

// F1 without a selection is the main window's ordinary help key.
bool COutputEdit::asksForHelp(const QKeyEvent &event) const
{
    return event.key() == Qt::Key_F1 && event.modifiers() == Qt::NoModifier
           && controller().anchor() != controller().caret();
}

bool COutputEdit::event(QEvent *event)
{
    // Accepting ShortcutOverride keeps a window-wide F1 shortcut from taking the key, so it
    // arrives in keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride && asksForHelp(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return CSourceEdit::event(event);
}

void COutputEdit::keyPressEvent(QKeyEvent *event)
{
    if (asksForHelp(*event)) {
        emit contextHelpRequested();
        return;
    }
    CSourceEdit::keyPressEvent(event);
}

void COutputEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        CSourceEdit::mouseDoubleClickEvent(event);
        return;
    }
    // The line is taken from the document position under the pressed point.
    const int lineIndex = positionAt(event->position().toPoint()).line;
    // A line that leads nowhere is selected all the same.
    if (!navigateLine(lineIndex))
        selectLine(lineIndex);
}

} // namespace tovan
