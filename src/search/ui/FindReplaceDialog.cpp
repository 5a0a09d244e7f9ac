/*
 * Builds the modeless Find or Replace dialog. Find mode adds the Up/Down direction group, and
 * Replace mode adds the replace combo and the Replace and Replace All buttons; the members of the
 * other mode stay null. Each action button first copies the dialog's state into the
 * FindParameters, updates the histories and refills the combos, and only then emits its signal for
 * the owner to act on. The dialog deletes itself when closed. The action buttons are enabled only
 * while the find text is non-empty.
 */
#include "search/ui/FindReplaceDialog.h"

#include "search/FindParameters.h"
#include "search/ui/HistoryCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tovan {

FindReplaceDialog::FindReplaceDialog(Mode mode, FindParameters &parameters, const QString &initialFindText,
                                     QWidget *parent)
    : QDialog(parent), m_mode(mode), m_parameters(parameters)
{
    setWindowTitle(mode == Mode::Find ? QStringLiteral("Find") : QStringLiteral("Replace"));
    setModal(false);
    // Closing deletes the dialog, so an owner must not use a pointer to it after it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    // Written before the combo is built, so the combo shows it; an empty text keeps the stored
    // find text.
    if (!initialFindText.isEmpty())
        m_parameters.setFindWhat(initialFindText);
    const FindOptions &options = m_parameters.options();

    auto *texts = new QFormLayout;
    m_findWhat = historyCombo(m_parameters.history(FindParameters::History::Find), m_parameters.findWhat(), this);
    texts->addRow(QStringLiteral("Fi&nd what:"), m_findWhat);
    if (mode == Mode::Replace) {
        m_replaceWith = historyCombo(m_parameters.history(FindParameters::History::Replace),
                                     m_parameters.replaceWith(), this);
        texts->addRow(QStringLiteral("Re&place with:"), m_replaceWith);
    }

    m_wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_wholeWord->setChecked(options.wholeWord);
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_matchCase->setChecked(options.caseSensitive);
    m_regularExpression = new QCheckBox(QStringLiteral("Regular Expression"), this);
    m_regularExpression->setChecked(options.regularExpression);
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_wholeWord);
    checks->addWidget(m_matchCase);
    checks->addWidget(m_regularExpression);
    auto *optionsRow = new QHBoxLayout;
    optionsRow->addLayout(checks);
    if (mode == Mode::Find) {
        auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
        m_up = new QRadioButton(QStringLiteral("&Up"), direction);
        m_down = new QRadioButton(QStringLiteral("&Down"), direction);
        (m_parameters.searchDown() ? m_down : m_up)->setChecked(true);
        auto *directionLayout = new QHBoxLayout(direction);
        directionLayout->addWidget(m_up);
        directionLayout->addWidget(m_down);
        optionsRow->addWidget(direction);
    }

    // A vertical button box places the actions in a column at the right of the fields.
    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_findNext = buttons->addButton(QStringLiteral("&Find Next"), QDialogButtonBox::ActionRole);
    // As the default button, Find Next runs when Enter is pressed in the fields.
    m_findNext->setDefault(true);
    connect(m_findNext, &QPushButton::clicked, this, [this] {
        applyToParameters();
        // Backward is true only when the Up button exists and is checked; in Replace mode m_up is
        // null, so Find Next always searches forward.
        emit findNextRequested(m_up && m_up->isChecked());
    });
    if (mode == Mode::Replace) {
        m_replace = buttons->addButton(QStringLiteral("&Replace"), QDialogButtonBox::ActionRole);
        connect(m_replace, &QPushButton::clicked, this, [this] {
            applyToParameters();
            emit replaceRequested();
        });
        m_replaceAll = buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
        connect(m_replaceAll, &QPushButton::clicked, this, [this] {
            applyToParameters();
            emit replaceAllRequested();
        });
    }
    // Cancel closes the dialog, and because of the delete-on-close attribute this also destroys
    // it.
    connect(buttons->addButton(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::close);

    auto *left = new QVBoxLayout;
    left->addLayout(texts);
    left->addLayout(optionsRow);
    left->addStretch();
    auto *layout = new QHBoxLayout(this);
    // The stretch factor of 1 gives the fields all extra width, so the button column keeps its
    // natural size.
    layout->addLayout(left, 1);
    layout->addWidget(buttons);

    // Only the find text governs the buttons; an empty replace text is allowed and means replacing
    // with nothing.
    connect(m_findWhat, &QComboBox::editTextChanged, this, &FindReplaceDialog::updateButtons);
    updateButtons();
}

// Runs before every signal, so the owner always reads the parameters as the dialog shows them.
void FindReplaceDialog::applyToParameters()
{
    m_parameters.setFindWhat(m_findWhat->currentText());
    if (m_replaceWith)
        m_parameters.setReplaceWith(m_replaceWith->currentText());
    m_parameters.setWholeWord(m_wholeWord->isChecked());
    // The direction is written only in Find mode; Replace leaves the stored direction untouched.
    if (m_up)
        m_parameters.setSearchDown(!m_up->isChecked());
    m_parameters.setCaseSensitive(m_matchCase->isChecked());
    m_parameters.setRegularExpression(m_regularExpression->isChecked());
    m_parameters.updateHistory();
    // Refilled after updateHistory so the text just used appears in the list while the edit field
    // keeps what was typed.
    refillHistory(*m_findWhat, m_parameters.history(FindParameters::History::Find));
    if (m_replaceWith)
        refillHistory(*m_replaceWith, m_parameters.history(FindParameters::History::Replace));
}

void FindReplaceDialog::updateButtons()
{
    const bool hasText = !m_findWhat->currentText().isEmpty();
    // Null buttons, which are the two Replace buttons in Find mode, are skipped.
    for (QPushButton *button : {m_findNext, m_replace, m_replaceAll}) {
        if (button)
            button->setEnabled(hasText);
    }
}

} // namespace tovan
