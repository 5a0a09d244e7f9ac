#pragma once

#include "platform/ScriptValue.h"

#include <QString>

namespace tovan {

// The menus, toolbars and progress windows Host hands out. Their objects hold widgets, so the shell implements
// this and makes them; every function is called on the user-interface thread. Without it (tools, tests) the Host
// members answer empty.
class HostUiObjects
{
public:
    struct DynamicMenuRequest
    {
        QString name;
        QString insertAfter;
        ScriptValue parentMenu;
        QString handler;
        bool eraseOnUpdate = false;
        bool updateOnlyOnce = false;
    };
    struct ProgressRequest
    {
        QString title;
        QString message;
        int minValue = 0;
        int maxValue = 100;
        int stepSize = 10;
    };

    virtual ~HostUiObjects() = default;

    // The named menu of the menu bar ("&" ignored, any case); with a type containing "*" a List of every such
    // menu. Empty when none is named.
    virtual ScriptValue getMenu(const QString &name, const QString &type) = 0;
    virtual ScriptValue newMenu(const QString &name, const QString &fileType, const QString &insertAfter,
                                const ScriptValue &parentMenu) = 0;
    virtual ScriptResult<ScriptValue> newDynamicMenu(const DynamicMenuRequest &request) = 0;
    virtual ScriptValue getToolBar(const QString &name) = 0;
    virtual ScriptValue newToolBar(const QString &name, const QString &type) = 0;
    virtual ScriptValue newToolBarButton(const QString &type) = 0;
    // `owner` is the calling script instance, which Cancel interrupts.
    virtual ScriptValue newProgressBar(const ProgressRequest &request, const ScriptObjectPtr &owner) = 0;
};

} // namespace tovan
