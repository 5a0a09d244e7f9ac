#pragma once

#include <QString>

namespace tovan {

class RegistryStandIn;
class StartupSettings;
class WorkspaceTabs;

// What `Application` reaches of the running main window. The shell implements it; every function is called on the
// user-interface thread. Without it (tools, tests) the members that need it do nothing and answer false or empty.
class ApplicationShell
{
public:
    virtual ~ApplicationShell() = default;

    // Shows or hides the panel; the user's choice follows (ShowOutputPanel, ShowProjectPanel). False when there
    // is no such panel.
    virtual bool showOutputPanel(bool visible) = 0;
    virtual bool showWorkspacePanel(bool visible) = 0;
    // The workspace panel's tabs; null when there is no panel.
    virtual WorkspaceTabs *workspaceTabs() = 0;
    virtual RegistryStandIn *registry() = 0;
    // The start-up settings scripts read and change (tab width, folders, the count of starts).
    virtual StartupSettings *settings() = 0;
    virtual QString clipboardText() = 0;
    virtual bool setClipboardText(const QString &text) = 0;
    virtual void drawMenuBar() = 0;

    // Keys, by the toolkit's key values and KeyText's modifier bits. A synthesised key goes to the IDE's own focus
    // widget, never to the desktop; false when no widget of the IDE has the focus.
    virtual bool simulateKey(int key, int modifiers) = 0;
    virtual bool isKeyDown(int key) = 0;
    // The next key pressed within `waitMs`: its key value; a release that comes first gives the negated value;
    // 0 when none came. The user-interface thread's events run meanwhile.
    virtual int nextKey(int waitMs) = 0;
};

} // namespace tovan
