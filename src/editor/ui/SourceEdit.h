#pragma once

#include "editor/EditController.h"
#include "editor/EditorFeedback.h"
#include "editor/SmartTyping.h"
#include "editor/SyntaxScanner.h"
#include "editor/TextPosition.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace tovan {

class CSourceDoc;
class DisplayLine;
class SyntaxColouring;
class SyntaxSetup;
class LineRecord;
class LineStore;

// The editor view: paints the visible display rows straight from the document's line store and turns keys, mouse
// and clipboard into requests to its EditController. It never changes the text itself; after each request it
// repaints and scrolls to the caret. Rows and columns are the screen's; positions handed to the controller are
// absolute line indexes and byte offsets on whole characters.
class CSourceEdit : public QAbstractScrollArea, private EditorFeedback
{
    Q_OBJECT

public:
    explicit CSourceEdit(CSourceDoc &document, QWidget *parent = nullptr);
    ~CSourceEdit() override;

    CSourceDoc &document() const { return m_controller.document(); }
    EditController &controller() { return m_controller; }
    SmartTyping &typing() { return m_typing; }
    const EditController &controller() const { return m_controller; }

    // The profile's `ShowLineNumbers`.
    void setShowLineNumbers(bool show);
    bool showsLineNumbers() const { return m_showLineNumbers; }
    // The profile's `AutoExtendedScrollSpeed`: rows per step while a drag selects past the window's edge.
    void setAutoScrollSpeed(int rowsPerStep) { m_autoScrollSpeed = std::max(rowsPerStep, 1); }
    void setTabWidth(int width);
    // Code folding shows a box in the margin for each line that owns children; a click there folds or unfolds it.
    void setCodeFolding(bool on);
    bool showsCodeFolding() const { return m_codeFolding; }
    // Colours the text by the document's editor class with the setup's styles; null draws it uncoloured.
    void setSyntax(SyntaxSetup *setup);
    SyntaxLanguage syntaxLanguage() const { return m_language; }

    int firstVisibleRow() const;
    // The coloured runs of a line as they are drawn; false when the view does not colour.
    bool colourRuns(int lineIndex, std::vector<ColorRun> &runs);
    // Rows that fit wholly in the window.
    int fullyVisibleRows() const;
    // How many lines the last paint took from the store: the rows it drew, never the rest of the document.
    int linesReadByLastPaint() const { return m_linesReadByLastPaint; }
    // Where the caret is drawn, in viewport coordinates.
    QRect caretRect() const;
    // The position under a viewport point, on a character boundary of a visible row.
    TextPosition positionAt(QPoint point) const;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The view's beep, status text and read-only event, for commands of other layers (find and replace) that act
    // on its controller.
    EditorFeedback &feedback() { return *this; }
    // Runs such a command, then repaints and scrolls to the caret as after a key.
    void runCommand(const std::function<void()> &command);
    // Runs a command that jumps to a place (a match, a reported line) and shows the place with a few lines of
    // context above and below; a place that was off screen comes to the middle of the window.
    void runJump(const std::function<void()> &command);
    static constexpr int jumpContextRows = 3;

public slots:
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();
    void undo();
    void redo();
    void repeat();
    // Folding at the caret and over the whole outline, each an undoable step.
    void foldAtCaret();
    void unfoldAtCaret();
    void foldAll();
    void unfoldAll();
    void removeCodeFolding();
    // Re-indents every line by the editor's indenter as one step; false where there is none or it is read-only.
    bool reformat();
    // Whether the selection is one delimiter character on one line (what the delimiter commands need).
    bool selectsDelimiter() const;
    void goToDelimiter();
    void selectToDelimiter();
    // Moves the caret to the start of a 1-based line and shows it in context, as a jump does.
    void goToLine(int number);
    // Makes the row of a line (clamped to the document; a folded line's nearest visible row) the first one
    // shown, as far as the scroll range allows, and scrolls back to column 0. The caret stays.
    void scrollToLine(int lineIndex);
    // The document changed behind this view (another window, a script, a reload): take the new extent and repaint.
    void documentChanged();

signals:
    // A transient note for the status bar.
    void statusText(const QString &text);
    // An edit of a read-only document was refused; the owner runs the read-only event.
    void readOnlyEditAttempted();
    // The text changed, through this view or behind it (documentChanged).
    void textEdited();
    void caretMoved(TextPosition caret);
    void overwriteModeChanged(bool overwrite);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    // What a request may change, taken before it, so that afterwards only what changed is redrawn.
    struct Before
    {
        quint64 changeCount;
        TextPosition anchor;
        TextPosition caret;
        bool overwrite;
    };

    // EditorFeedback
    void beep() override;
    void showStatus(const QString &text) override;
    void readOnlyEditRefused() override;

    template <typename Request>
    void perform(Request &&request);
    Before before() const;
    void after(const Before &before);

    bool moveByKey(const QKeyEvent &event);
    bool editByKey(const QKeyEvent &event);
    void typeText(const QString &text);
    static bool isTypedText(const QKeyEvent &event);
    static bool isViewKey(const QKeyEvent &event);

    // Caret moves on the screen's rows and characters.
    void moveTo(TextPosition position, bool extend);
    void moveCharacter(bool forward, bool extend);
    void moveWord(bool forward, bool extend);
    void moveRows(int rows, bool extend);
    void moveToDocumentEdge(bool end, bool extend);

    const LineStore &lines() const;
    DisplayLine displayLine(int index) const;
    int rowOfLine(int index) const;
    int lineOfRow(int row) const;
    int caretColumn() const;

    void updateFontMetrics();
    void updateScrollBars();
    void ensureCaretVisible();
    void updateRows(int firstRow, int lastRow);
    int textLeft() const;
    int marginWidth() const;
    int visibleColumns() const;
    void paintRow(QPainter &painter, const LineRecord &line, int index, int y, const TextRange *selection);
    void paintLineNumber(QPainter &painter, int index, int y);
    int foldZoneWidth() const;
    std::optional<TextPosition> matchingDelimiter() const;
    void scheduleOutsideChange();
    void paintOverlay(QPainter &painter);
    void chooseScanner();
    void applySyntaxFont();
    QColor textColour(const ColorRun &run) const;
    QColor styleColour(const SyntaxStyle &style, const QColor &uncoloured) const;

    void restartCaretBlink();
    void dragTo(QPoint point);

    EditController m_controller;
    SmartTyping m_typing;
    bool m_showLineNumbers = false;
    bool m_codeFolding = false;
    bool m_outsideChangePending = false;
    int m_autoScrollSpeed = 1;
    int m_charWidth = 1;
    int m_rowHeight = 1;
    int m_ascent = 0;
    int m_widestCaretColumn = 0;   // a line wide in columns (tabs) may outgrow the store's byte extent
    int m_goalColumn = -1;         // the column Up and Down keep to, -1 when the next vertical move sets it
    bool m_caretShown = true;
    bool m_dragging = false;
    QPoint m_dragPoint;
    QBasicTimer m_caretTimer;
    QBasicTimer m_autoScrollTimer;
    int m_linesReadByLastPaint = 0;

    SyntaxSetup *m_syntax = nullptr;
    QFont m_uncolouredFont;
    SyntaxLanguage m_language = SyntaxLanguage::PlainText;
    std::unique_ptr<SyntaxScanner> m_scanner;
    std::unique_ptr<SyntaxColouring> m_colouring;
    std::vector<ColorRun> m_runs;   // the painted line's, kept to reuse its storage
    QBasicTimer m_colourTimer;      // brings the carry states forward while the program is idle
};

} // namespace tovan
