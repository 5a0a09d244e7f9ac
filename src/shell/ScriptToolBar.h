#pragma once

#include "platform/ScriptValue.h"

#include <QToolBar>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;

namespace tovan {

class CXToolBarButton;
class ScriptClass;
class ScriptToolBars;

// A toolbar as scripts see it (`ToolBar`): the main toolbar "Main" or one a script made. It keeps the button
// objects it was given; its placement is kept in the registry stand-in under "ToolBar." + its name.
class CXToolBar final : public ScriptObject
{
public:
    CXToolBar(ScriptToolBars &toolBars, QToolBar *toolBar, QString name);
    ~CXToolBar() override;

    QString typeName() const override { return QStringLiteral("ToolBar"); }
    static const ScriptClass &scriptClass();

    QToolBar *toolBar() const { return m_toolBar; }
    const QString &name() const { return m_name; }
    int count() const;
    bool visible() const;
    int buttonWidth() const;
    int buttonHeight() const;
    void setButtonWidth(int width);
    void setButtonHeight(int height);
    bool show();
    bool hide();
    bool saveState();
    bool restoreState();
    QString getButtonText(int index) const;
    ScriptResult<int> appendButton(const ScriptValue &name, const QString &scriptPath, const QString &description,
                                   const QString &toolTipText, bool runAsync);
    ScriptResult<int> setButton(const ScriptValue &buttonId, const ScriptValue &scriptPath,
                                const QString &description, const QString &toolTipText, bool runAsync);

private:
    // The action of the button at `index`, counting every entry; null when out of range.
    QAction *actionAt(int index) const;
    int addButton(const std::shared_ptr<CXToolBarButton> &button, QAction *replacing);

    ScriptToolBars &m_toolBars;
    QPointer<QToolBar> m_toolBar;
    QString m_name;
    std::vector<std::shared_ptr<CXToolBarButton>> m_buttons;
};

} // namespace tovan
