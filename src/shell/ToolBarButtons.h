#pragma once

#include "platform/ScriptValue.h"

#include <QAction>
#include <QWidget>
#include <QPointer>
#include <QString>

#include <memory>


namespace tovan {

class ScriptClass;
class ScriptClassRegistry;

// A toolbar button as scripts make it (`Host.newToolBarButton`) before and after a toolbar takes it. Its fields
// are the script's; the toolbar makes the widget or action that shows it and keeps the two in step.
class CXToolBarButton : public ScriptObject
{
public:
    enum class Kind { ComboBox, Edit, Icon, IconRadio, Label, Text, Separator };

    // The button of a type name ("ComboBox", "edit", "IconRadio", ...), any case; null for any other name.
    static std::shared_ptr<CXToolBarButton> make(const QString &type);
    static void registerClasses(ScriptClassRegistry &classes);

    Kind kind() const { return m_kind; }
    QString typeName() const override;

    QString text;
    int width = 0;
    int dropDownHeight = 200;
    QString scriptHandler;
    QString onDropDownHandler;
    QString onTextChangeHandler;
    QString onReturnHandler;
    QString imagePath;
    QString scriptPath;
    QString description;
    QString toolTipText;
    bool runAsync = false;

    // What shows the button on its toolbar; the toolbar sets it.
    QPointer<QAction> action;
    QPointer<QWidget> widget;
    // Refreshes the shown text and size from the fields.
    void showFields();

protected:
    explicit CXToolBarButton(Kind kind) : m_kind(kind) {}

private:
    Kind m_kind;
};

template <CXToolBarButton::Kind K>
class CXToolBarButtonOf final : public CXToolBarButton
{
public:
    CXToolBarButtonOf() : CXToolBarButton(K) {}
    static const ScriptClass &scriptClass();
};

} // namespace tovan
