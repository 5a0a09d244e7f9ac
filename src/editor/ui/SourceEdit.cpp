/*
 * Shows and edits one CSourceDoc in a scroll area. The vertical scroll bar counts rows of the
 * LineStore, which rowOfLine and lineOfRow map to and from line indexes, and the horizontal one
 * counts monospaced display columns. Each user request runs between before() and after(). before()
 * snapshots the change count, anchor, caret and overwrite mode, and after() compares against it,
 * scrolls the caret into view, repaints and emits signals. Painting decodes each row through
 * DisplayLine and colours it from SyntaxColouring when a SyntaxSetup is attached. Three timers
 * blink the caret, repeat a drag outside the window, and bring the colouring forward when idle.
 */
#include "SourceEdit.h"

#include "editor/DelimiterMatch.h"
#include "editor/EditHistory.h"
#include "editor/FoldCommands.h"
#include "editor/LineStore.h"
#include "editor/Reformat.h"
#include "editor/SourceDoc.h"
#include "editor/SyntaxColouring.h"
#include "editor/ui/ClipboardMime.h"
#include "editor/ui/DisplayLine.h"
#include "editor/ui/FoldBox.h"
#include "editor/ui/SyntaxSetup.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <utility>

namespace tovan {

namespace {

constexpr int kTextPadding = 4;      // pixels between the margin (or the window's edge) and the text
// Milliseconds between the repeated drag steps while the pressed mouse is outside the window.
constexpr int kAutoScrollInterval = 50;
// Width in pixels of the insert-mode caret; overwrite mode uses a whole character cell (see
// caretRect).
constexpr int kInsertCaretWidth = 2;
// Lines whose carry state one idle turn brings forward: a few milliseconds of scanning.
constexpr int kIdleColouringLines = 20000;

QFont editorFont()
{
    // If this family is not installed, the Monospace hint and fixed pitch steer Qt's font matching
    // to another monospaced font.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

int digitCount(int number)
{
    // Counts decimal digits: 9 gives 1, 10 gives 2, 1234 gives 4. Zero and negative numbers give
    // 1.
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

bool isNavigationKey(int key)
{
    // isViewKey claims these keys whatever modifiers are held, because Shift and Ctrl variants
    // select and jump.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool isPlainEditingKey(int key)
{
    // These keys count as view keys only without Ctrl, Alt or Meta; isViewKey checks the modifiers
    // before asking.
    switch (key) {
    case Qt::Key_Insert:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

CSourceEdit::CSourceEdit(CSourceDoc &document, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_controller(document, *this)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    // No automatic fill: paintEvent fills the exposed rectangle itself with the style's background
    // colour.
    viewport()->setAutoFillBackground(false);
    setFont(editorFont());
    // Called directly so the cell width and row height are set before the first layout or paint.
    updateFontMetrics();
    restartCaretBlink();
    m_controller.setTypingHooks(&m_typing);
    // Changes made outside this view arrive through changedOutside and are merged by
    // scheduleOutsideChange.
    connect(&m_controller.history(), &EditHistory::changedOutside, this, &CSourceEdit::scheduleOutsideChange);
}

// Scripts may change the outline many times in one call: the view catches up once per event-loop turn.
void CSourceEdit::scheduleOutsideChange()
{
    // exchange returns the old flag. A second call before the queued lambda runs sees true and
    // returns, so many changes in one turn cause one documentChanged.
    if (std::exchange(m_outsideChangePending, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        // The flag is cleared before documentChanged, so a change raised inside it schedules
        // another turn instead of being lost.
        m_outsideChangePending = false;
        documentChanged();
    }, Qt::QueuedConnection);
}

CSourceEdit::~CSourceEdit() = default;

const LineStore &CSourceEdit::lines() const
{
    return m_controller.lines();
}

DisplayLine CSourceEdit::displayLine(int index) const
{
    const LineRecord *line = lines().lineAt(index);
    // An index with no line gives an empty DisplayLine, so callers may ask about lines past the
    // end.
    return DisplayLine(line ? line->text() : QByteArrayView(), m_controller.settings().tabWidth);
}

int CSourceEdit::rowOfLine(int index) const
{
    const LineRecord *line = lines().lineAt(index);
    return line ? lines().rowOf(*line) : 0;
}

int CSourceEdit::lineOfRow(int row) const
{
    // std::clamp needs ordered bounds; max(lastRow, 0) keeps them ordered when lastRow() is below
    // 0.
    const LineRecord *line = lines().lineAtRow(std::clamp(row, 0, std::max(lines().lastRow(), 0)));
    return line ? lines().indexOf(*line) : 0;
}

// --- settings and geometry

void CSourceEdit::setShowLineNumbers(bool show)
{
    if (show == m_showLineNumbers)
        return;
    m_showLineNumbers = show;
    updateScrollBars();
    viewport()->update();
}

void CSourceEdit::setTabWidth(int width)
{
    // The width lives in the controller's settings, which every DisplayLine construction reads;
    // widths below 1 become 1.
    m_controller.settings().tabWidth = std::max(width, 1);
    viewport()->update();
}

void CSourceEdit::setSyntax(SyntaxSetup *setup)
{
    if (setup == m_syntax)
        return;
    if (m_syntax)
        disconnect(m_syntax, nullptr, this, nullptr);
    // The font is captured only when going from no setup to a setup. Removing the setup later then
    // restores the font used before any syntax font was applied.
    if (!m_syntax)
        m_uncolouredFont = font();
    m_syntax = setup;
    m_scanner.reset();
    m_colouring.reset();
    // With no scanner, chooseScanner cannot take its early return, so the next call always builds
    // one.
    m_language = SyntaxLanguage::PlainText;
    if (m_syntax) {
        connect(m_syntax, &SyntaxSetup::changed, this, [this] {
            applySyntaxFont();
            viewport()->update();
        });
        // UniqueConnection stops repeated setSyntax calls from stacking document connections; the
        // disconnect above only covers the old setup's signals.
        connect(&document(), &CEditorsDoc::documentTypeChanged, this, &CSourceEdit::chooseScanner,
                Qt::UniqueConnection);
        // A document without a type is coloured by its extension, which Save As may change.
        connect(&document(), &CEditorsDoc::captionChanged, this, &CSourceEdit::chooseScanner, Qt::UniqueConnection);
        chooseScanner();
    }
    applySyntaxFont();
    viewport()->update();
}

void CSourceEdit::chooseScanner()
{
    if (!m_syntax)
        return;
    const SyntaxLanguage language = syntaxLanguageFor(document().editorClass(), document().path());
    // The same language with a scanner already built means nothing to rebuild, so a caption change
    // that keeps the extension costs nothing.
    if (m_scanner && language == m_language)
        return;
    m_language = language;
    // The colouring was built on the old scanner, so it is destroyed before that scanner is
    // replaced.
    m_colouring.reset();
    m_scanner = SyntaxScanner::create(language, m_syntax->keywords(), m_syntax->styles());
    // States another scanner left in the lines mean nothing to this one.
    SyntaxColouring::invalidate(m_controller.document().lines());
    // The new colouring starts with every line invalid; paintEvent then starts the idle timer,
    // because the valid prefix is shorter than the document.
    m_colouring = std::make_unique<SyntaxColouring>(m_controller.document().lines(), *m_scanner);
    viewport()->update();
}

void CSourceEdit::applySyntaxFont()
{
    // When the font actually changes, Qt sends FontChange, and changeEvent recomputes the metrics
    // and the scroll ranges.
    setFont(m_syntax ? m_syntax->editorFont(m_uncolouredFont) : m_uncolouredFont);
}

QColor CSourceEdit::styleColour(const SyntaxStyle &style, const QColor &uncoloured) const
{
    // Style colours apply only while styling is switched on; otherwise the palette colour the
    // caller passed is used.
    return m_syntax->isStyleOn() ? SyntaxSetup::toColor(style.colour) : uncoloured;
}

QColor CSourceEdit::textColour(const ColorRun &run) const
{
    // Runs without a style take the plain-text style. This is reached only while a colouring
    // exists, and chooseScanner creates one only with m_syntax set.
    const SyntaxStyle &style = run.style ? *run.style : m_syntax->styles().plainText();
    return styleColour(style, palette().text().color());
}

void CSourceEdit::updateFontMetrics()
{
    const QFontMetrics metrics(font());
    // The width of "M" is the cell of every character. The floor of 1 protects the divisions in
    // visibleColumns and positionAt.
    m_charWidth = std::max(metrics.horizontalAdvance(QLatin1Char('M')), 1);
    m_rowHeight = std::max(metrics.lineSpacing(), 1);
    m_ascent = metrics.ascent();
    // Scroll values are in rows and columns, not pixels, so one step moves one row or one column.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

void CSourceEdit::setCodeFolding(bool on)
{
    if (on == m_codeFolding)
        return;
    m_codeFolding = on;
    updateScrollBars();
    viewport()->update();
}

int CSourceEdit::foldZoneWidth() const
{
    return m_codeFolding ? FoldBoxGeometry::forCharacterWidth(m_charWidth).zone : 0;
}

int CSourceEdit::marginWidth() const
{
    // The fold boxes, then the number, a ":" and one character's gap before the text.
    return foldZoneWidth() + (m_showLineNumbers ? (digitCount(lines().lineCount()) + 2) * m_charWidth : 0);
}

int CSourceEdit::textLeft() const
{
    return marginWidth() + kTextPadding;
}

int CSourceEdit::visibleColumns() const
{
    // Only whole columns count, and never fewer than 1.
    return std::max((viewport()->width() - textLeft()) / m_charWidth, 1);
}

int CSourceEdit::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

int CSourceEdit::fullyVisibleRows() const
{
    // A partly visible bottom row is not counted, and the result is never below 1.
    return std::max(viewport()->height() / m_rowHeight, 1);
}

void CSourceEdit::updateScrollBars()
{
    const int rows = fullyVisibleRows();
    verticalScrollBar()->setPageStep(rows);
    // The maximum lets the last row reach the window's bottom: with lastRow 99 and 30 rows shown,
    // the range is 0 to 70.
    verticalScrollBar()->setRange(0, std::max(lines().lastRow() + 1 - rows, 0));
    const int columns = visibleColumns();
    // m_widestCaretColumn only grows, in ensureCaretVisible, so the range keeps room for any
    // column the caret has shown, plus the store's margin.
    const int widest = std::max(lines().widthExtent(), m_widestCaretColumn + LineStore::kWidthExtentMargin);
    horizontalScrollBar()->setPageStep(columns);
    horizontalScrollBar()->setRange(0, std::max(widest - columns, 0));
}

void CSourceEdit::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CSourceEdit::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateFontMetrics();
}

void CSourceEdit::scrollContentsBy(int, int)
{
    // Scroll values are read at paint time, so scrolling repaints the viewport instead of shifting
    // pixels.
    viewport()->update();
}

int CSourceEdit::caretColumn() const
{
    return displayLine(m_controller.caret().line).columnOf(m_controller.caret().character);
}

QRect CSourceEdit::caretRect() const
{
    // Relative to the window's top row; it is negative or past the bottom when the caret is off
    // screen.
    const int row = rowOfLine(m_controller.caret().line) - firstVisibleRow();
    const int x = textLeft() + (caretColumn() - horizontalScrollBar()->value()) * m_charWidth;
    const int width = m_controller.isOverwriteMode() ? m_charWidth : kInsertCaretWidth;
    return QRect(x, row * m_rowHeight, width, m_rowHeight);
}

TextPosition CSourceEdit::positionAt(QPoint point) const
{
    // Points above or below the text clamp to the first or last row.
    const int row = std::clamp(firstVisibleRow() + point.y() / m_rowHeight, 0, std::max(lines().lastRow(), 0));
    const int index = lineOfRow(row);
    // A click lands on the nearer edge of the character under it.
    const int x = point.x() - textLeft() + m_charWidth / 2;
    // With 8-pixel cells, a click 11 pixels into the text gives (11 + 4) / 8 = column 1, and one
    // at 3 pixels gives column 0. Clicks left of the text give the first visible column.
    const int column = std::max(x, 0) / m_charWidth + horizontalScrollBar()->value();
    return {index, displayLine(index).byteAtColumn(column)};
}

void CSourceEdit::ensureCaretVisible()
{
    const int caretRow = rowOfLine(m_controller.caret().line);
    const int first = firstVisibleRow();
    const int rows = fullyVisibleRows();
    // The vertical scroll is the smallest that brings the caret's row fully into view.
    if (caretRow < first)
        verticalScrollBar()->setValue(caretRow);
    else if (caretRow >= first + rows)
        verticalScrollBar()->setValue(caretRow - rows + 1);

    const int column = caretColumn();
    if (column > m_widestCaretColumn) {
        m_widestCaretColumn = column;
        updateScrollBars();
    }
    const int firstColumn = horizontalScrollBar()->value();
    const int columns = visibleColumns();
    // A caret off to the left is placed a quarter window from the left edge. One off to the right
    // lands three quarters across: with 80 columns and the caret at column 100, the value becomes
    // 40.
    if (column < firstColumn)
        horizontalScrollBar()->setValue(std::max(column - columns / 4, 0));
    else if (column >= firstColumn + columns)
        horizontalScrollBar()->setValue(column - columns * 3 / 4);
}

void CSourceEdit::updateRows(int firstRow, int lastRow)
{
    // Callers may pass the rows in either order.
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    // Rows above the window give a negative top; the viewport clips the update to what is on
    // screen.
    const int top = (firstRow - firstVisibleRow()) * m_rowHeight;
    const int bottom = (lastRow - firstVisibleRow() + 1) * m_rowHeight;
    viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

// --- painting

void CSourceEdit::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const SyntaxStyleTable *styles = m_syntax ? &m_syntax->styles() : nullptr;
    painter.fillRect(event->rect(), styles ? styleColour(styles->defaultBackground(), palette().base().color())
                                           : palette().base().color());
    const LineStore &store = lines();
    const int margin = marginWidth();
    if (margin > 0)
        painter.fillRect(QRect(0, event->rect().top(), margin, event->rect().height()),
                         styles ? styleColour(styles->marginBackground(), palette().window().color())
                                : palette().window().color());

    const bool selecting = m_controller.hasSelection();
    const TextRange selection = m_controller.selection();
    const int first = firstVisibleRow();
    // Only rows the exposed rectangle touches are painted, and none past the document's last row;
    // the background fill covers the rest.
    const int firstPainted = event->rect().top() / m_rowHeight;
    const int lastPainted = std::min(event->rect().bottom() / m_rowHeight, store.lastRow() - first);
    // Reset on each paint, so the count covers only the latest paint.
    m_linesReadByLastPaint = 0;
    for (int onScreen = firstPainted; onScreen <= lastPainted; ++onScreen) {
        // Never null here, because onScreen is capped at lastRow() - first.
        const LineRecord *line = store.lineAtRow(first + onScreen);
        ++m_linesReadByLastPaint;
        const int index = store.indexOf(*line);
        const int y = onScreen * m_rowHeight;
        paintRow(painter, *line, index, y, selecting ? &selection : nullptr);
        if (m_showLineNumbers)
            paintLineNumber(painter, index, y);
        if (m_codeFolding && store.hasChildren(*line))
            drawFoldBox(painter, FoldBoxGeometry::forCharacterWidth(m_charWidth).boxInRow(y, m_rowHeight),
                        !line->isExpanded(), 1);
    }
    if (m_syntax && m_syntax->showsOverlay())
        paintOverlay(painter);
    // A zero-interval timer fires when the event loop is idle. timerEvent stops it once
    // bringForwardSome reports no more, and a later paint restarts it if lines are still
    // uncoloured.
    if (m_colouring && store.colouringValidUpTo() < store.lineCount() && !m_colourTimer.isActive())
        m_colourTimer.start(0, this);

    if (m_caretShown && hasFocus()) {
        const QRect caret = caretRect();
        // A caret scrolled off to the left would fall in the margin, so it is not painted there.
        if (caret.left() >= textLeft() - kInsertCaretWidth)
            painter.fillRect(caret, m_controller.isOverwriteMode() ? palette().highlight() : palette().text());
    }
}

void CSourceEdit::paintRow(QPainter &painter, const LineRecord &line, int index, int y, const TextRange *selection)
{
    const DisplayLine display(line.text(), m_controller.settings().tabWidth);
    const int firstColumn = horizontalScrollBar()->value();
    const int left = textLeft();
    // One extra column, so a partly visible column at the right edge is drawn too.
    const int columns = visibleColumns() + 1;
    const auto drawBytes = [&](int from, int to) {
        // Segments break at tabs, and each is drawn at its own column, so tab gaps are skipped.
        for (const DisplayLine::Segment &segment : display.segments(firstColumn, columns, from, to))
            painter.drawText(left + (segment.column - firstColumn) * m_charWidth, y + m_ascent, segment.text.toString());
    };
    const auto drawText = [&] { drawBytes(0, std::numeric_limits<int>::max()); };

    painter.save();
    // The clip keeps text scrolled to the left from drawing over the margin.
    painter.setClipRect(QRect(left, y, viewport()->width() - left, m_rowHeight));
    if (m_colouring) {
        // m_runs is a member reused for every row. Each run is drawn in its colour over its own
        // byte range.
        m_colouring->colourLine(index, m_runs);
        for (const ColorRun &run : m_runs) {
            painter.setPen(textColour(run));
            drawBytes(run.start, run.start + run.length);
        }
    } else {
        painter.setPen(palette().text().color());
        drawText();
    }
    if (selection && index >= selection->start.line && index <= selection->end.line) {
        // The first line of a selection starts at the selection's character; lines after it start
        // at column 0.
        const int startColumn = index == selection->start.line ? display.columnOf(selection->start.character) : 0;
        // A selection that goes on past the line's end shows one selected blank after it.
        const int endColumn = index == selection->end.line ? display.columnOf(selection->end.character)
                                                           : display.columnCount() + 1;
        if (endColumn > startColumn) {
            const QRect selected(left + (startColumn - firstColumn) * m_charWidth, y,
                                 (endColumn - startColumn) * m_charWidth, m_rowHeight);
            const SyntaxStyleTable *styles = m_syntax ? &m_syntax->styles() : nullptr;
            painter.fillRect(selected, styles ? SyntaxSetup::toColor(styles->selectionBackgroundColour)
                                              : palette().highlight().color());
            // The selected text is drawn again over the fill, clipped to the selected cells and to
            // the row, in the selection colour.
            painter.setClipRect(selected, Qt::IntersectClip);
            painter.setPen(styles ? SyntaxSetup::toColor(styles->selectionTextColour)
                                  : palette().highlightedText().color());
            drawText();
        }
    }
    painter.restore();
}

void CSourceEdit::paintLineNumber(QPainter &painter, int index, int y)
{
    // The number is right-aligned in the strip between the fold zone and the one-character gap
    // before the text.
    const QRect numberRect(foldZoneWidth(), y, marginWidth() - foldZoneWidth() - m_charWidth, m_rowHeight);
    painter.setPen(m_syntax ? styleColour(m_syntax->styles().lineNumbers(), palette().windowText().color())
                            : palette().windowText().color());
    painter.drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(index + 1) + u':');
}

void CSourceEdit::paintOverlay(QPainter &painter)
{
    // A vertical line at the column overlayCharOffset() names, drawn only when it falls within the
    // text area.
    const int x = textLeft() + (m_syntax->overlayCharOffset() - horizontalScrollBar()->value()) * m_charWidth;
    if (x < textLeft() || x >= viewport()->width())
        return;
    painter.setPen(palette().mid().color());
    painter.drawLine(x, 0, x, viewport()->height());
}

// --- caret blinking

void CSourceEdit::restartCaretBlink()
{
    m_caretShown = true;
    const int flashTime = QApplication::cursorFlashTime();
    // A flash time of 0 or less means no blinking: the timer stops and the caret stays shown.
    // Otherwise the caret toggles every half period.
    if (flashTime > 0 && hasFocus())
        m_caretTimer.start(flashTime / 2, this);
    else
        m_caretTimer.stop();
}

void CSourceEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
    // Only the caret's rectangle is repainted on focus changes.
    viewport()->update(caretRect());
}

void CSourceEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_caretTimer.stop();
    viewport()->update(caretRect());
}

void CSourceEdit::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_caretTimer.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update(caretRect());
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        dragTo(m_dragPoint);
    } else if (event->timerId() == m_colourTimer.timerId()) {
        // The timer stops when there is no colouring or when bringForwardSome returns false.
        if (!m_colouring || !m_colouring->bringForwardSome(kIdleColouringLines))
            m_colourTimer.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// --- requests

CSourceEdit::Before CSourceEdit::before() const
{
    // The snapshot after() compares with, to tell edits, caret and selection moves, and mode
    // changes apart.
    return {m_controller.history().changeCount(), m_controller.anchor(), m_controller.caret(),
            m_controller.isOverwriteMode()};
}

template <typename Request>
void CSourceEdit::perform(Request &&request)
{
    const Before state = before();
    request();
    after(state);
}

// Redraws what a request changed: the whole window after an edit or a change of the selection, otherwise only
// the rows the caret left and entered.
void CSourceEdit::after(const Before &before)
{
    // Edits are detected by the history's change count, not by comparing text.
    const bool edited = m_controller.history().changeCount() != before.changeCount;
    const bool selectionChanged = m_controller.anchor() != before.anchor || m_controller.caret() != before.caret;
    if (edited)
        updateScrollBars();
    const int firstBefore = firstVisibleRow();
    const int columnBefore = horizontalScrollBar()->value();
    if (edited || selectionChanged)
        ensureCaretVisible();
    // Every request restarts the blink, so the caret is shown right after a key or click.
    restartCaretBlink();
    const bool scrolled = firstVisibleRow() != firstBefore || horizontalScrollBar()->value() != columnBefore;
    const bool hadSelection = before.anchor != before.caret;
    // Anything but a plain caret move repaints the whole window. A plain move repaints the rows
    // between the old and new caret: from row 5 to row 8 updates rows 5 to 8.
    if (edited || scrolled || hadSelection || m_controller.hasSelection()) {
        viewport()->update();
    } else {
        // The old caret's line may be gone after the request, for example after an undo; row 0 is
        // used then.
        const int oldRow = lines().lineAt(before.caret.line) ? rowOfLine(before.caret.line) : 0;
        updateRows(oldRow, rowOfLine(m_controller.caret().line));
    }
    if (m_controller.isOverwriteMode() != before.overwrite)
        emit overwriteModeChanged(m_controller.isOverwriteMode());
    if (edited)
        emit textEdited();
    if (edited || selectionChanged)
        emit caretMoved(m_controller.caret());
}

void CSourceEdit::cut()
{
    perform([this] {
        // Nothing reaches the clipboard when cut returns nothing. The clipboard takes ownership of
        // the released mime data.
        if (std::optional<ClipboardText> removed = m_controller.cut())
            QGuiApplication::clipboard()->setMimeData(toMimeData(*removed).release());
    });
}

void CSourceEdit::copy()
{
    if (m_controller.hasSelection())
        QGuiApplication::clipboard()->setMimeData(toMimeData(m_controller.copy()).release());
}

void CSourceEdit::paste()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // Clipboards with neither text nor the line-bytes format are ignored, with no request run.
    if (!mime || (!mime->hasText() && !mime->hasFormat(QString::fromLatin1(kLineBytesMimeType))))
        return;
    // Decoded before perform, so the request only inserts.
    const ClipboardText clipboard = fromMimeData(*mime);
    perform([&] { m_controller.paste(clipboard); });
}

void CSourceEdit::deleteSelection()
{
    perform([this] { m_controller.deleteSelection(); });
}

void CSourceEdit::selectAll()
{
    perform([this] {
        const int last = lines().lineCount() - 1;
        // Selects to the end of the last line; this needs the store to hold at least one line.
        m_controller.setSelection({0, 0}, {last, lines().lineAt(last)->length()});
    });
}

void CSourceEdit::undo()
{
    perform([this] { m_controller.undo(); });
}

void CSourceEdit::redo()
{
    perform([this] { m_controller.redo(); });
}

void CSourceEdit::repeat()
{
    perform([this] { m_controller.repeat(); });
}

void CSourceEdit::goToLine(int number)
{
    // runJump leaves context rows around the target line.
    runJump([&] { m_controller.goToLine(number); });
}

bool CSourceEdit::colourRuns(int lineIndex, std::vector<ColorRun> &runs)
{
    // Returns false and leaves runs untouched when there is no colouring or no such line.
    if (!m_colouring || !document().lines().lineAt(lineIndex))
        return false;
    m_colouring->colourLine(lineIndex, runs);
    return true;
}

void CSourceEdit::scrollToLine(int lineIndex)
{
    const LineStore &lines = document().lines();
    const int row = lines.rowOfIndexNearest(std::clamp(lineIndex, 0, lines.lineCount() - 1));
    // The ranges are refreshed first, so setValue is not cut off by a stale maximum.
    updateScrollBars();
    verticalScrollBar()->setValue(std::max(row, 0));
    horizontalScrollBar()->setValue(0);
}

void CSourceEdit::runCommand(const std::function<void()> &command)
{
    perform(command);
}

void CSourceEdit::runJump(const std::function<void()> &command)
{
    const int firstBefore = firstVisibleRow();
    perform(command);
    const int row = rowOfLine(m_controller.caret().line);
    const int rows = fullyVisibleRows();
    // The context is jumpContextRows, capped at half the window less one row. A target off screen
    // is centred: row 100 in a 30-row window makes row 85 the first.
    const int context = std::min(jumpContextRows, std::max(rows - 1, 0) / 2);
    int first = firstBefore;
    if (row < firstBefore || row >= firstBefore + rows)
        first = row - rows / 2;
    else if (row < firstBefore + context)
        first = row - context;
    else if (row > firstBefore + rows - 1 - context)
        first = row - rows + 1 + context;
    verticalScrollBar()->setValue(first); // the scroll bar keeps it within the document
}

void CSourceEdit::foldAtCaret()
{
    perform([this] { FoldCommands::foldAtCaret(m_controller); });
}

void CSourceEdit::unfoldAtCaret()
{
    perform([this] { FoldCommands::unfoldAtCaret(m_controller); });
}

void CSourceEdit::foldAll()
{
    perform([this] { FoldCommands::foldAll(m_controller); });
}

void CSourceEdit::unfoldAll()
{
    perform([this] { FoldCommands::unfoldAll(m_controller); });
}

void CSourceEdit::removeCodeFolding()
{
    perform([this] { FoldCommands::removeAll(m_controller); });
}

bool CSourceEdit::reformat()
{
    bool changed = false;
    perform([&] { changed = tovan::reformat(m_controller, indentLanguageOf(m_controller)); });
    return changed;
}

bool CSourceEdit::selectsDelimiter() const
{
    const TextRange range = m_controller.selection();
    // A delimiter selection is exactly one byte on a single line.
    if (range.start.line != range.end.line || range.end.character != range.start.character + 1)
        return false;
    const LineRecord *line = lines().lineAt(range.start.line);
    const char c = line ? line->text()[range.start.character] : '\0';
    const EditSettings &settings = m_controller.settings();
    return settings.startDelimiters.contains(c) || settings.endDelimiters.contains(c);
}

std::optional<TextPosition> CSourceEdit::matchingDelimiter() const
{
    const TextRange range = m_controller.selection();
    // The selection is the delimiter, or, with none, the character after the caret.
    const EditSettings &settings = m_controller.settings();
    // Java files match delimiters by Java rules; every other language uses the JavaScript rules.
    const CodeLanguage language
        = indentLanguageOf(m_controller) == SyntaxLanguage::Java ? CodeLanguage::Java : CodeLanguage::JavaScript;
    return findMatchingDelimiter(lines(), range.start, settings.startDelimiters, settings.endDelimiters, language);
}

void CSourceEdit::goToDelimiter()
{
    const std::optional<TextPosition> match = matchingDelimiter();
    if (!match) {
        showStatus(QStringLiteral("Delimiter not found"));
        return;
    }
    // The match is selected as one byte and scrolled into view with context.
    runJump([&] { m_controller.setSelection(*match, {match->line, match->character + 1}); });
}

void CSourceEdit::selectToDelimiter()
{
    const std::optional<TextPosition> match = matchingDelimiter();
    if (!match) {
        showStatus(QStringLiteral("Delimiter not found"));
        return;
    }
    const TextPosition from = m_controller.selection().start;
    // Both delimiters are in the selection, whichever way it goes.
    runJump([&] {
        // From (2,4) to a match at (7,0), the selection is (2,4)–(7,1). When the match comes
        // first, the anchor moves past the starting delimiter, so the selection covers it and the
        // caret ends on the match.
        if (*match < from)
            m_controller.setSelection({from.line, from.character + 1}, *match);
        else
            m_controller.setSelection(from, {match->line, match->character + 1});
    });
}

void CSourceEdit::documentChanged()
{
    updateScrollBars();
    viewport()->update();
    emit textEdited();   // the Undo and search commands look at the document again
}

// --- EditorFeedback

void CSourceEdit::beep()
{
    QApplication::beep();
}

void CSourceEdit::showStatus(const QString &text)
{
    emit statusText(text);
}

void CSourceEdit::readOnlyEditRefused()
{
    emit readOnlyEditAttempted();
}

// --- keyboard

bool CSourceEdit::isTypedText(const QKeyEvent &event)
{
    // Ctrl and Meta rule out typed text; Alt is not rejected here.
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    // Surrogates pass, so characters outside the Basic Multilingual Plane count as typed.
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
}

// Keys the view handles itself even where a menu or window shortcut names the same key.
bool CSourceEdit::isViewKey(const QKeyEvent &event)
{
    if (isNavigationKey(event.key()))
        return true;
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return isPlainEditingKey(event.key()) || isTypedText(event);
}

bool CSourceEdit::event(QEvent *event)
{
    // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress to this view instead of
    // firing a shortcut bound to it.
    if (event->type() == QEvent::ShortcutOverride && isViewKey(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

// Tab indents; it never moves the focus out of the editor.
bool CSourceEdit::focusNextPrevChild(bool)
{
    return false;
}

void CSourceEdit::keyPressEvent(QKeyEvent *event)
{
    // The standard sequences go to their own methods, which run their own before/after where they
    // need it.
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else {
        const Before state = before();
        // moveByKey runs first for every other key, so typing also clears the goal column.
        bool handled = moveByKey(*event) || editByKey(*event);
        if (!handled && isTypedText(*event)) {
            typeText(event->text());
            handled = true;
        }
        if (!handled) {
            // Unhandled keys go to the base class without after(), so nothing is repainted or
            // emitted for them.
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        after(state);
    }
    event->accept();
}

bool CSourceEdit::moveByKey(const QKeyEvent &event)
{
    const bool extend = event.modifiers() & Qt::ShiftModifier;
    const bool control = event.modifiers() & Qt::ControlModifier;
    const bool vertical = event.key() == Qt::Key_Up || event.key() == Qt::Key_Down || event.key() == Qt::Key_PageUp
        || event.key() == Qt::Key_PageDown;
    if (!vertical)
        m_goalColumn = -1;
    switch (event.key()) {
    case Qt::Key_Left:
        control ? moveWord(false, extend) : moveCharacter(false, extend);
        return true;
    case Qt::Key_Right:
        control ? moveWord(true, extend) : moveCharacter(true, extend);
        return true;
    case Qt::Key_Up:
        moveRows(-1, extend);
        return true;
    case Qt::Key_Down:
        moveRows(1, extend);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int page = event.key() == Qt::Key_PageUp ? -fullyVisibleRows() : fullyVisibleRows();
        // The text moves by a page and the caret stays at its place in the window.
        verticalScrollBar()->setValue(firstVisibleRow() + page);
        moveRows(page, extend);
        return true;
    }
    case Qt::Key_Home:
        control ? moveToDocumentEdge(false, extend) : moveTo({m_controller.caret().line, 0}, extend);
        return true;
    case Qt::Key_End:
        if (control)
            moveToDocumentEdge(true, extend);
        else
            moveTo({m_controller.caret().line, lines().lineAt(m_controller.caret().line)->length()}, extend);
        return true;
    default:
        return false;
    }
}

bool CSourceEdit::editByKey(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Insert:
        // after() notices the toggle against the snapshot and emits overwriteModeChanged.
        m_controller.setOverwriteMode(!m_controller.isOverwriteMode());
        return true;
    case Qt::Key_Tab:
        m_controller.tab();
        return true;
    case Qt::Key_Backtab:
        m_controller.backTab();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_controller.newLine();
        return true;
    case Qt::Key_Backspace:
        m_controller.backspace();
        return true;
    case Qt::Key_Delete:
        m_controller.deleteForward();
        return true;
    case Qt::Key_Escape:
        // Escape asks the controller to complete a word.
        m_controller.completeWord();
        return true;
    default:
        return false;
    }
}

// One character at a time, so that typing joins and splits its undo steps as it does from the keyboard.
void CSourceEdit::typeText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate and the low one after it are one character, sent together as one 4-byte
        // UTF-8 sequence. A lone high surrogate at the end is sent alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        m_controller.typeCharacter(text.mid(i, length).toUtf8());
        i += length - 1;
    }
}

void CSourceEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Pre-edit text is ignored; only committed text is typed, as one request.
    if (!event->commitString().isEmpty()) {
        const Before state = before();
        typeText(event->commitString());
        after(state);
    }
    event->accept();
}

QVariant CSourceEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The input method places its window from the caret rectangle.
        return caretRect();
    case Qt::ImFont:
        return font();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- caret moves

void CSourceEdit::moveTo(TextPosition position, bool extend)
{
    m_controller.moveCaret(position, extend);
}

void CSourceEdit::moveCharacter(bool forward, bool extend)
{
    const TextPosition caret = m_controller.caret();
    if (!extend && m_controller.hasSelection()) {
        // An arrow without Shift first collapses the selection to its side.
        const TextRange selection = m_controller.selection();
        moveTo(forward ? selection.end : selection.start, false);
        return;
    }
    const DisplayLine display = displayLine(caret.line);
    // Inside the line, the caret steps by whole characters, so a multi-byte UTF-8 character is
    // crossed in one move.
    if (forward ? caret.character < display.byteLength() : caret.character > 0) {
        moveTo({caret.line, forward ? display.nextBoundary(caret.character) : display.previousBoundary(caret.character)},
               extend);
        return;
    }
    // At a line's edge, the caret goes to the start or end of the next or previous row's line; at
    // the document's edges nothing happens.
    const int row = rowOfLine(caret.line) + (forward ? 1 : -1);
    if (row < 0 || row > lines().lastRow())
        return;
    const int index = lineOfRow(row);
    moveTo({index, forward ? 0 : lines().lineAt(index)->length()}, extend);
}

void CSourceEdit::moveWord(bool forward, bool extend)
{
    const TextPosition caret = m_controller.caret();
    const DisplayLine display = displayLine(caret.line);
    // At the line's edge, the word move becomes a character move.
    if (forward ? caret.character >= display.byteLength() : caret.character == 0) {
        moveCharacter(forward, extend);   // across the line break
        return;
    }
    moveTo({caret.line, forward ? display.wordStartAfter(caret.character) : display.wordStartBefore(caret.character)},
           extend);
}

void CSourceEdit::moveRows(int rows, bool extend)
{
    // The goal column lasts across vertical moves: going down from column 40 over a 10-column line
    // lands at column 40 again on a longer line.
    if (m_goalColumn < 0)
        m_goalColumn = caretColumn();
    const int row = std::clamp(rowOfLine(m_controller.caret().line) + rows, 0, std::max(lines().lastRow(), 0));
    const int index = lineOfRow(row);
    // byteAtColumn rounds to the nearer character boundary, so a tab or short line never splits a
    // character.
    moveTo({index, displayLine(index).byteAtColumn(m_goalColumn)}, extend);
}

void CSourceEdit::moveToDocumentEdge(bool end, bool extend)
{
    if (!end) {
        moveTo({0, 0}, extend);
        return;
    }
    // The last row's line, not the last index, so a folded tail is not entered.
    const int index = lineOfRow(lines().lastRow());
    moveTo({index, lines().lineAt(index)->length()}, extend);
}

// --- mouse

void CSourceEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_goalColumn = -1;
    // A click in the fold strip toggles that row's line. It neither moves the caret nor starts a
    // drag.
    if (event->position().x() < foldZoneWidth()) {
        const int row = firstVisibleRow() + int(event->position().y()) / m_rowHeight;
        // Clicks below the last row do nothing.
        if (row <= lines().lastRow())
            perform([&] { FoldCommands::toggle(m_controller, lineOfRow(row)); });
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const TextPosition position = positionAt(event->position().toPoint());
    perform([&] { moveTo(position, extend); });
    // The drag starts after the caret is placed, so a Shift-click extends the selection and a
    // plain click starts a new one.
    m_dragging = true;
    m_dragPoint = event->position().toPoint();
}

void CSourceEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    m_dragPoint = event->position().toPoint();
    dragTo(m_dragPoint);
    // The timer runs only while the pointer is outside the viewport, and timerEvent repeats dragTo
    // with the last point.
    const bool outside = !viewport()->rect().contains(m_dragPoint);
    if (outside && !m_autoScrollTimer.isActive())
        m_autoScrollTimer.start(kAutoScrollInterval, this);
    else if (!outside)
        m_autoScrollTimer.stop();
}

// Extends the selection to a point; past the window's edge the text first scrolls towards it.
void CSourceEdit::dragTo(QPoint point)
{
    const QRect area = viewport()->rect();
    // Each step scrolls by m_autoScrollSpeed rows or columns.
    if (point.y() < 0)
        verticalScrollBar()->setValue(firstVisibleRow() - m_autoScrollSpeed);
    else if (point.y() >= area.height())
        verticalScrollBar()->setValue(firstVisibleRow() + m_autoScrollSpeed);
    // The left threshold is the text's edge, so dragging into the margin scrolls left.
    if (point.x() < textLeft())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - m_autoScrollSpeed);
    else if (point.x() >= area.width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + m_autoScrollSpeed);
    // The point is clamped into the viewport, so the caret lands on the edge row or column just
    // scrolled into view.
    const QPoint inside(std::clamp(point.x(), 0, area.width() - 1), std::clamp(point.y(), 0, area.height() - 1));
    const TextPosition position = positionAt(inside);
    // Wrapped in before/after here because the auto-scroll timer calls this outside any request.
    const Before state = before();
    moveTo(position, true);
    after(state);
}

void CSourceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_autoScrollTimer.stop();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CSourceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const TextPosition position = positionAt(event->position().toPoint());
    // wordAround gives the word, or the run of other characters, around the click.
    const auto [start, end] = displayLine(position.line).wordAround(position.character);
    perform([&] { m_controller.setSelection({position.line, start}, {position.line, end}); });
    // A double-click does not begin a drag selection.
    m_dragging = false;
}

} // namespace tovan
