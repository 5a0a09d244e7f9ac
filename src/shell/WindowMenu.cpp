/*
 * Fills the Window menu with fixed arrangement commands and, below them, a list of the shown
 * editor windows that is rebuilt each time the menu is about to show. addTo counts the fixed
 * actions. rebuildList removes everything after that count and then adds the Windows dialog
 * command, a separator and one checkable entry per window, with the active window checked.
 */
#include "WindowMenu.h"

#include "shell/DocumentManager.h"
#include "shell/FileCommands.h"
#include "shell/MainFrame.h"
#include "shell/WindowsDialog.h"

#include <QMdiArea>
#include <QMenu>
#include <QPointer>

namespace tovan {

namespace {

// This holds 30 mnemonics, for positions 0 to 29.
const QString mnemonics = QStringLiteral("123456789BDEFGIJKLMNPQURSTUXYZ");
constexpr int listedPathLength = 32;

QString escapeAmpersands(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

WindowMenu::WindowMenu(CMainFrame &frame, DocumentManager &documents, FileCommands &files)
    : QObject(&frame), m_frame(frame), m_documents(documents), m_files(files)
{
}

QString WindowMenu::itemText(int position, const CEditorsDoc &document)
{
    // Position 0 gives "&1", position 9 gives "&B", and position 30 or later gives two blanks.
    const QString mnemonic = position < mnemonics.size() ? QLatin1Char('&') + mnemonics[position] : QStringLiteral("  ");
    const QString name = document.path().isEmpty()
        ? document.title()
        : CEditorsDoc::abbreviatePath(document.path(), listedPathLength) + (document.isModified() ? QStringLiteral("*") : QString());
    // Only the name is escaped, so a path with "a&b" shows its ampersand instead of making a
    // mnemonic, while the "&" before the mnemonic stays active.
    return mnemonic + QLatin1Char(' ') + escapeAmpersands(name);
}

void WindowMenu::addTo(QMenu &menu)
{
    QMdiArea &area = m_frame.mdiArea();
    menu.addAction(QStringLiteral("&Cascade"), &area, &QMdiArea::cascadeSubWindows);
    menu.addAction(QStringLiteral("&Tile"), &area, &QMdiArea::tileSubWindows);
    menu.addAction(QStringLiteral("&Next Window"), QKeySequence(Qt::CTRL | Qt::Key_F6), &area,
                   &QMdiArea::activateNextSubWindow);
    menu.addAction(QStringLiteral("&Previous Window"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), &area,
                   &QMdiArea::activatePreviousSubWindow);
    QAction *tabbed = menu.addAction(QStringLiteral("Ta&bbed Windows"), &m_frame, &CMainFrame::setTabbedEditors);
    tabbed->setCheckable(true);
    tabbed->setChecked(m_frame.tabbedEditors());
    connect(&m_frame, &CMainFrame::tabbedEditorsChanged, tabbed, &QAction::setChecked);
    // This count must be taken after all fixed items are added, because everything after it is
    // removed on each rebuild.
    m_fixedItems = int(menu.actions().size());
    connect(&menu, &QMenu::aboutToShow, this, [this, &menu] { rebuildList(menu); });
    rebuildList(menu);
}

void WindowMenu::rebuildList(QMenu &menu)
{
    const QList<QAction *> actions = menu.actions();
    for (qsizetype i = m_fixedItems; i < actions.size(); ++i) {
        // Every listed action is detached from the menu, but only actions the menu owns (addAction
        // makes them its children) are deleted, and only later, since one may be the action being
        // triggered.
        menu.removeAction(actions[i]);
        if (actions[i]->parent() == &menu)
            actions[i]->deleteLater();
    }
    menu.addAction(QStringLiteral("&Windows..."), this, [this] {
        // The dialog runs modally on the stack and is destroyed when exec returns.
        WindowsDialog dialog(m_documents, m_files, &m_frame);
        dialog.exec();
    });
    menu.addSeparator();
    EditorWindow *active = m_documents.activeEditor();
    int position = 0;
    for (EditorWindow *window : m_documents.documentWindows()) {
        // Windows never shown are skipped and do not use up a mnemonic.
        if (!window->wasShown())
            continue;
        QAction *item = menu.addAction(itemText(position++, window->document()));
        item->setCheckable(true);
        item->setChecked(window == active);
        // The QPointer makes the entry do nothing if its window is gone before the entry is
        // triggered.
        QPointer<EditorWindow> target(window);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target)
                m_documents.activate(*target);
        });
    }
}

} // namespace tovan
