#include "MainFrame.h"

namespace tovan {

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent)
{
    // Later instances and end-to-end tests find the running window by this name.
    setObjectName(QStringLiteral("Tovan3Window"));
    setWindowTitle(QStringLiteral("Tovan"));
    resize(1000, 700);
}

} // namespace tovan
