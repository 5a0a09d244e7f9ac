/*
 * Implements the script-facing toolbar object. Size and visibility go straight to the wrapped
 * QToolBar, and placement save and restore is handed to ScriptToolBars. appendButton either
 * installs a CXToolBarButton through addButton, which builds the matching action or widget and
 * keeps the object in m_buttons, or adds a plain action bound to a script command. setButton
 * rebinds an existing entry by index or name, or replaces it with a button object. A clicked
 * script action goes through ScriptMenus::runCommand on the main window's table (".main"), using
 * the command number held in the action's data.
 */
#include "ScriptToolBar.h"

#include "objects/CommandScriptPath.h"
#include "objects/List.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "shell/ScriptMenus.h"
#include "shell/ScriptToolBars.h"
#include "shell/ToolBarButtons.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

namespace tovan {

namespace {

// A combo box that asks its script for the entries each time its list is about to drop down.
class ScriptComboBox final : public QComboBox
{
public:
    ScriptComboBox(std::function<void(QComboBox &)> beforeDropDown, QWidget *parent)
        : QComboBox(parent), m_beforeDropDown(std::move(beforeDropDown))
    {
        // Editable so the user can type freely; NoInsert keeps typed text out of the list, which
        // the script refills.
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
    }
    void showPopup() override
    {
        // The callback runs before the base popup, so the list is already refilled when it draws.
        m_beforeDropDown(*this);
        QComboBox::showPopup();
    }

private:
    std::function<void(QComboBox &)> m_beforeDropDown;
};

// Shared by both of setButton's out-of-range paths.
const QString outOfRange = QStringLiteral("Button index is out of range in call to setButton()");

} // namespace

CXToolBar::CXToolBar(ScriptToolBars &toolBars, QToolBar *toolBar, QString name)
    : m_toolBars(toolBars), m_toolBar(toolBar), m_name(std::move(name))
{
}

CXToolBar::~CXToolBar()
{
    // A script's toolbar goes with its object; the main toolbar stays.
    if (m_toolBar && m_toolBar != &m_toolBars.mainToolBar())
        m_toolBar->deleteLater();
}

int CXToolBar::count() const
{
    // Counts every entry, separators and widget entries included; actionAt, getButtonText and
    // setButton all index in this same space.
    return m_toolBar ? int(m_toolBar->actions().size()) : 0;
}

bool CXToolBar::visible() const
{
    return m_toolBar && m_toolBar->isVisible();
}

int CXToolBar::buttonWidth() const
{
    return m_toolBar ? m_toolBar->iconSize().width() : 0;
}

int CXToolBar::buttonHeight() const
{
    return m_toolBar ? m_toolBar->iconSize().height() : 0;
}

void CXToolBar::setButtonWidth(int width)
{
    // Icon size serves as the button size here; only the width changes, and a non-positive value
    // is ignored.
    if (m_toolBar && width > 0)
        m_toolBar->setIconSize(QSize(width, m_toolBar->iconSize().height()));
}

void CXToolBar::setButtonHeight(int height)
{
    if (m_toolBar && height > 0)
        m_toolBar->setIconSize(QSize(m_toolBar->iconSize().width(), height));
}

bool CXToolBar::show()
{
    if (m_toolBar)
        m_toolBar->show();
    return false;
}

bool CXToolBar::hide()
{
    if (m_toolBar)
        m_toolBar->hide();
    return false;
}

bool CXToolBar::saveState()
{
    // False only when the toolbar widget is gone; otherwise ScriptToolBars stores the placement
    // under this object's name.
    return m_toolBar && m_toolBars.saveState(*m_toolBar, m_name);
}

bool CXToolBar::restoreState()
{
    return m_toolBar && m_toolBars.restoreState(*m_toolBar, m_name);
}

QAction *CXToolBar::actionAt(int index) const
{
    if (!m_toolBar || index < 0 || index >= count())
        return nullptr;
    return m_toolBar->actions().at(index);
}

QString CXToolBar::getButtonText(int index) const
{
    QAction *action = actionAt(index);
    if (!action)
        return {};
    // A button object's text comes first, since it holds what the user typed into an edit or combo
    // box, which the action does not show.
    for (const auto &button : m_buttons)
        if (button->action == action)
            return button->text;
    // Plain actions and the main toolbar's entries fall back to the icon text.
    return action->iconText();
}

int CXToolBar::addButton(const std::shared_ptr<CXToolBarButton> &button, QAction *replacing)
{
    using Kind = CXToolBarButton::Kind;
    // A button shown elsewhere leaves that place first.
    if (button->action)
        delete button->action.data();
    QAction *action = nullptr;
    QWidget *widget = nullptr;
    switch (button->kind()) {
    case Kind::Icon:
    case Kind::IconRadio:
        // Without text the description labels the action, so an empty text with description
        // "Build" gives "Build".
        action = new QAction(button->text.isEmpty() ? button->description : button->text, m_toolBar);
        action->setCheckable(button->kind() == Kind::IconRadio);
        // bind files the script as a main-window command and writes its number into the action's
        // data, which the click handler reads.
        m_toolBars.bind(*action, button->scriptPath, button->description, button->toolTipText, button->runAsync);
        // The lambda's context is the action, so it goes when the action is deleted; it reads the
        // number at click time, so a later rebind takes effect.
        QObject::connect(action, &QAction::triggered, action, [&menus = m_toolBars.menus(), action] {
            menus.runCommand(QStringLiteral(".main"), action->data().toInt());
        });
        break;
    case Kind::Edit:
        widget = new QLineEdit(m_toolBar);
        break;
    case Kind::ComboBox: {
        // A raw pointer is captured, not the shared_ptr, so the combo box does not keep its own
        // button object alive; m_buttons holds it.
        auto *owner = button.get();
        widget = new ScriptComboBox(
            [owner, &menus = m_toolBars.menus()](QComboBox &combo) {
                // With no handler script or function, the list is left as it is.
                if (owner->scriptHandler.isEmpty() || owner->onDropDownHandler.isEmpty())
                    return;
                ScriptHandlerCache &handlers = menus.environment().handlers();
                // The drop-down handler is called with no arguments and must answer with a List;
                // any other answer leaves the entries unchanged.
                const HandlerResult answer =
                    handlers.callFunction(handlers.resolve(owner->scriptHandler), owner->onDropDownHandler, {});
                const auto list = std::dynamic_pointer_cast<CXList>(answer.value.object());
                if (!list)
                    return;
                // The typed text is saved across clear() and put back, so refilling never loses
                // what the user entered.
                const QString text = combo.currentText();
                combo.clear();
                for (const ScriptValue &value : list->values())
                    if (const QString entry = ScriptArguments::toText(value).value_or(QString()); !entry.isEmpty())
                        combo.addItem(entry);
                combo.setEditText(text);
            },
            m_toolBar);
        // The height is taken at about 20 pixels a row: 200 gives 10 visible rows, and anything
        // under 40 gives 1.
        static_cast<QComboBox *>(widget)->setMaxVisibleItems(qMax(1, button->dropDownHeight / 20));
        break;
    }
    case Kind::Text:
        widget = new QPushButton(m_toolBar);
        break;
    case Kind::Label:
    case Kind::Separator:
        // A separator is an empty label.
        widget = new QLabel(m_toolBar);
        break;
    }
    if (widget) {
        QAction *before = replacing;
        // A widget's entry is the action QToolBar creates for it, and that action is what count,
        // actionAt and indexOf see.
        action = before ? m_toolBar->insertWidget(before, widget) : m_toolBar->addWidget(widget);
        button->widget = widget;
    } else if (replacing) {
        m_toolBar->insertAction(replacing, action);
    } else {
        m_toolBar->addAction(action);
    }
    // The old entry is removed only after the new one sits before it, so the new one takes its
    // index; when appending this pointer is null and delete does nothing.
    delete replacing;
    button->action = action;
    button->showFields();
    m_toolBars.connectEvents(*button);
    m_buttons.push_back(button);
    // The index counts every entry, matching getButtonText's and setButton's numbering.
    return int(m_toolBar->actions().indexOf(action));
}

ScriptResult<int> CXToolBar::appendButton(const ScriptValue &name, const QString &scriptPath,
                                          const QString &description, const QString &toolTipText, bool runAsync)
{
    // A deleted toolbar gives -1 rather than a script error.
    if (!m_toolBar)
        return -1;
    // When the first argument is a button object, the path, description, tool tip and async flag
    // are not used.
    if (const auto button = std::dynamic_pointer_cast<CXToolBarButton>(name.object()))
        return addButton(button, nullptr);
    auto *action = new QAction(ScriptArguments::toText(name).value_or(QString()), m_toolBar);
    // bind returns -1 when the path doesn't resolve or the command can't be filed, and the action
    // then never reaches the toolbar.
    const int number = m_toolBars.bind(*action, scriptPath, description, toolTipText, runAsync);
    if (number < 0) {
        delete action;
        return -1;
    }
    QObject::connect(action, &QAction::triggered, action, [&menus = m_toolBars.menus(), action] {
        menus.runCommand(QStringLiteral(".main"), action->data().toInt());
    });
    m_toolBar->addAction(action);
    // Returns the command number, whereas the button-object path returns the entry's index.
    return number;
}

ScriptResult<int> CXToolBar::setButton(const ScriptValue &buttonId, const ScriptValue &scriptPath,
                                       const QString &description, const QString &toolTipText, bool runAsync)
{
    if (!m_toolBar)
        return -1;
    // Any non-string id, numbers included, is an index; one that doesn't convert becomes -1 and
    // fails the range check.
    const bool byIndex = buttonId.kind() != ScriptValue::Kind::String;
    const int index = byIndex ? ScriptArguments::toInt(buttonId).value_or(-1) : -1;
    if (const auto button = std::dynamic_pointer_cast<CXToolBarButton>(scriptPath.object())) {
        // Replacing with a button object needs an index: a name gives -1 here and so the
        // out-of-range error.
        QAction *replaced = actionAt(index);
        if (!replaced)
            return ScriptError{ScriptError::ObjectErrorCode, outOfRange};
        // The main toolbar's buttons are the menus' own items and its slots: they are bound, never replaced.
        if (m_toolBar == &m_toolBars.mainToolBar())
            return -1;
        return addButton(button, replaced);
    }
    const QString path = ScriptArguments::toText(scriptPath).value_or(QString());
    // The path is checked before any entry is looked up, so a bad path returns -1 without touching
    // the toolbar.
    if (!resolveCommandScriptPath(path, m_toolBars.menus().environment().tools()))
        return -1;
    QAction *target = nullptr;
    if (byIndex) {
        target = actionAt(index);
        if (!target)
            return ScriptError{ScriptError::ObjectErrorCode, outOfRange};
        // The main toolbar's own buttons are the menus' items; only its slots take scripts.
        if (m_toolBar == &m_toolBars.mainToolBar() && target->objectName().isEmpty())
            return -1;
    } else if (m_toolBar == &m_toolBars.mainToolBar()) {
        // Names match slot object names ignoring case, so "run" finds the Run slot.
        target = m_toolBars.mainSlot(buttonId.stringPayload());
    } else {
        // On other toolbars the first entry whose icon text matches, ignoring case, is taken.
        for (QAction *action : m_toolBar->actions())
            if (!target && action->iconText().compare(buttonId.stringPayload(), Qt::CaseInsensitive) == 0)
                target = action;
    }
    if (!target)
        return -1;
    // bind reuses or files the command, stores its number in the entry's data and returns it.
    return m_toolBars.bind(*target, path, description, toolTipText, runAsync);
}

const ScriptClass &CXToolBar::scriptClass()
{
    using namespace param;
    using T = CXToolBar;
    auto call = [](const char *name) { return QStringLiteral("ToolBar.") + QLatin1StringView(name) + QStringLiteral("()"); };
    auto member = [&](const char *name, auto fn, auto... params) {
        return method<T>(QLatin1StringView(name), call(name), fn, params...).onUiThread();
    };
    // Built once on first use and shared by every toolbar object; count, visible and both sizes
    // read the widget on the UI thread.
    static const ScriptClass toolBarClass({
        readOnly<T>(QStringLiteral("type"), [](T &) { return QStringLiteral("ToolBar"); }),
        readOnly<T>(QStringLiteral("name"), &T::name),
        readOnly<T>(QStringLiteral("count"), &T::count).onUiThread(),
        readOnly<T>(QStringLiteral("visible"), &T::visible).onUiThread(),
        readWrite<T>(QStringLiteral("buttonWidth"), QStringLiteral("ToolBar.buttonWidth"), &T::buttonWidth,
                     &T::setButtonWidth, RequiredInt{})
            .onUiThread(),
        readWrite<T>(QStringLiteral("buttonHeight"), QStringLiteral("ToolBar.buttonHeight"), &T::buttonHeight,
                     &T::setButtonHeight, RequiredInt{})
            .onUiThread(),
        member("show", &T::show),
        member("hide", &T::hide),
        member("saveState", &T::saveState),
        member("restoreState", &T::restoreState),
        member("getButtonText", &T::getButtonText, RequiredInt{}),
        member("appendButton", &T::appendButton, Value{}, OptionalString{}, OptionalString{}, OptionalString{},
               OptionalBool{false}),
        member("setButton", &T::setButton, Value{}, Value{}, OptionalString{}, OptionalString{}, OptionalBool{false}),
    });
    return toolBarClass;
}

} // namespace tovan
