#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tovan {

class DocumentManager;
class EditorWindow;
class FileCommands;

// The "Windows" dialog: every open editor window by its document's title, sorted, several selectable; Activate
// (one selected, or a double click), Save and Close act on the selection.
class WindowsDialog : public QDialog
{
    Q_OBJECT

public:
    WindowsDialog(DocumentManager &documents, FileCommands &files, QWidget *parent = nullptr);

    QListWidget &list() const { return *m_list; }
    void activateSelected();
    void saveSelected();
    void closeSelected();

private:
    static EditorWindow *windowOf(const QListWidgetItem *item);
    // The selected rows, last first, so that removing one keeps the others' rows.
    QList<int> selectedRowsFromLast() const;
    void updateButtons();

    DocumentManager &m_documents;
    FileCommands &m_files;
    QListWidget *m_list;
    QPushButton *m_activate;
    QPushButton *m_save;
    QPushButton *m_close;
};

} // namespace tovan
