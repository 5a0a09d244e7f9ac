/*
 * Keeps the main window's caption and the status bar panes in step with the active editor window.
 * Each subwindow activation calls follow(), which drops its connections to the previous window and
 * connects the new window's caret, overwrite, caption and type signals to showCaret() and
 * refresh(). The lock-key panes are refreshed separately, from an application-wide event filter
 * and the application state signal. Once setClosing(true), refresh() still updates caption, type,
 * overwrite and read-only, but leaves the format and position panes as they are.
 */
#include "StatusPanes.h"

#include "editor/TextPosition.h"
#include "editor/ui/DisplayLine.h"
#include "editor/ui/SourceEdit.h"
#include "shell/DocumentManager.h"
#include "shell/MainFrame.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace tovan {

namespace {

// Room on each side of a pane's text, so that neighbouring panes never read as one text.
constexpr int paneMargin = 6;

// The pane is a child of the bar, and permanent widgets line up in the order they are added.
QLabel *addPane(QStatusBar &bar, int minimumWidth)
{
    auto *pane = new QLabel(&bar);
    pane->setContentsMargins(paneMargin, 0, paneMargin, 0);
    pane->setMinimumWidth(minimumWidth);
    pane->setAlignment(Qt::AlignCenter);
    bar.addPermanentWidget(pane);
    return pane;
}

// Windows, and any value not listed, shows as "WIN".
QString formatName(LineEndFormat format)
{
    switch (format) {
    case LineEndFormat::Unix:
        return QStringLiteral("UNIX");
    case LineEndFormat::Macintosh:
        return QStringLiteral("MAC");
    case LineEndFormat::Windows:
        break;
    }
    return QStringLiteral("WIN");
}

} // namespace

StatusPanes::StatusPanes(CMainFrame &frame, DocumentManager &documents)
    : QObject(&frame), m_frame(frame), m_documents(documents)
{
    QStatusBar &bar = *frame.statusBar();
    m_type = addPane(bar, 90);
    m_position = addPane(bar, 100);
    m_format = addPane(bar, 30);
    m_capsLock = addPane(bar, 30);
    m_numLock = addPane(bar, 30);
    m_scrollLock = addPane(bar, 30);
    // showKeyLocks must come after the three lock panes exist, since it writes to them; m_readOnly
    // is not touched by it and can come later.
    m_overwrite = addPane(bar, 30);
    // The lock keys' lights are read from the window system whenever a key goes up or the IDE comes back.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &StatusPanes::showKeyLocks);
    showKeyLocks();
    m_readOnly = addPane(bar, 30);
    // Each activation asks the document manager for the active editor instead of using the
    // signal's window argument.
    connect(&documents.area(), &QMdiArea::subWindowActivated, this, [this] { follow(m_documents.activeEditor()); });
}

bool StatusPanes::eventFilter(QObject *watched, QEvent *event)
{
    // Every key release anywhere in the application triggers the read; the event itself still
    // passes on unchanged.
    if (event->type() == QEvent::KeyRelease)
        showKeyLocks();
    return QObject::eventFilter(watched, event);
}

void StatusPanes::showKeyLocks()
{
    // X11 reports the keyboard's lights: 1 Caps Lock, 2 Num Lock, 4 Scroll Lock. Elsewhere the panes stay empty.
    const unsigned lights = keyboardLights().value_or(0);
    // For example a mask of 3 shows "CAP" and "NUM" and leaves the Scroll Lock pane empty.
    m_capsLock->setText(lights & 1 ? QStringLiteral("CAP") : QString());
    m_numLock->setText(lights & 2 ? QStringLiteral("NUM") : QString());
    m_scrollLock->setText(lights & 4 ? QStringLiteral("SCRL") : QString());
}

std::optional<unsigned> StatusPanes::keyboardLights()
{
    // Outside X11 there is no X11 native interface, so no connection and no value.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    xcb_get_keyboard_control_reply_t *reply =
        xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr);
    if (!reply)
        return std::nullopt;
    const unsigned lights = reply->led_mask;
    // The reply is allocated by xcb and must be released with free.
    std::free(reply);
    return lights;
}

QString StatusPanes::typeText() const
{
    return m_type->text();
}

QString StatusPanes::positionText() const
{
    return m_position->text();
}

QString StatusPanes::formatText() const
{
    return m_format->text();
}

void StatusPanes::follow(EditorWindow *window)
{
    // The same window is skipped, but a null window always passes so the panes get cleared.
    if (window == m_window && window)
        return;
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        disconnect(watch);
    // Dropping the old connections keeps a window that is no longer active from writing to the
    // panes.
    m_watches.clear();
    m_window = window;
    if (window) {
        CSourceEdit &view = window->view();
        CSourceDoc &document = window->document();
        // Caret moves update only the position pane; the other signals redo everything.
        m_watches << connect(&view, &CSourceEdit::caretMoved, this, &StatusPanes::showCaret)
                  << connect(&view, &CSourceEdit::overwriteModeChanged, this, &StatusPanes::refresh)
                  << connect(&document, &CEditorsDoc::captionChanged, this, &StatusPanes::refresh)
                  << connect(&document, &CEditorsDoc::documentTypeChanged, this, &StatusPanes::refresh);
    }
    refresh();
}

void StatusPanes::refresh()
{
    EditorWindow *window = m_window.data();
    m_frame.setDocumentCaption(window ? window->document().caption() : QString());
    m_type->setText(window ? window->document().documentTypeName() : QString());
    m_overwrite->setText(window && window->view().controller().isOverwriteMode() ? QStringLiteral("OVR") : QString());
    m_readOnly->setText(window && window->document().isReadOnly() ? QStringLiteral("READ") : QString());
    // From here on the panes that closing leaves as they are.
    if (m_closing)
        return;
    m_format->setText(window ? formatName(window->file().lineEndFormat()) : QString());
    if (window)
        showCaret(window->view().controller().caret());
    else
        m_position->clear();
}

void StatusPanes::showCaret(TextPosition caret)
{
    EditorWindow *window = m_window.data();
    if (m_closing || !window)
        return;
    const LineRecord *line = window->document().lines().lineAt(caret.line);
    // The column counts display cells with tabs expanded by the file's tab size; with size 4, a
    // caret after a single leading tab gives column 4, shown as "Col 5". A missing line gives
    // column 0.
    const int column = line ? DisplayLine(line->text(), window->file().options().tabSize).columnOf(caret.character) : 0;
    // Lines and columns are zero-based inside and shown one-based.
    m_position->setText(QStringLiteral("Ln %1, Col %2").arg(caret.line + 1).arg(column + 1));
}

} // namespace tovan
