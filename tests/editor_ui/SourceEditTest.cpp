/*
 * Widget tests drive CSourceEdit over a CSourceDoc through posted key and mouse events,
 * input-method events, the clipboard and the scroll bars. They then check the document's bytes,
 * the caret and anchor, undo labels, scrolling and painted images. The fixture shows the view
 * offscreen and gives it focus so posted keys reach it. setText replaces the content, resets the
 * caret and then tells the view the document changed.
 */
#include "KeyInput.h"

#include "editor/EditHistory.h"
#include "editor/SourceDoc.h"
#include "editor/ui/ClipboardMime.h"
#include "editor/ui/SourceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// A document with its view, shown offscreen and holding the focus.
class SourceEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed size keeps the row and column counts steady; the tests derive their expectations
        // from fullyVisibleRows and pageStep rather than fixed numbers.
        view.resize(480, 320);
        view.show();
        view.activateWindow();
        view.setFocus();
        // Lets the show and focus events be handled before the first key is posted.
        QCoreApplication::processEvents();
    }

    void setText(QByteArrayView text, LineStateList states = {})
    {
        doc.lines().assign(text.toByteArray(), &states);
        // The caret is reset before documentChanged, because the old position may lie beyond the
        // new text.
        view.controller().setCaret({0, 0});
        view.documentChanged();
    }
    QByteArray text() const
    {
        const LineStore &lines = doc.lines();
        const int last = lines.lineCount() - 1;
        // Copies from the start to the end of the last line, so lines "ab cd" and "x\ty" give "ab
        // cd\r\nx\ty", and a final break shows only as an empty last line.
        return lines.copyRange({0, 0}, {last, lines.lineAt(last)->length()});
    }
    TextPosition caret() const { return view.controller().caret(); }
    TextPosition anchor() const { return view.controller().anchor(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { pressKey(&view, key, modifiers); }
    void type(const QString &text) { typeKeys(&view, text); }
    QImage paint()
    {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        view.viewport()->render(&image);
        return image;
    }
    // The middle of the left half of a character cell on an ASCII row of the window.
    QPoint pointOf(int rowOnScreen, int column) const
    {
        const QRect caretBox = view.caretRect();
        const int charWidth = QFontMetrics(view.font()).horizontalAdvance(u'M');
        // Assumes a fixed-width font, an ASCII caret line and byte offsets equal to columns. For
        // example, a caret at character 3 with a box left of 50 and 8-pixel cells puts the text's
        // left edge at 26.
        const int textLeft = caretBox.left() - caret().character * charWidth;
        return {textLeft + column * charWidth + 1, rowOnScreen * caretBox.height() + caretBox.height() / 2};
    }

    // doc is declared first, so it exists when the view is built on it and is destroyed after the
    // view.
    CSourceDoc doc{48};
    CSourceEdit view{doc};
};

TEST_F(SourceEditTest, TypedKeysEditTheDocumentThroughTheController)
{
    type(QStringLiteral("ab cd"));
    key(Qt::Key_Return);
    type(QStringLiteral("x"));
    key(Qt::Key_Tab);   // indents instead of moving the focus
    type(QStringLiteral("yz"));
    key(Qt::Key_Backspace);
    // Return inserted CRLF and Backspace removed "z", leaving the caret after byte 3 of "x\ty".
    EXPECT_EQ(text(), "ab cd\r\nx\ty");
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(caret(), (TextPosition{1, 3}));
    EXPECT_TRUE(view.hasFocus());

    // Each run of word characters or of blanks is one undo step, as from the keyboard.
    view.undo();   // the Backspace
    view.undo();   // yz
    view.undo();   // the tab
    view.undo();   // x
    view.undo();   // Enter
    EXPECT_EQ(text(), "ab cd");
    // After five undos the next step is still typing; the three undos that follow remove "cd", the
    // blank and "ab".
    EXPECT_EQ(view.controller().commandStates().undo.label, QStringLiteral("&Undo Typing"));
    view.undo();
    view.undo();
    view.undo();
    EXPECT_EQ(text(), "");

    // Overwrite mode belongs to the view, so it is still on after setText.
    key(Qt::Key_Insert);
    setText("abc");
    type(QStringLiteral("XY"));
    EXPECT_EQ(text(), "XYc");   // overwrite mode replaces the characters under the caret
}

TEST_F(SourceEditTest, ShiftWithMovementKeysSelectsAndTypingReplacesTheSelection)
{
    setText("hello world\r\nsecond line\r\nthird");
    key(Qt::Key_Right);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    // The plain Right moved to column 1 before the selection began, so the anchor stays there.
    EXPECT_EQ(anchor(), (TextPosition{0, 1}));
    EXPECT_EQ(caret(), (TextPosition{1, 3}));

    // From column 3 of "second line" the word move stops at 7, the start of "line".
    key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);   // to the next word's start
    EXPECT_EQ(caret(), (TextPosition{1, 7}));
    key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(caret(), (TextPosition{2, 5}));
    key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(caret(), (TextPosition{2, 0}));

    type(QStringLiteral("Z"));
    // The selection from {0,1} to {2,0} becomes "Z", leaving "h" + "Z" + "third", and is undone as
    // a Replace.
    EXPECT_EQ(text(), "hZthird");
    EXPECT_EQ(view.controller().commandStates().undo.label, QStringLiteral("&Undo Replace"));

    // An arrow without Shift drops a selection at its near side.
    key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    // Ctrl+Shift+Left selects from {0,2} back to {0,0}; Right then ends at {0,2} instead of moving
    // one character.
    key(Qt::Key_Right);
    EXPECT_FALSE(view.controller().hasSelection());
    EXPECT_EQ(caret(), (TextPosition{0, 2}));
}

