/*
 * Shows the given names in a list with one row selected; the rows are added in order, so chosen()
 * reports a position in the names given.
 */
#include "NewFileDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace tovan {

NewFileDialog::NewFileDialog(const QStringList &names, int preselected, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("New"));
    auto *label = new QLabel(QStringLiteral("&New "), this);
    label->setBuddy(m_list);
    m_list->addItems(names);
    // A negative or too large preselection falls back to the first row; with no names there is no
    // row and chosen() gives -1.
    m_list->setCurrentRow(preselected >= 0 && preselected < names.size() ? preselected : 0);
    // A double click accepts with the clicked row already current.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

int NewFileDialog::chosen() const
{
    return m_list->currentRow();
}

} // namespace tovan
