#pragma once

#include <QList>
#include <QString>

namespace tovan {

// What the workspace panel asks of the IDE; the shell implements it over its documents and scripts.
class WorkspaceActions
{
public:
    struct OpenWindow {
        QString title;
        QString path;
    };

    virtual ~WorkspaceActions() = default;
    // Runs a tool script as the Tools menu does (Stop, tracing and the job list behave the same).
    virtual void runScript(const QString &path) = 0;
    // Opens the file in an editor and goes to the 1-based line (none: 0); false when it cannot be opened.
    virtual bool openFile(const QString &path, int line) = 0;
    // Runs the event script below the Tools folder with the path; false when it is missing or did not handle it.
    virtual bool runFileEvent(const QString &script, const QString &path) = 0;
    // Inserts the file's text at the active editor's caret as one undo step.
    virtual void insertFileText(const QString &path) = 0;
    virtual QList<OpenWindow> openWindows() const = 0;
    virtual void activateWindow(int index) = 0;
    // A message for the user, through the IDE's one prompt.
    virtual void tell(const QString &message) = 0;
};

} // namespace tovan
