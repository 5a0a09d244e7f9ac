/*
 * Puts Stop, Trace and the tool scripts into a menu and keeps them current. The script entries are
 * gathered again from the tools folders each time the menu is about to show. They go in before the
 * menu's first remaining action. Top-level script actions and folder-submenu actions are tracked
 * in m_scriptEntries, so the next fill can delete them. Stop is enabled only while the environment
 * has running jobs; this is checked on a 250 ms timer and right after each action that may change
 * the job list.
 */
#include "ToolsMenu.h"

#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace tovan {

ToolsMenu::ToolsMenu(ScriptEnvironment &environment, QObject *parent)
    : QObject(parent),
      m_environment(environment),
      m_stop(new QAction(QStringLiteral("Stop"), this)),
      m_trace(new QAction(QStringLiteral("Trace executing scripts"), this))
{
    m_stop->setStatusTip(QStringLiteral("Stop"));
    connect(m_stop, &QAction::triggered, this, [this] {
        // The state is refreshed at once instead of waiting for the next timer tick.
        m_environment.runningJobs().stopHead();
        updateStop();
    });
    m_trace->setCheckable(true);
    m_trace->setChecked(m_environment.isTracing());
    connect(m_trace, &QAction::toggled, this, [this](bool on) { m_environment.setTracing(on); });
    // Jobs come and go on worker threads: the command's state follows the list at a glance's pace.
    connect(&m_stopState, &QTimer::timeout, this, &ToolsMenu::updateStop);
    m_stopState.start(250);
    updateStop();
}

void ToolsMenu::addTo(QMenu &menu)
{
    menu.addSeparator();
    menu.addAction(m_stop);
    menu.addAction(m_trace);
    connect(&menu, &QMenu::aboutToShow, this, [this, &menu] {
        m_trace->setChecked(m_environment.isTracing()); // Application.trace is the same switch
        fillScripts(menu);
        updateStop();
    });
    fillScripts(menu);
}

QList<ToolsMenu::ToolScript> ToolsMenu::findToolScripts(const ToolsFolders &tools)
{
    QList<ToolScript> scripts;
    const auto addScripts = [&](const QString &folder) {
        // Top-level scripts have no prefix. For example, folder "Build" with "make.script" gives
        // the name "make", located at "Build/make.script".
        const QString prefix = folder.isEmpty() ? QString() : folder + u'/';
        const QStringList files = tools.entryList(folder, {QStringLiteral("*.script")}, QDir::Files);
        for (const QString &file : files)
            scripts.append({folder, file.chopped(int(qstrlen(".script"))), tools.locate(prefix + file)});
    };
    addScripts(QString());
    // Only one level of subfolders is scanned, and the EventHandlers and Data folders are skipped.
    const QStringList folders = tools.entryList(QString(), {}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders)
        if (folder != QLatin1StringView("EventHandlers") && folder != QLatin1StringView("Data"))
            addScripts(folder);
    return scripts;
}

void ToolsMenu::fillScripts(QMenu &menu)
{
    // std::exchange empties the list before the deletes. Entries already destroyed read null
    // through their QPointer, and deleting null does nothing.
    for (QAction *entry : std::exchange(m_scriptEntries, {}))
        delete entry; // a submenu's action owns nothing; the submenus are children of the menu
    // The first action left after the deletes (in addTo, the separator before Stop) is the
    // insertion point. On an empty menu, value(0) gives null and insertion appends.
    QAction *before = menu.actions().value(0);
    QMenu *submenu = nullptr;
    for (const ToolScript &script : findToolScripts(m_environment.tools())) {
        QMenu *target = &menu;
        if (!script.folder.isEmpty()) {
            // A submenu is reused only while consecutive scripts share a folder, so this depends
            // on findToolScripts grouping scripts by folder.
            if (!submenu || submenu->title() != script.folder) {
                submenu = new QMenu(script.folder, &menu);
                QAction *folderEntry = menu.insertMenu(before, submenu);
                // When the folder action is deleted on the next fill, its submenu is scheduled for
                // deletion too, so old submenus do not pile up under the menu.
                connect(folderEntry, &QObject::destroyed, submenu, &QObject::deleteLater);
                m_scriptEntries.append(folderEntry);
            }
            target = submenu;
        }
        QAction *entry = new QAction(script.name, target);
        connect(entry, &QAction::triggered, this, [this, path = script.path] { runTool(path); });
        if (target == &menu) {
            // Only top-level entries are tracked; entries inside a submenu go away with it.
            menu.insertAction(before, entry);
            m_scriptEntries.append(entry);
        } else {
            target->addAction(entry);
        }
    }
}

void ToolsMenu::runTool(const QString &path)
{
    m_environment.handlers().doCommand(path, 0, ScriptValue());
    updateStop();
}

void ToolsMenu::updateStop() { m_stop->setEnabled(!m_environment.runningJobs().isEmpty()); }

} // namespace tovan