TEST_F(SourceEditTest, UpAndDownKeepTheColumnAcrossShortLinesAndPagesScroll)
{
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += (i == 1 ? QByteArray("ab") : QByteArray("0123456789")) + "\r\n";
    setText(lines);
    key(Qt::Key_End);
    key(Qt::Key_Down);
    EXPECT_EQ(caret(), (TextPosition{1, 2}));
    key(Qt::Key_Down);
    EXPECT_EQ(caret(), (TextPosition{2, 10}));

    const int page = view.fullyVisibleRows();
    // PageDown moves both the caret and the first visible row by one page.
    key(Qt::Key_PageDown);
    EXPECT_EQ(caret().line, 2 + page);
    EXPECT_EQ(view.firstVisibleRow(), page);
    EXPECT_TRUE(view.viewport()->rect().contains(view.caretRect()));
    key(Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End lands on the empty line after the final break.
    EXPECT_EQ(caret(), (TextPosition{200, 0}));
    EXPECT_TRUE(view.viewport()->rect().contains(view.caretRect()));
}

// Going to a line shows it with context: a line near an edge of the window gets a few lines beyond it, a line that
// was off screen comes to the middle; a line well inside the window does not scroll it.
TEST_F(SourceEditTest, GoingToALineShowsItWithContext)
{
    QByteArray lines;
    for (int i = 0; i < 300; ++i)
        lines += "line\n";
    setText(lines);
    const int rows = view.fullyVisibleRows();
    // The window must be taller than both context bands, or the edge and "well inside" cases would
    // overlap.
    ASSERT_GT(rows, 2 * CSourceEdit::jumpContextRows + 2);
    const int context = CSourceEdit::jumpContextRows;
    struct Case
    {
        const char *name;
        int firstBefore;
        int line; // 0-based
        int expectedFirst;
    };
    // Edge lines scroll the window by the context rows, and off-screen lines come to the middle
    // (line minus rows/2). std::max clamps expectations such as 20 - rows/2 that fall below zero.
    const Case cases[] = {
        {"on the bottom edge", 100, 100 + rows - 1, 100 + context},
        {"on the top edge", 100, 100, 100 - context},
        {"well inside", 100, 100 + rows / 2, 100},
        {"below the window", 100, 200, 200 - rows / 2},
        {"above the window", 100, 20, 20 - rows / 2},
        {"the first line", 100, 0, 0},
    };
    for (const Case &c : cases) {
        view.verticalScrollBar()->setValue(c.firstBefore);
        // goToLine takes 1-based numbers.
        view.goToLine(c.line + 1);
        EXPECT_EQ(caret(), (TextPosition{c.line, 0})) << c.name;
        EXPECT_EQ(view.firstVisibleRow(), std::max(c.expectedFirst, 0)) << c.name;
    }
}

TEST_F(SourceEditTest, CaretStepsOverWholeCharactersAndNeverChangesTheBytesItShows)
{
    const QByteArray utf8 = "\xC3\xA9\xE2\x82\xAC!";              // é € !
    const QByteArray latin1 = "caf\xE9\xA9 au lait";              // not UTF-8: shown byte by byte as Latin-1
    setText(utf8 + "\r\n" + latin1);
    key(Qt::Key_Right);
    EXPECT_EQ(caret(), (TextPosition{0, 2}));
    key(Qt::Key_Right);
    // Right steps over é's two bytes, then over €'s three; Shift+Left and Delete then remove the
    // three bytes of €.
    EXPECT_EQ(caret(), (TextPosition{0, 5}));
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(text().left(3), "\xC3\xA9!");

    view.goToLine(2);
    paint();
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Right);
    // The four moves pass c, a, f and the E9 byte, so Shift+Right selects only A9, which is copied
    // as U+00A9.
    EXPECT_EQ(caret(), (TextPosition{1, 4}));   // the E9 A9 pair is two characters here, not one
    key(Qt::Key_Right, Qt::ShiftModifier);
    const std::unique_ptr<QMimeData> copied = toMimeData(view.controller().copy());
    EXPECT_EQ(copied->text(), QStringLiteral("\u00A9"));
    // Showing the line as Latin-1 does not rewrite its bytes.
    EXPECT_EQ(doc.lines().lineAt(1)->text(), latin1);
}

