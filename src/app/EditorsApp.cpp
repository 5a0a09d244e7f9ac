/*
 * Start-up opens one main window, which deletes itself when closed; exit does nothing further and
 * returns status 0.
 */
#include "EditorsApp.h"

#include "shell/MainFrame.h"

namespace tovan {

CEditorsApp::CEditorsApp(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool CEditorsApp::InitInstance()
{
    auto *frame = new CMainFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    return true;
}

int CEditorsApp::ExitInstance()
{
    return 0;
}

} // namespace tovan
