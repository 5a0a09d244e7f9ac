/*
 * Builds the preferences dialog from one table of label and member-pointer pairs. The constructor
 * and chosen walk that table in the same order, so box i always reads and writes the setting of
 * entry i.
 */
#include "PreferencesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace tovan {

namespace {

struct Choice
{
    const char *label;
    bool Preferences::*setting;
};

// The array is sized by boxCount, which keeps the table and m_boxes the same length. More entries
// than boxCount would not compile.
constexpr Choice choices[PreferencesDialog::boxCount] = {
    {"Show &Line Numbers", &Preferences::showLineNumbers},
    {"&Print In Black And White", &Preferences::printInBlackAndWhite},
    {"&Reload Workspace", &Preferences::reloadWorkspace},
    {"&Smart Keys", &Preferences::smartKeys},
    {"&Code Folding", &Preferences::codeFolding},
    {"Always &Auto Scroll Output", &Preferences::alwaysAutoScrollOutput},
};

} // namespace

PreferencesDialog::PreferencesDialog(const Preferences &preferences, QWidget *parent)
    : QDialog(parent), m_preferences(preferences)
{
    setWindowTitle(QStringLiteral("Preferences"));
    auto *layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i] = new QCheckBox(QString::fromLatin1(choices[i].label), this);
        // Each box starts from the current value, reached through the member pointer.
        m_boxes[i]->setChecked(preferences.*choices[i].setting);
        layout->addWidget(m_boxes[i]);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

Preferences PreferencesDialog::chosen() const
{
    // Starting from the copy made at construction keeps every field the dialog does not show
    // unchanged in the result.
    Preferences result = m_preferences;
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        result.*choices[i].setting = m_boxes[i]->isChecked();
    return result;
}

} // namespace tovan
