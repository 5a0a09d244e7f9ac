#pragma once

#include "app/ToolsFolders.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QAction;
class QMenu;

namespace tovan {

class ScriptEnvironment;

// The Tools menu: the tool scripts of the Tools folder (each folder below it a submenu of its scripts, read again
// whenever the menu opens), "Stop", which ends the newest running job, and the "Trace executing scripts" switch.
class ToolsMenu : public QObject
{
    Q_OBJECT
public:
    struct ToolScript
    {
        QString folder; // below the Tools folder; empty for a script in the Tools folder itself
        QString name;   // the file name without ".script"
        QString path;
    };

    ToolsMenu(ScriptEnvironment &environment, QObject *parent = nullptr);

    void addTo(QMenu &menu);
    QAction &stopAction() const { return *m_stop; }
    QAction &traceAction() const { return *m_trace; }

    // The tool scripts below the Tools folders (the user's and the shipped one: a personal copy stands for the
    // shipped script of its name), in folder and name order; the event handlers and the data are not tools, and
    // scripts deeper down are shared code that tools include.
    static QList<ToolScript> findToolScripts(const ToolsFolders &tools);

private:
    void fillScripts(QMenu &menu);
    void runTool(const QString &path);
    void updateStop();

    ScriptEnvironment &m_environment;
    QAction *m_stop;
    QAction *m_trace;
    QList<QPointer<QAction>> m_scriptEntries; // a script may remove entries of the menu too
    QTimer m_stopState;
};

} // namespace tovan
