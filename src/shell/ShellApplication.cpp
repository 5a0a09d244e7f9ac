/*
 * Implements the ApplicationShell interface against the main window. It shows or hides the output
 * and workspace dock panels and reports the user's choice through the Parts callbacks, reads and
 * writes the clipboard, repaints the menu bar and sends synthetic key presses to the focused
 * widget. A KeyWatch, installed as an application-wide event filter when the object is built,
 * tracks which keys are held and lets nextKey wait for the next key event.
 */
#include "ShellApplication.h"

#include "app/KeyText.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QSet>
#include <QTimer>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <algorithm>

namespace tovan {

// The keys held down now, and the next key, seen by an application event filter: whatever widget of the IDE has
// the focus.
class ShellApplication::KeyWatch final : public QObject
{
public:
    // Installs itself on qApp, so the application object must exist before ShellApplication is
    // constructed.
    KeyWatch() { qApp->installEventFilter(this); }

    bool isDown(int key) const { return m_down.contains(key); }
    // Runs a nested event loop until the first key event or the timeout. It returns the key code
    // for a press, its negation for a release and 0 on timeout: pressing A gives Qt::Key_A,
    // releasing it gives -Qt::Key_A. A negative wait counts as 0.
    int next(int waitMs)
    {
        QEventLoop loop;
        m_loop = &loop;
        m_next = 0;
        QTimer::singleShot(std::max(0, waitMs), &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        return m_next;
    }

protected:
    // Only key events delivered to widgets count, and auto-repeats are skipped, so a held key is
    // one press. Only the first key event during a wait is recorded, and the event always passes
    // on unconsumed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
            const auto *key = static_cast<const QKeyEvent *>(event);
            if (!key->isAutoRepeat()) {
                if (type == QEvent::KeyPress)
                    m_down.insert(key->key());
                else
                    m_down.remove(key->key());
                if (m_loop && m_next == 0) {
                    m_next = type == QEvent::KeyPress ? key->key() : -key->key();
                    m_loop->quit();
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSet<int> m_down;
    QEventLoop *m_loop = nullptr;
    int m_next = 0;
};

ShellApplication::ShellApplication(Parts parts) : m_parts(std::move(parts)), m_keys(std::make_unique<KeyWatch>())
{
}

ShellApplication::~ShellApplication() = default;

// Returns false when no widget has the focus. Text is sent only for printable ASCII with no
// modifier other than Shift: Key_A alone gives "a", with Shift "A", with Ctrl no text. Press and
// release are delivered synchronously, in that order.
bool ShellApplication::simulateKey(int key, int modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return false;
    Qt::KeyboardModifiers pressed;
    if (modifiers & KeyText::shiftBit)
        pressed |= Qt::ShiftModifier;
    if (modifiers & KeyText::ctrlBit)
        pressed |= Qt::ControlModifier;
    if (modifiers & KeyText::altBit)
        pressed |= Qt::AltModifier;
    const QString text = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(pressed & ~Qt::ShiftModifier)
                             ? QString(QChar(pressed & Qt::ShiftModifier ? key : QChar(key).toLower().unicode()))
                             : QString();
    QKeyEvent press(QEvent::KeyPress, key, pressed, text);
    QKeyEvent release(QEvent::KeyRelease, key, pressed, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    return true;
}

bool ShellApplication::isKeyDown(int key)
{
    return m_keys->isDown(key);
}

int ShellApplication::nextKey(int waitMs)
{
    return m_keys->next(waitMs);
}

void ShellApplication::setWorkspacePanel(QDockWidget *panel, WorkspaceTabs *tabs)
{
    m_workspacePanel = panel;
    m_tabs = tabs;
}

bool ShellApplication::showOutputPanel(bool visible)
{
    // False when no panel was set or it has been destroyed; the callback runs only after the
    // visibility is applied.
    if (!m_outputPanel)
        return false;
    m_outputPanel->setVisible(visible);
    if (m_parts.outputPanelChosen)
        m_parts.outputPanelChosen(visible);
    return true;
}

bool ShellApplication::showWorkspacePanel(bool visible)
{
    if (!m_workspacePanel)
        return false;
    m_workspacePanel->setVisible(visible);
    if (m_parts.workspacePanelChosen)
        m_parts.workspacePanelChosen(visible);
    return true;
}

WorkspaceTabs *ShellApplication::workspaceTabs()
{
    // Null once the panel is gone, even though the tabs pointer is still held.
    return m_workspacePanel ? m_tabs : nullptr;
}

QString ShellApplication::clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

bool ShellApplication::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    return true;
}

void ShellApplication::drawMenuBar()
{
    m_parts.window.menuBar()->update();
}

} // namespace tovan
