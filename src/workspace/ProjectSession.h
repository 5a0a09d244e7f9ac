#pragma once

#include "java/JavaPackageItems.h"
#include "workspace/WorkspaceDoc.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace tovan {

class ObjectRecordRegistry;
class OutputSink;

enum class ProjectEvent { NewProject, SaveProject, CloseProject, ModifyReadOnly };

// What the project's life cycle needs from the layers above: its event scripts, the editor windows it stores and
// reopens, and a question before it overwrites a file another program changed.
class ProjectHooks
{
public:
    virtual ~ProjectHooks() = default;
    virtual void runEvent(ProjectEvent event) = 0;
    // The visible editor windows with files, and whether the active one is maximized (true when there is none).
    virtual std::vector<OpenEditorEntry> openEditors(bool &maximized) = 0;
    virtual void restoreEditors(const std::vector<OpenEditorEntry> &editors, bool maximized) = 0;
    virtual bool allowOverwriteChangedFile(const QString &path) = 0;
};

// The one open project and its life cycle: new, open, save, close. Failures are reported to the output with
// "Error: " and the words "Project file", and leave the file as it was. The Java dialogs see its packages.
class ProjectSession : public QObject, public JavaProjectPackages
{
    Q_OBJECT
public:
    ProjectSession(const ObjectRecordRegistry &registry, OutputSink &output, ProjectHooks &hooks,
                   QObject *parent = nullptr);
    ~ProjectSession() override;

    CWorkspaceDoc *current() const { return m_project.get(); }

    // Creates the file (with its folders) holding an empty project at once, and opens it, marked modified. An
    // existing file is never replaced here: the caller asks the user and removes it first.
    bool newProject(const QString &path);
    // Reads the file whole before the open project closes, so a damaged file leaves everything as it was.
    bool openProject(const QString &path);
    // Not for a read-only project; onSaveProject runs first.
    bool save();
    // Saves (unless read-only), runs onCloseProject and forgets the project.
    bool close();

    std::vector<JavaProjectPackage> packages() const override;

signals:
    void opened(const QString &path);
    void closed(const QString &path);
    // The packages or the modified flag changed.
    void changed();

private:
    void adopt(const QString &path, ProjectContent content);
    void reportLoadWarnings();
    void error(const QString &path, const QString &what);

    const ObjectRecordRegistry &m_registry;
    OutputSink &m_output;
    ProjectHooks &m_hooks;
    std::unique_ptr<CWorkspaceDoc> m_project;
};

} // namespace tovan
