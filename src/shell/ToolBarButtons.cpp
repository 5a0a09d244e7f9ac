/*
 * Builds the script classes for toolbar buttons and makes buttons from type names. One table ties
 * each Kind to the type name that make accepts and to the name scripts see; make searches the
 * first, and typeName and scriptClass use the second. Each CXToolBarButtonOf<K> builds its member
 * list once, on first use, from membersOf. Icon kinds get image, script and tooltip fields; the
 * other kinds get text and width, and the edit and combo kinds also get handler fields. Every
 * setter writes the field and then calls showFields, which copies the fields onto whatever widget
 * or action the toolbar has attached.
 */
#include "ToolBarButtons.h"

#include "scripting/ScriptClass.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tovan {

namespace {

using Kind = CXToolBarButton::Kind;

// Separator shares the Label script name, so a separator reports itself as ToolBarLabelButton.
struct KindName
{
    Kind kind;
    const char *type;  // as newToolBarButton takes it
    const char *name;  // the script type
};

// Both nameOf (by kind) and make (by type) scan this table in order and take the first matching
// row.
constexpr KindName kindNames[] = {
    {Kind::ComboBox, "ComboBox", "ToolBarComboBoxButton"},
    {Kind::Edit, "Edit", "ToolBarEditButton"},
    {Kind::Icon, "Icon", "ToolBarIconButton"},
    {Kind::IconRadio, "IconRadio", "ToolBarIconRadioButton"},
    {Kind::Label, "Label", "ToolBarLabelButton"},
    {Kind::Text, "Text", "ToolBarTextButton"},
    {Kind::Separator, "Separator", "ToolBarLabelButton"},
};

using B = CXToolBarButton;

// Makes one read/write script property for a public field. The parameter type follows the field:
// bool and int fields default to false and 0 when the script gives no value, and any other field
// is taken as a string.
template <typename Field>
ScriptMember field(const char *name, const char *typeName, Field B::*member)
{
    // For example, "text" on a ToolBarEditButton gives "ToolBarEditButton.text".
    const QString callName = QString::fromLatin1(typeName) + u'.' + QLatin1StringView(name);
    // A pointer to member lets this one template serve every field of the same type.
    auto get = [member](B &button) { return button.*member; };
    auto set = [member](B &button, const Field &value) {
        button.*member = value;
        // Every write refreshes the shown widget or action, so the toolbar follows the script
        // without a separate call.
        button.showFields();
    };
    if constexpr (std::is_same_v<Field, bool>)
        return readWrite<B>(QLatin1StringView(name), callName, get, set, param::OptionalBool{false}).onUiThread();
    else if constexpr (std::is_same_v<Field, int>)
        return readWrite<B>(QLatin1StringView(name), callName, get, set, param::OptionalInt{0}).onUiThread();
    else
        return readWrite<B>(QLatin1StringView(name), callName, get, set, param::OptionalString{}).onUiThread();
}

// An image the toolbar can show: an existing file that reads as a picture.
ScriptResult<ScriptValue> setImagePath(B &button, const QString &path)
{
    // Both checks must pass. A missing path or a folder fails isFile, and a file that Qt cannot
    // read as an image has an empty format. Either case leaves imagePath unchanged and returns an
    // object error.
    if (!QFileInfo(path).isFile() || QImageReader(path).format().isEmpty())
        return ScriptError{ScriptError::ObjectErrorCode,
                           QStringLiteral("Bitmap path, \"") + path
                               + QStringLiteral("\" is not a valid path for setting ToolBarIconButton.imagePath\n")};
    button.imagePath = path;
    button.showFields();
    return ScriptValue();
}

// Every kind starts with the read-only type. Icon kinds return early, so they never get the text
// field, the stored width or the handlers.
std::vector<ScriptMember> membersOf(Kind kind, const char *typeName)
{
    std::vector<ScriptMember> members{
        readOnly<B>(QStringLiteral("type"), [](B &button) { return button.typeName(); }),
    };
    if (kind == Kind::Icon || kind == Kind::IconRadio) {
        members.push_back(readWrite<B>(QStringLiteral("imagePath"), QStringLiteral("ToolBarIconButton.imagePath"),
                                       [](B &button) { return button.imagePath; }, &setImagePath,
                                       param::OptionalString{})
                              .onUiThread());
        members.push_back(field("scriptPath", typeName, &B::scriptPath));
        members.push_back(field("description", typeName, &B::description));
        members.push_back(field("toolTipText", typeName, &B::toolTipText));
        members.push_back(field("runAsync", typeName, &B::runAsync));
        // Icons take the toolbar's button size.
        members.push_back(readWrite<B>(QStringLiteral("width"), QStringLiteral("ToolBarIconButton.width"),
                                       [](B &) { return 0; }, [](B &, int) {}, param::OptionalInt{0}));
        return members;
    }
    // Label, Text and Separator stop after these two fields.
    members.push_back(field("text", typeName, &B::text));
    members.push_back(field("width", typeName, &B::width));
    if (kind == Kind::Edit || kind == Kind::ComboBox) {
        members.push_back(field("scriptHandler", typeName, &B::scriptHandler));
        members.push_back(field("onTextChangeHandler", typeName, &B::onTextChangeHandler));
    }
    // Only the combo box gets the drop-down height, the drop-down and return handlers, and
    // setActive.
    if (kind == Kind::ComboBox) {
        members.push_back(field("dropDownHeight", typeName, &B::dropDownHeight));
        members.push_back(field("onDropDownHandler", typeName, &B::onDropDownHandler));
        members.push_back(field("onReturnHandler", typeName, &B::onReturnHandler));
        members.push_back(method<B>(QStringLiteral("setActive"), QStringLiteral("ToolBarComboBoxButton.setActive()"),
                                    [](B &button) {
                                        // The widget is a QPointer, so it reads null both before
                                        // the toolbar sets it and after the widget is destroyed;
                                        // in either case setActive gives false.
                                        if (!button.widget)
                                            return false;
                                        button.widget->setFocus(Qt::OtherFocusReason);
                                        // Focus is requested and then checked, because setFocus
                                        // does not give focus to a widget that cannot take it.
                                        return button.widget->hasFocus();
                                    })
                              .onUiThread());
    }
    return members;
}

const KindName &nameOf(Kind kind)
{
    for (const KindName &entry : kindNames)
        if (entry.kind == kind)
            return entry;
    // Every enumerator has a row in the table, so this fallback only keeps the return a valid
    // reference.
    return kindNames[0];
}

} // namespace

