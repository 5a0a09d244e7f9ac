#pragma once

#include <QFont>
#include <QObject>
#include <QPrinter>
#include <functional>

class QMenu;

namespace tovan {

class EditorWindow;

// The File menu's printing commands: Print, Print Setup and the choice of the print font, for the active editor.
class PrintCommands : public QObject
{
    Q_OBJECT

public:
    explicit PrintCommands(std::function<EditorWindow *()> activeEditor, QObject *parent = nullptr);

    void addTo(QMenu &menu);

private:
    void print();
    void setUpPage();
    void choosePrintFont();

    std::function<EditorWindow *()> m_activeEditor;
    QPrinter m_printer;
    QFont m_printFont;
};

} // namespace tovan
