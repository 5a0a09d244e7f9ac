#pragma once

#include <QDialog>

class QListWidget;

namespace tovan {

// The "New" dialog of File New: the new-file names of the document types and script items in a list, one of them
// preselected; OK or a double click takes the selected entry.
class NewFileDialog : public QDialog
{
    Q_OBJECT

public:
    NewFileDialog(const QStringList &names, int preselected, QWidget *parent = nullptr);

    // The position of the selected entry in the names given.
    int chosen() const;
    QListWidget &list() const { return *m_list; }

private:
    QListWidget *m_list;
};

} // namespace tovan
