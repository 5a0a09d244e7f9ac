#pragma once

#include <QApplication>

namespace tovan {

// The application object: wires every part of the IDE once, at start-up, and takes it down at exit.
class CEditorsApp : public QApplication
{
    Q_OBJECT
public:
    CEditorsApp(int &argc, char **argv);

    bool InitInstance();
    int ExitInstance();
};

} // namespace tovan
