#pragma once

#include "objects/HostUiObjects.h"

#include <functional>

class QWidget;

namespace tovan {

class ScriptEnvironment;
class ScriptMenus;
class ScriptToolBars;

// The shell's side of Host's menus, toolbars and progress windows: it hands each request to the part that keeps
// those widgets, and registers their script classes.
class ShellUiObjects final : public HostUiObjects
{
public:
    ShellUiObjects(ScriptEnvironment &environment, ScriptMenus &menus, ScriptToolBars *toolBars,
                   std::function<QWidget *()> window);

    ScriptValue getMenu(const QString &name, const QString &type) override;
    ScriptValue newMenu(const QString &name, const QString &fileType, const QString &insertAfter,
                        const ScriptValue &parentMenu) override;
    ScriptResult<ScriptValue> newDynamicMenu(const DynamicMenuRequest &request) override;
    ScriptValue getToolBar(const QString &name) override;
    ScriptValue newToolBar(const QString &name, const QString &type) override;
    ScriptValue newToolBarButton(const QString &type) override;
    ScriptValue newProgressBar(const ProgressRequest &request, const ScriptObjectPtr &owner) override;

private:
    ScriptEnvironment &m_environment;
    ScriptMenus &m_menus;
    ScriptToolBars *m_toolBars;
    std::function<QWidget *()> m_window;
};

} // namespace tovan
