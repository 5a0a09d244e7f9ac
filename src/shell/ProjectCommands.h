#pragma once

#include "workspace/BrowserPackages.h"
#include "workspace/ProjectSession.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace tovan {

class CommandRouter;
class FileCommands;
class ObjectRecordRegistry;
class OutputSink;
class Prompt;
class ScriptEnvironment;
struct Preferences;

// The Project menu and the project's ties to the running IDE: its event scripts, the editor windows it stores and
// reopens, the question before a changed file is overwritten, and the path remembered for the next start.
class ProjectCommands final : public QObject, private ProjectHooks
{
    Q_OBJECT
public:
    struct Parts {
        ScriptEnvironment &environment;
        FileCommands &files;
        const ObjectRecordRegistry &records;
        OutputSink &output;
        Prompt &prompt;
        const Preferences &preferences;
        QString &reloadWorkspacePath;             // the profile's ReloadWorkspacePath
        std::function<QString()> projectsFolder;  // where New Project starts
        std::function<QWidget *()> dialogParent;
    };

    ProjectCommands(Parts parts, QObject *parent = nullptr);
    ~ProjectCommands() override;

    ProjectSession &session() { return m_session; }
    BrowserPackages &browser() { return m_browser; }

    void addTo(QMenu &menu);
    // New, Open, Save and Close by their command numbers.
    void registerWith(CommandRouter &router);

    void newProject();
    void openProject();
    void saveProject();
    // With `exiting` the question about the windows left open is not asked. False when the user cancelled.
    bool closeProject(bool exiting = false);

signals:
    // The title the main window shows after the product's name: " - " and the project's title, or nothing.
    void titleChanged(const QString &suffix);

private:
    void runEvent(ProjectEvent event) override;
    std::vector<OpenEditorEntry> openEditors(bool &maximized) override;
    void restoreEditors(const std::vector<OpenEditorEntry> &editors, bool maximized) override;
    bool allowOverwriteChangedFile(const QString &path) override;
    void updateActions();

    Parts m_parts;
    ProjectSession m_session;
    BrowserPackages m_browser;
    QAction *m_save = nullptr;
    QAction *m_close = nullptr;
    bool m_closing = false;
};

} // namespace tovan