template <CXToolBarButton::Kind K>
const ScriptClass &CXToolBarButtonOf<K>::scriptClass()
{
    // A function-local static is built on the first call, once, even across threads, and is shared
    // by every button of this kind.
    static const ScriptClass buttonClass(membersOf(K, nameOf(K).name));
    return buttonClass;
}

QString CXToolBarButton::typeName() const
{
    return QLatin1StringView(nameOf(m_kind).name);
}

std::shared_ptr<CXToolBarButton> CXToolBarButton::make(const QString &type)
{
    // Example: "toolbarEditButton" drops its first 7 characters to become "EditButton", then drops
    // 6 more to become "Edit", which matches in any case. "Button" alone becomes empty, matches
    // nothing, and gives null.
    QString wanted = type;
    if (wanted.startsWith(u"ToolBar", Qt::CaseInsensitive))
        wanted = wanted.mid(7);
    if (wanted.endsWith(u"Button", Qt::CaseInsensitive))
        wanted.chop(6);
    for (const KindName &entry : kindNames) {
        if (wanted.compare(QLatin1StringView(entry.type), Qt::CaseInsensitive) != 0)
            continue;
        switch (entry.kind) {
        case Kind::ComboBox: return std::make_shared<CXToolBarButtonOf<Kind::ComboBox>>();
        case Kind::Edit: return std::make_shared<CXToolBarButtonOf<Kind::Edit>>();
        case Kind::Icon: return std::make_shared<CXToolBarButtonOf<Kind::Icon>>();
        case Kind::IconRadio: return std::make_shared<CXToolBarButtonOf<Kind::IconRadio>>();
        case Kind::Label: return std::make_shared<CXToolBarButtonOf<Kind::Label>>();
        case Kind::Text: return std::make_shared<CXToolBarButtonOf<Kind::Text>>();
        case Kind::Separator: {
            auto separator = std::make_shared<CXToolBarButtonOf<Kind::Separator>>();
            // A new separator starts 9 wide, and scripts can change this through width.
            separator->width = 9;
            return separator;
        }
        }
    }
    // The caller must check for null, since unknown names are not reported in any other way.
    return nullptr;
}

void CXToolBarButton::registerClasses(ScriptClassRegistry &classes)
{
    // Calling scriptClass for each kind here builds all seven lazy member lists at registration.
    classes.add<CXToolBarButtonOf<Kind::ComboBox>>(CXToolBarButtonOf<Kind::ComboBox>::scriptClass());
    classes.add<CXToolBarButtonOf<Kind::Edit>>(CXToolBarButtonOf<Kind::Edit>::scriptClass());
    classes.add<CXToolBarButtonOf<Kind::Icon>>(CXToolBarButtonOf<Kind::Icon>::scriptClass());
    classes.add<CXToolBarButtonOf<Kind::IconRadio>>(CXToolBarButtonOf<Kind::IconRadio>::scriptClass());
    classes.add<CXToolBarButtonOf<Kind::Label>>(CXToolBarButtonOf<Kind::Label>::scriptClass());
    classes.add<CXToolBarButtonOf<Kind::Text>>(CXToolBarButtonOf<Kind::Text>::scriptClass());
    classes.add<CXToolBarButtonOf<Kind::Separator>>(CXToolBarButtonOf<Kind::Separator>::scriptClass());
}

void CXToolBarButton::showFields()
{
    // The line edit and the combo box compare first, so that setting the same text does not reset
    // the cursor or the edit state.
    if (auto *edit = qobject_cast<QLineEdit *>(widget.data()); edit && edit->text() != text)
        edit->setText(text);
    if (auto *combo = qobject_cast<QComboBox *>(widget.data()); combo && combo->currentText() != text)
        combo->setEditText(text);
    if (auto *label = qobject_cast<QLabel *>(widget.data()))
        label->setText(text);
    if (auto *push = qobject_cast<QPushButton *>(widget.data()))
        push->setText(text);
    // A width of 0 or less leaves the widget's own size.
    if (widget && width > 0)
        widget->setFixedWidth(width);
    // Empty fields leave the action's current icon, tooltip and status tip in place, so clearing a
    // field from a script does not clear what is shown.
    if (action) {
        if (!imagePath.isEmpty())
            action->setIcon(QIcon(imagePath));
        if (!toolTipText.isEmpty())
            action->setToolTip(toolTipText);
        if (!description.isEmpty())
            action->setStatusTip(description);
    }
}

} // namespace tovan
