#include "MainFrame.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace tovan {

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent)
    , m_mdiArea(new QMdiArea(this))
{
    setCentralWidget(m_mdiArea);
    // Later instances and end-to-end tests find the running window by this name.
    setObjectName(QStringLiteral("Tovan3Window"));
    resize(1000, 700);
}

void CMainFrame::setCloseGuard(std::function<bool()> guard)
{
    m_closeGuard = std::move(guard);
}

void CMainFrame::setBaseTitle(const QString &title)
{
    setWindowTitle(title);
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace tovan