TEST_F(SourceEditTest, ClipboardCarriesTheLineStatesAndTheExactBytes)
{
    // "b" is a child of "a"; "c" is back at the top.
    setText("a\r\nb\r\nc\xE9", {{1, 0}, {1, 1}, {1, -1}});
    view.selectAll();
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    ASSERT_TRUE(mime->hasFormat(QString::fromLatin1(kLineStateMimeType)));
    // deserialize returns an empty optional when the data cannot be read.
    const std::optional<LineStateList> states = LineStateList::deserialize(mime->data(QString::fromLatin1(kLineStateMimeType)));
    ASSERT_TRUE(states);
    EXPECT_EQ(*states, doc.lines().lineStates(0, 2));
    // The plain form turns the Latin-1 byte E9 into é for other programs.
    EXPECT_EQ(mime->text(), QStringLiteral("a\r\nb\r\nc\u00E9"));   // what another program sees

    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Return);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), "a\r\nb\r\nc\xE9\r\na\r\nb\r\nc\xE9");
    std::vector<int> depths;
    for (int i = 0; i < doc.lines().lineCount(); ++i)
        depths.push_back(doc.lines().lineAt(i)->depth());
    // The pasted lines bring their states, so their depths repeat 0, 1, 0 after the original
    // three.
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(view.controller().commandStates().undo.label, QStringLiteral("&Undo Paste"));

    key(Qt::Key_Home);
    key(Qt::Key_Up, Qt::ShiftModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text(), "a\r\nb\r\nc\xE9\r\na\r\nc\xE9");
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(kLineBytesMimeType)), "b\r\n");

    // Text from another program has only the plain form.
    auto plain = new QMimeData;
    plain->setText(QStringLiteral("\u00FC"));
    QGuiApplication::clipboard()->setMimeData(plain);
    key(Qt::Key_V, Qt::ControlModifier);
    // Plain text is inserted as UTF-8 (C3 BC) before the existing bytes, and the line's Latin-1 E9
    // stays as it was.
    EXPECT_EQ(doc.lines().lineAt(4)->text(), "\xC3\xBC" "c\xE9");
}

TEST_F(SourceEditTest, PaintReadsOnlyTheVisibleRowsOfAHugeDocument)
{
    QByteArray big;
    for (int i = 0; i < 200000; ++i)
        big += "line " + QByteArray::number(i) + '\n';
    setText(big);
    view.setShowLineNumbers(true);
    view.goToLine(100000);
    const QImage image = paint();

    // A partly shown row counts too: a 300-pixel viewport with 16-pixel rows gives (300 + 15) / 16
    // = 19 rows read, not 200000.
    const int rowsOnScreen = (view.viewport()->height() + view.caretRect().height() - 1) / view.caretRect().height();
    EXPECT_EQ(view.linesReadByLastPaint(), rowsOnScreen);
    EXPECT_LE(view.firstVisibleRow(), 99999);
    EXPECT_GE(view.firstVisibleRow() + view.fullyVisibleRows(), 100000);
    EXPECT_TRUE(view.viewport()->rect().contains(view.caretRect()));
    // Something was drawn: the text colour appears on the base colour.
    const QRgb base = view.palette().base().color().rgb();
    int drawn = 0;
    // Counts pixels along the caret row, from the caret's left edge, that differ from the base
    // colour.
    for (int x = view.caretRect().left(); x < image.width(); ++x)
        drawn += image.pixel(x, view.caretRect().center().y()) != base;
    EXPECT_GT(drawn, 0);
}

