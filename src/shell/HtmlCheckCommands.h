#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace tovan {

class CommandRouter;
class EditorWindow;
class FileCommands;
class OutputSink;
class ScriptedPrompt;
class StartupSettings;

namespace html {
class HtmlTagTable;
}

// "Check Syntax" (and F6, "Compile") on an HTML page or a JavaScript file, and "Configure..." for the checker's
// options. The check reads the window's text as it stands (CR LF line ends) and never changes it; the report goes
// to the output panel, where each located line leads to its file and line.
class HtmlCheckCommands : public QObject
{
    Q_OBJECT
public:
    static constexpr int checkSyntaxId = 40132;
    static constexpr int compileId = 32910;
    static constexpr int configureId = 40070;

    struct Services
    {
        OutputSink &output;
        ScriptedPrompt *scripted = nullptr; // answers Configure in runs without a user
        std::function<QWidget *()> dialogParent;
    };

    HtmlCheckCommands(FileCommands &files, StartupSettings &settings, const html::HtmlTagTable &tags,
                      Services services, QObject *parent = nullptr);

    void addTo(QMenu &tools);
    void registerWith(CommandRouter &router);

    // Checks the window's page or script; any other window is left alone.
    void check(EditorWindow *window);
    void configure();

    static bool isJavaScriptEditor(EditorWindow *window);

private:
    FileCommands &m_files;
    StartupSettings &m_settings;
    const html::HtmlTagTable &m_tags;
    Services m_services;
    QAction *m_check;
    QAction *m_compile;
    QAction *m_configure;
};

} // namespace tovan
