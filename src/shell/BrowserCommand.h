#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace tovan {

class EditorWindow;
class FileCommands;
class OutputSink;
class ScriptedPrompt;

// "Run Browser...": opens the active HTML document in the browser program (the desktop's page handler when no
// browser is set), and the "Show command i&nfo" switch that shows the launch's two dialogs before it starts.
// The browser gets an argument vector and the page's folder as its working folder; the IDE's own stays as it is.
class BrowserCommand : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        OutputSink &output;
        std::function<void()> clearOutput;
        ScriptedPrompt *scripted = nullptr; // answers the dialogs in runs without a user
        std::function<QWidget *()> dialogParent;
    };

    // `browserPath` is the setting kept across sessions; a path changed in the dialog is stored there.
    BrowserCommand(FileCommands *files, QString &browserPath, Services services, QObject *parent = nullptr);

    void addTo(QMenu &menu);
    QAction &runAction() const { return *m_run; }
    QAction &showInfoAction() const { return *m_showInfo; }

    // Saves the active HTML document when it must and launches the browser on it.
    void run();
    // Launches the browser on a saved page; false when the launch stopped or the browser could not start.
    bool launch(const QString &pagePath);

    static bool isHtmlEditor(EditorWindow *window);

private:
    struct PageChoice
    {
        QString browserPath;
        QString pagePath;
    };
    struct FinalCommand
    {
        QString program;
        QString commandLine;
    };
    // Empty for "Stop".
    std::optional<PageChoice> askPage(const PageChoice &proposed);
    std::optional<FinalCommand> askCommand(const FinalCommand &proposed);
    void updateRun();

    FileCommands *m_files;
    QString &m_browserPath;
    Services m_services;
    QAction *m_run;
    QAction *m_showInfo;
};

} // namespace tovan
