#pragma once

#include "objects/ApplicationShell.h"

#include <QDockWidget>
#include <QPointer>

#include <functional>
#include <memory>

class QMainWindow;

namespace tovan {

// `Application`'s way into the main window: its panels (the user's choice follows what a script shows or hides),
// the workspace panel's tabs once the panel hands them over, the registry stand-in and the clipboard.
class ShellApplication final : public ApplicationShell
{
public:
    struct Parts
    {
        QMainWindow &window;
        RegistryStandIn &registry;
        StartupSettings &settings;
        std::function<void(bool)> outputPanelChosen;
        std::function<void(bool)> workspacePanelChosen;
    };

    explicit ShellApplication(Parts parts);
    ~ShellApplication() override;

    void setOutputPanel(QDockWidget *panel) { m_outputPanel = panel; }
    void setWorkspacePanel(QDockWidget *panel, WorkspaceTabs *tabs);

    bool showOutputPanel(bool visible) override;
    bool showWorkspacePanel(bool visible) override;
    WorkspaceTabs *workspaceTabs() override;
    RegistryStandIn *registry() override { return &m_parts.registry; }
    StartupSettings *settings() override { return &m_parts.settings; }
    QString clipboardText() override;
    bool setClipboardText(const QString &text) override;
    void drawMenuBar() override;
    bool simulateKey(int key, int modifiers) override;
    bool isKeyDown(int key) override;
    int nextKey(int waitMs) override;

private:
    Parts m_parts;
    QPointer<QDockWidget> m_outputPanel;
    QPointer<QDockWidget> m_workspacePanel;
    WorkspaceTabs *m_tabs = nullptr;
    class KeyWatch;
    std::unique_ptr<KeyWatch> m_keys;
};

} // namespace tovan
