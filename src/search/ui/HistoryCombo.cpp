#include "search/ui/HistoryCombo.h"

#include <QComboBox>
#include <QLineEdit>

namespace tovan {

QComboBox *historyCombo(const QStringList &history, const QString &current, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    // The list is the history as the parameters keep it; typing must not add entries of its own.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(30);
    combo->addItems(history);
    combo->setEditText(current);
    // What is offered is replaced by what the user types, not added to.
    combo->lineEdit()->selectAll();
    return combo;
}

void refillHistory(QComboBox &combo, const QStringList &history)
{
    const QString text = combo.currentText();
    combo.clear();
    combo.addItems(history);
    combo.setEditText(text);
}

} // namespace tovan
