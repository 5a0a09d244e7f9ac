#pragma once

#include <QMainWindow>

#include <functional>

class QMdiArea;

namespace tovan {

// The main window: frame of the editor windows and the panels. Whether a close request goes through is not its
// decision: the owner's close guard runs the exit sequence and answers.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget *parent = nullptr);

    // Called on every close request (close button, window manager, termination signal); false keeps the window.
    void setCloseGuard(std::function<bool()> guard);

    // The title text before any document caption.
    void setBaseTitle(const QString &title);

    // The document area that holds the editor windows.
    QMdiArea &mdiArea() const { return *m_mdiArea; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<bool()> m_closeGuard;
    QMdiArea *m_mdiArea;
};

} // namespace tovan
