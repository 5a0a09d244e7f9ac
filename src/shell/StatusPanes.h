#pragma once

#include <optional>

#include <QObject>
#include <QPointer>

class QLabel;

namespace tovan {

class CMainFrame;
class DocumentManager;
class EditorWindow;
struct TextPosition;

// The main window's title and status bar panes for the active editor window: its document type, "Ln %i, Col %i"
// for the caret (the display column, tabs expanded), the line-end format ("WIN", "UNIX", "MAC"), "OVR" in
// overwrite mode and "READ" for a read-only document. From the moment the program closes, the position and format
// panes stay as they are.
class StatusPanes : public QObject
{
    Q_OBJECT

public:
    StatusPanes(CMainFrame &frame, DocumentManager &documents);

    void setClosing(bool closing) { m_closing = closing; }

    QString typeText() const;
    QString positionText() const;
    QString formatText() const;
    // The keyboard's lock lights where the window system tells them (X11); empty elsewhere.
    static std::optional<unsigned> keyboardLights();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(EditorWindow *window);
    void refresh();
    void showCaret(TextPosition caret);
    void showKeyLocks();

    CMainFrame &m_frame;
    DocumentManager &m_documents;
    QPointer<EditorWindow> m_window;
    QList<QMetaObject::Connection> m_watches;
    QLabel *m_type;
    QLabel *m_position;
    QLabel *m_format;
    QLabel *m_capsLock;
    QLabel *m_numLock;
    QLabel *m_scrollLock;
    QLabel *m_overwrite;
    QLabel *m_readOnly;
    bool m_closing = false;
};

} // namespace tovan