TEST_F(SourceEditTest, HorizontalRangeFollowsTheStoreWidthExtent)
{
    setText("short");
    const int columns = view.horizontalScrollBar()->pageStep();
    // With only short lines, the range is the store's initial width extent minus one page of
    // columns.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), LineStore::kInitialWidthExtent - columns);
    view.controller().moveCaret({0, 5});
    const QString longText(700, u'x');
    auto mime = new QMimeData;
    mime->setText(longText);
    QGuiApplication::clipboard()->setMimeData(mime);
    view.paste();
    // Pasting 700 characters after "short" makes a 705-column line, so the extent becomes 705 plus
    // the margin and the view scrolls right to keep the caret shown.
    EXPECT_EQ(doc.lines().widthExtent(), 705 + LineStore::kWidthExtentMargin);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), doc.lines().widthExtent() - columns);
    EXPECT_GT(view.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(view.viewport()->rect().contains(view.caretRect()));
    key(Qt::Key_Home);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

TEST_F(SourceEditTest, MouseClicksDragsAndDoubleClicksSelect)
{
    QByteArray lines;
    for (int i = 0; i < 300; ++i)
        lines += "word" + QByteArray::number(i) + " other\r\n";
    setText(lines);
    QWidget *area = view.viewport();

    sendMouse(area, QEvent::MouseButtonPress, pointOf(2, 3), Qt::LeftButton);
    // A press and release at the same spot only place the caret.
    sendMouse(area, QEvent::MouseButtonRelease, pointOf(2, 3), Qt::NoButton);
    EXPECT_EQ(caret(), (TextPosition{2, 3}));

    sendMouse(area, QEvent::MouseButtonPress, pointOf(1, 2), Qt::LeftButton);
    sendMouse(area, QEvent::MouseMove, pointOf(3, 5), Qt::LeftButton);
    EXPECT_EQ(anchor(), (TextPosition{1, 2}));
    EXPECT_EQ(caret(), (TextPosition{3, 5}));

    // Held below the window, the drag scrolls on by itself and keeps extending the selection.
    sendMouse(area, QEvent::MouseMove, QPoint(pointOf(0, 4).x(), area->height() + 20), Qt::LeftButton);
    const int rows = view.fullyVisibleRows();
    const auto scrolledPast = [&] { return view.firstVisibleRow() > 5; };
    // Waits up to 200 × 50 ms for automatic scrolling to carry the first row past 5.
    for (int wait = 0; wait < 200 && !scrolledPast(); ++wait)
        spinEventLoop(50);
    ASSERT_TRUE(scrolledPast());
    sendMouse(area, QEvent::MouseButtonRelease, pointOf(0, 4), Qt::NoButton);
    EXPECT_EQ(anchor(), (TextPosition{1, 2}));
    EXPECT_GE(caret().line, rows + 5);
    const int stoppedAt = view.firstVisibleRow();
    spinEventLoop(200);
    // Releasing the button stops the automatic scrolling, so the first row stays put after 200 ms
    // more.
    EXPECT_EQ(view.firstVisibleRow(), stoppedAt);

    view.verticalScrollBar()->setValue(0);
    sendMouse(area, QEvent::MouseButtonDblClick, pointOf(4, 2), Qt::LeftButton);
    EXPECT_EQ(anchor(), (TextPosition{4, 0}));
    // "word4" is five characters, and the space after it ends the word.
    EXPECT_EQ(caret(), (TextPosition{4, 5}));
}

TEST_F(SourceEditTest, InputMethodCommitsTypeText)
{
    setText("ab");
    view.controller().moveCaret({0, 1});
    QInputMethodEvent composing(QStringLiteral("u"), {});
    QCoreApplication::sendEvent(&view, &composing);
    // A preedit string alone is only shown, not inserted.
    EXPECT_EQ(text(), "ab");   // nothing goes in before the commit
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00FC\u6F22"));
    QCoreApplication::sendEvent(&view, &commit);
    EXPECT_EQ(text(), "a\xC3\xBC\xE6\xBC\xA2" "b");
    // ü adds 2 bytes and 漢 adds 3, so the caret moves from 1 to 6.
    EXPECT_EQ(caret(), (TextPosition{0, 6}));
    // The input method is given the caret rectangle, so its candidate windows can sit at the
    // caret.
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorRectangle).toRect(), view.caretRect());
}

TEST_F(SourceEditTest, ReadOnlyDocumentRefusesKeysWithStatusAndEvent)
{
    setText("fixed");
    doc.setReadOnly(true);
    QStringList statuses;
    int refused = 0;
    QObject::connect(&view, &CSourceEdit::statusText, [&](const QString &status) { statuses << status; });
    QObject::connect(&view, &CSourceEdit::readOnlyEditAttempted, [&] { ++refused; });
    type(QStringLiteral("x"));
    key(Qt::Key_Delete);
    EXPECT_EQ(text(), "fixed");
    // The typed x and the Delete are each refused once, and each refusal emits the signal.
    EXPECT_EQ(refused, 2);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first(), QStringLiteral("Cannot modify a read-only file"));
}

} // namespace
} // namespace tovan::test
