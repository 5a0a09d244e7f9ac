/*
 * Shows the TabInfo part of StartupSettings as a form and reads it back. The constructor fills the
 * widgets from the settings given and keeps a copy of them; chosen() starts from that copy and
 * overwrites only the fields the form shows, so every other setting passes through unchanged.
 * chosen() reads the widgets as they are at the moment it is called.
 */
#include "TabOptionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>

namespace tovan {

TabOptionsDialog::TabOptionsDialog(const StartupSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Tab Options"));
    auto *form = new QFormLayout(this);
    m_tabSize = new QLineEdit(QString::number(settings.tabSize), this);
    // The validator lets 0 to 999 be typed, but chosen() then turns anything outside 1 to 36 into
    // 4: 50, 0 or an empty field all give 4, while the field's text stays as typed.
    m_tabSize->setValidator(new QIntValidator(0, 999, m_tabSize));
    form->addRow(QStringLiteral("&Tab size:"), m_tabSize);
    auto *choices = new QHBoxLayout;
    m_autoIndent = new QButtonGroup(this);
    const char *names[] = {"&None", "&Default", "&Smart"};
    for (int option = 0; option < 3; ++option) {
        auto *button = new QRadioButton(QString::fromLatin1(names[option]), this);
        // The button's id is its position, so None, Default and Smart stand for autoIndentOption
        // 0, 1 and 2.
        m_autoIndent->addButton(button, option);
        choices->addWidget(button);
    }
    // A stored option outside 0 to 2 leaves no button checked.
    if (QAbstractButton *current = m_autoIndent->button(settings.autoIndentOption))
        current->setChecked(true);
    form->addRow(QStringLiteral("Auto indent:"), choices);
    auto box = [&](const char *text, int value) {
        auto *check = new QCheckBox(QString::fromLatin1(text), this);
        // Any nonzero stored value shows as checked.
        check->setChecked(value != 0);
        form->addRow(check);
        return check;
    };
    m_openBrace = box("Indent &open brace", settings.indentOpenBrace);
    m_closeBrace = box("Indent &close brace", settings.indentCloseBrace);
    m_comment = box("Indent co&mments", settings.indentComment);
    m_tabCharacters = box("&Insert tab characters", settings.tabSpaceOption);
    m_entireLine = box("Convert &entire line", settings.convertEntireLine);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

StartupSettings TabOptionsDialog::chosen() const
{
    StartupSettings settings = m_settings;
    settings.tabSize = validTabSize(m_tabSize->text().toInt());
    // With no button checked checkedId() gives -1, which becomes 0, None.
    settings.autoIndentOption = std::max(m_autoIndent->checkedId(), 0);
    settings.indentOpenBrace = m_openBrace->isChecked();
    settings.indentCloseBrace = m_closeBrace->isChecked();
    settings.indentComment = m_comment->isChecked();
    settings.tabSpaceOption = m_tabCharacters->isChecked();
    settings.convertEntireLine = m_entireLine->isChecked();
    return settings;
}

} // namespace tovan
