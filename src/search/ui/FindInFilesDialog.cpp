/*
 * Builds the Find In Files dialog over a FindParameters object. Three history combos and four
 * check boxes start from the stored values. OK is enabled only while all three combo texts are
 * non-empty. Accepting copies every field back into the parameters, updates the histories and then
 * closes the dialog. The "..." button asks for a folder through a replaceable function that
 * defaults to a directory dialog; setFolderQuestion swaps it.
 */
#include "search/ui/FindInFilesDialog.h"

#include "search/FindParameters.h"
#include "search/ui/HistoryCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovan {

namespace {

// The default folder question; QFileDialog returns an empty string on cancel, which chooseFolder
// treats as no change.
QString askWithFileDialog(QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Select a Folder to search"), start);
}

} // namespace

// m_askFolder starts as the file-dialog question, so the browse button works even if
// setFolderQuestion is never called.
FindInFilesDialog::FindInFilesDialog(FindParameters &parameters, QWidget *parent)
    : QDialog(parent), m_parameters(parameters), m_askFolder(askWithFileDialog)
{
    setWindowTitle(QStringLiteral("Find In Files"));
    using History = FindParameters::History;
    m_findWhat = historyCombo(parameters.history(History::Find), parameters.findWhat(), this);
    m_fileTypes = historyCombo(parameters.history(History::FileTypes), parameters.fileTypes(), this);
    m_folder = historyCombo(parameters.history(History::SearchPath), parameters.searchPath(), this);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    // With auto-default off, this button does not become the default when it takes focus, so Enter
    // still reaches OK instead of opening the folder chooser.
    m_browse->setAutoDefault(false);
    connect(m_browse, &QPushButton::clicked, this, &FindInFilesDialog::chooseFolder);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);

    auto *texts = new QFormLayout;
    texts->addRow(QStringLiteral("Fi&nd what:"), m_findWhat);
    texts->addRow(QStringLiteral("File &types:"), m_fileTypes);
    // A row that holds a layout gets no buddy of its own: the label names the folder box for its mnemonic.
    auto *folderLabel = new QLabel(QStringLiteral("&In folder:"), this);
    folderLabel->setBuddy(m_folder);
    texts->addRow(folderLabel, folderRow);

    const FindOptions &options = parameters.options();
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_matchCase->setChecked(options.caseSensitive);
    m_wholeWord = new QCheckBox(QStringLiteral("&Whole word"), this);
    m_wholeWord->setChecked(options.wholeWord);
    m_subFolders = new QCheckBox(QStringLiteral("Look in &subfolders"), this);
    m_subFolders->setChecked(parameters.searchSubFolders());
    m_regularExpression = new QCheckBox(QStringLiteral("&Regular expression"), this);
    m_regularExpression->setChecked(options.regularExpression);
    // Two columns of two: case and whole word on the left, subfolders and regular expression on
    // the right.
    auto *checks = new QGridLayout;
    checks->addWidget(m_matchCase, 0, 0);
    checks->addWidget(m_wholeWord, 1, 0);
    checks->addWidget(m_subFolders, 0, 1);
    checks->addWidget(m_regularExpression, 1, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Kept so that updateOk can enable it and accept can check it.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(checks);
    layout->addWidget(buttons);

    // Every edit in any of the three texts re-evaluates OK. The call after the loop sets the state
    // for the starting texts, so an empty stored find text leaves OK disabled from the start.
    for (QComboBox *combo : {m_findWhat, m_fileTypes, m_folder})
        connect(combo, &QComboBox::editTextChanged, this, &FindInFilesDialog::updateOk);
    updateOk();
}

void FindInFilesDialog::updateOk()
{
    // For example, find "foo", types "*.cpp" and an empty folder leave OK disabled until a folder
    // is typed or chosen.
    m_ok->setEnabled(!m_findWhat->currentText().isEmpty() && !m_fileTypes->currentText().isEmpty()
                     && !m_folder->currentText().isEmpty());
}

void FindInFilesDialog::chooseFolder()
{
    // The chooser opens at whatever the folder box holds now; an empty answer leaves the box as it
    // was.
    const QString chosen = m_askFolder(this, m_folder->currentText());
    if (!chosen.isEmpty())
        m_folder->setEditText(chosen);
}

void FindInFilesDialog::accept()
{
    // Refuses any call to accept while OK is disabled, so the parameters never get an empty text.
    if (!m_ok->isEnabled())
        return;
    // Every setter runs before updateHistory, so the histories are updated from the final values
    // of this dialog.
    m_parameters.setSearchPath(m_folder->currentText());
    m_parameters.setFindWhat(m_findWhat->currentText());
    m_parameters.setFileTypes(m_fileTypes->currentText());
    m_parameters.setCaseSensitive(m_matchCase->isChecked());
    m_parameters.setWholeWord(m_wholeWord->isChecked());
    m_parameters.setSearchSubFolders(m_subFolders->isChecked());
    m_parameters.setRegularExpression(m_regularExpression->isChecked());
    m_parameters.updateHistory();
    // The dialog closes only after the parameters and histories are written.
    QDialog::accept();
}

} // namespace tovan
