#include "MainFrame.h"

#include "app/Profile.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>

namespace tovan {

namespace {

const QString layoutSection = QStringLiteral("Settings");
const QString geometryKey = QStringLiteral("WindowGeometry");
const QString dockStateKey = QStringLiteral("WindowState");
const QString tabbedKey = QStringLiteral("TabbedEditorWindows");
// Raised whenever the docks change in a way an older saved state would restore wrongly.
constexpr int dockStateVersion = 1;

const QStringList menuOrder{QStringLiteral("&File"),    QStringLiteral("&Edit"),  QStringLiteral("&Search"),
                            QStringLiteral("&View"),    QStringLiteral("&Project"), QStringLiteral("&Tools"),
                            QStringLiteral("&Window"),  QStringLiteral("&Help")};

// Where a title sits in the fixed order; unknown titles just before Window.
qsizetype menuRank(const QString &title)
{
    const qsizetype rank = menuOrder.indexOf(title);
    return rank >= 0 ? rank * 2 : menuOrder.indexOf(QStringLiteral("&Window")) * 2 - 1;
}

QByteArray readBytes(const Profile &profile, const QString &key)
{
    return QByteArray::fromBase64(profile.readString(layoutSection, key).toLatin1());
}

} // namespace

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent)
    , m_mdiArea(new QMdiArea(this))
{
    setCentralWidget(m_mdiArea);
    // Later instances and end-to-end tests find the running window by this name.
    setObjectName(QStringLiteral("Tovan3Window"));
    m_mdiArea->setDocumentMode(true);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    resize(1000, 700);
}

void CMainFrame::setCloseGuard(std::function<bool()> guard)
{
    m_closeGuard = std::move(guard);
}

void CMainFrame::setBaseTitle(const QString &title)
{
    m_baseTitle = title;
    setDocumentCaption(m_caption);
}

void CMainFrame::setDocumentCaption(const QString &caption)
{
    m_caption = caption;
    m_title = caption.isEmpty() ? m_baseTitle : m_baseTitle + QStringLiteral(" - ") + caption;
    setWindowTitle(m_title);
}

void CMainFrame::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A maximised editor window writes its caption into the title in its own form; the composed title stays.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != m_title)
        setWindowTitle(m_title);
}

QMenu &CMainFrame::topLevelMenu(const QString &title)
{
    QAction *before = nullptr;
    for (QAction *action : menuBar()->actions()) {
        if (action->text() == title && action->menu())
            return *action->menu();
        if (!before && menuRank(action->text()) > menuRank(title))
            before = action;
    }
    auto *menu = new QMenu(title, menuBar());
    menuBar()->insertMenu(before, menu);
    return *menu;
}

void CMainFrame::setTabbedEditors(bool tabbed)
{
    if (tabbed == tabbedEditors())
        return;
    m_mdiArea->setViewMode(tabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    emit tabbedEditorsChanged(tabbed);
}

bool CMainFrame::tabbedEditors() const
{
    return m_mdiArea->viewMode() == QMdiArea::TabbedView;
}

void CMainFrame::saveLayout(Profile &profile) const
{
    profile.writeString(layoutSection, geometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    profile.writeString(layoutSection, dockStateKey, QString::fromLatin1(saveState(dockStateVersion).toBase64()));
    profile.writeInt(layoutSection, tabbedKey, tabbedEditors() ? 1 : 0);
}

void CMainFrame::restoreGeometry(const Profile &profile)
{
    // A missing or damaged value leaves the frame's own size; the toolkit checks what it reads.
    if (const QByteArray geometry = readBytes(profile, geometryKey); !geometry.isEmpty())
        QMainWindow::restoreGeometry(geometry);
    setTabbedEditors(profile.readInt(layoutSection, tabbedKey, 0) != 0);
}

void CMainFrame::restoreDocks(const Profile &profile)
{
    if (const QByteArray state = readBytes(profile, dockStateKey); !state.isEmpty())
        restoreState(state, dockStateVersion);
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace tovan
