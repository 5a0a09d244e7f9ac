/*
 * Lists the shown editor windows by title in a sorted list where several can be selected, and acts
 * on that selection. Each item stores its window under Qt::UserRole, and windowOf reads it back.
 * Save and Close walk the selected rows from the last, so taking an item out leaves the rows
 * before it unchanged. Buttons follow the selection count: Activate needs exactly one, while Save
 * and Close need at least one.
 */
#include "WindowsDialog.h"

#include "shell/DocumentManager.h"
#include "shell/FileCommands.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace tovan {

WindowsDialog::WindowsDialog(DocumentManager &documents, FileCommands &files, QWidget *parent)
    : QDialog(parent), m_documents(documents), m_files(files), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Windows"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting is on before items are added, so rows follow title order, not window order.
    m_list->setSortingEnabled(true);
    EditorWindow *active = documents.activeEditor();
    QListWidgetItem *activeItem = nullptr;
    for (EditorWindow *window : documents.documentWindows()) {
        if (!window->wasShown())
            continue;
        auto *item = new QListWidgetItem(window->document().title(), m_list);
        // The window is stored as a QObject pointer so that windowOf can narrow it with
        // qobject_cast.
        item->setData(Qt::UserRole, QVariant::fromValue<QObject *>(window));
        if (window == active)
            activeItem = item;
    }
    // With no active window among the items, nothing is selected and updateButtons disables all
    // three buttons.
    if (activeItem) {
        activeItem->setSelected(true);
        m_list->setCurrentItem(activeItem);
        m_list->scrollToItem(activeItem, QAbstractItemView::PositionAtCenter);
    }

    m_activate = new QPushButton(QStringLiteral("Activate"), this);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(m_activate, QDialogButtonBox::ActionRole);
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    buttons->addButton(m_close, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(m_activate, &QPushButton::clicked, this, &WindowsDialog::activateSelected);
    connect(m_save, &QPushButton::clicked, this, &WindowsDialog::saveSelected);
    connect(m_close, &QPushButton::clicked, this, &WindowsDialog::closeSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &WindowsDialog::activateSelected);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &WindowsDialog::updateButtons);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    updateButtons();
}

EditorWindow *WindowsDialog::windowOf(const QListWidgetItem *item)
{
    // This gives null when the stored object is not an EditorWindow.
    return qobject_cast<EditorWindow *>(item->data(Qt::UserRole).value<QObject *>());
}

QList<int> WindowsDialog::selectedRowsFromLast() const
{
    QList<int> rows;
    for (const QListWidgetItem *item : m_list->selectedItems())
        rows << m_list->row(item);
    // Rows are sorted descending: selected rows 1, 4 and 2 come back as 4, 2, 1.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    return rows;
}

void WindowsDialog::updateButtons()
{
    const qsizetype selected = m_list->selectedItems().size();
    m_activate->setEnabled(selected == 1);
    m_save->setEnabled(selected > 0);
    m_close->setEnabled(selected > 0);
}

void WindowsDialog::activateSelected()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // This check also covers a double click while several items are selected, which then does
    // nothing.
    if (selected.size() != 1)
        return;
    if (EditorWindow *window = windowOf(selected.first()))
        m_documents.activate(*window);
    // The dialog closes even when the item has no window behind it.
    accept();
}

void WindowsDialog::saveSelected()
{
    for (int row : selectedRowsFromLast()) {
        QListWidgetItem *item = m_list->item(row);
        EditorWindow *window = windowOf(item);
        if (!window)
            continue;
        // Only modified documents are saved, but every title is refreshed, since a save can change
        // it.
        if (window->document().isModified())
            m_files.save(*window);
        item->setText(window->document().title());
    }
}

void WindowsDialog::closeSelected()
{
    const QList<int> rows = selectedRowsFromLast();
    if (rows.isEmpty())
        return;
    for (int row : rows) {
        EditorWindow *window = windowOf(m_list->item(row));
        // A document with a file is saved first; an untitled one closes only if its save question allows it.
        if (window && !window->document().path().isEmpty() && window->document().isModified() && !m_files.save(*window))
            continue;
        // An item is removed when its window agrees to close, or when there is no window behind
        // it.
        if (!window || window->close())
            delete m_list->takeItem(row);
    }
    m_list->clearSelection();
    if (m_list->count() > 0) {
        // rows.last() is the smallest selected row. Example: closing rows 4, 2 and 1 out of 6
        // leaves 3 items, and the selection goes to min(1, 2) = row 1.
        const int first = std::min(rows.last(), m_list->count() - 1);
        m_list->item(first)->setSelected(true);
        m_list->setCurrentRow(first);
    }
}

} // namespace tovan
