/*
 * Forwards Host's menu and toolbar requests to ScriptMenus and ScriptToolBars, and builds progress
 * windows itself. The constructor registers the script classes of menus, dynamic menus, toolbars,
 * toolbar buttons and progress bars in the environment's class registry. Toolbars are optional:
 * with a null ScriptToolBars, getToolBar and newToolBar give an empty ScriptValue, while
 * newToolBarButton still works because it goes through a static function.
 */
#include "ShellUiObjects.h"

#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/ScriptMenu.h"
#include "shell/ScriptMenus.h"
#include "shell/ScriptProgressBar.h"
#include "shell/ScriptToolBar.h"
#include "shell/ScriptToolBars.h"
#include "shell/ToolBarButtons.h"

namespace tovan {

ShellUiObjects::ShellUiObjects(ScriptEnvironment &environment, ScriptMenus &menus, ScriptToolBars *toolBars,
                               std::function<QWidget *()> window)
    : m_environment(environment), m_menus(menus), m_toolBars(toolBars), m_window(std::move(window))
{
    ScriptClassRegistry &classes = environment.classes();
    classes.add<CXMenu>(CXMenu::scriptClass());
    classes.add<CXDynamicMenu>(CXDynamicMenu::scriptClass());
    classes.add<CXToolBar>(CXToolBar::scriptClass());
    // The button types register their own classes, so how many is left to CXToolBarButton.
    CXToolBarButton::registerClasses(classes);
    classes.add<CXProgressBar>(CXProgressBar::scriptClass());
}

ScriptValue ShellUiObjects::getMenu(const QString &name, const QString &type)
{
    return m_menus.getMenu(name, type);
}

ScriptValue ShellUiObjects::newMenu(const QString &name, const QString &fileType, const QString &insertAfter,
                                    const ScriptValue &parentMenu)
{
    return m_menus.newMenu(name, fileType, insertAfter, parentMenu);
}

ScriptResult<ScriptValue> ShellUiObjects::newDynamicMenu(const DynamicMenuRequest &request)
{
    return m_menus.newDynamicMenu(request);
}

ScriptValue ShellUiObjects::getToolBar(const QString &name)
{
    // No toolbar support gives an empty value rather than an error.
    return m_toolBars ? m_toolBars->getToolBar(name) : ScriptValue();
}

ScriptValue ShellUiObjects::newToolBar(const QString &name, const QString &type)
{
    return m_toolBars ? m_toolBars->newToolBar(name, type) : ScriptValue();
}

ScriptValue ShellUiObjects::newToolBarButton(const QString &type)
{
    return ScriptToolBars::newToolBarButton(type);
}

ScriptValue ShellUiObjects::newProgressBar(const ProgressRequest &request, const ScriptObjectPtr &owner)
{
    // The window function is called now, so the parent is whatever window exists at this moment;
    // an owner that is not a CXScript becomes a null owner.
    auto progress = std::make_shared<CXProgressBar>(m_window(), request.title, request.message,
                                                    std::dynamic_pointer_cast<CXScript>(owner),
                                                    m_environment.output());
    // A range is set only when the minimum is below the maximum; 0 to 0 or 10 to 5 keeps the bar's
    // own range.
    if (request.minValue < request.maxValue)
        progress->setRange(request.minValue, request.maxValue);
    progress->setStepSize(request.stepSize);
    // The bar shows at once and lives as long as some script value still shares it.
    progress->show();
    return ScriptValue(ScriptObjectPtr(progress));
}

} // namespace tovan
