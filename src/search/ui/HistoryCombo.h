#pragma once

#include <QStringList>

class QComboBox;
class QWidget;

namespace tovan {

// An editable combo box offering a history list, newest first, with `current` in its edit field.
QComboBox *historyCombo(const QStringList &history, const QString &current, QWidget *parent);
// Offers the history again after it changed, keeping the text being edited.
void refillHistory(QComboBox &combo, const QStringList &history);

} // namespace tovan
