#pragma once

#include <QMainWindow>

namespace tovan {

// The main window: frame of the editor windows and the panels.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget *parent = nullptr);
};

} // namespace tovan
