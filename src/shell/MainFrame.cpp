/*
 * Hosts the editor windows in a document area, composes the title from a base title and the active
 * caption, keeps the top-level menus in a fixed order, and saves and restores the layout in the
 * profile's "Settings" section. Restoring runs in three steps: restoreGeometry before showing
 * (place, maximised flag, tab mode), restoreDocks once the docks exist (saved dock state, then
 * panel sizes), then showPlaced applies the remembered maximised flag. Whether a close goes
 * through is left to the owner's guard.
 */
#include "MainFrame.h"

#include "app/Profile.h"
#include "app/WindowPlacement.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

namespace tovan {

namespace {

// Every layout value is kept in this one profile section.
const QString layoutSection = QStringLiteral("Settings");
const QString placementKey = QStringLiteral("WindowPos");

// The outer sizes of the two panels, by the dock's object name; a pair is used only when both are non-zero.
struct PanelSizeKeys
{
    const char *dock;
    const char *width;
    const char *height;
};
// Docks are looked up by object name, so a dock with another name has no saved size.
constexpr PanelSizeKeys panelSizeKeys[] = {{"OutputPanel", "OutputWindowWidth", "OutputWindowHeight"},
                                           {"WorkspacePanel", "ProjectWindowWidth", "ProjectWindowHeight"}};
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
    // Known titles take even ranks, unknown ones the odd rank just below Window: e.g. "&Tools" is
    // 5*2 = 10 and "&Window" 12, so "&Debug" gets 11 and sits between them. Unknown titles all
    // share 11 and stay in the order they were added.
    return rank >= 0 ? rank * 2 : menuOrder.indexOf(QStringLiteral("&Window")) * 2 - 1;
}

QByteArray readBytes(const Profile &profile, const QString &key)
{
    // The profile keeps text, so byte values are stored as base64; an empty value gives an empty
    // array, which restoreDocks skips.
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
    // The size used when no saved placement is restored.
    resize(1000, 700);
}

void CMainFrame::setCloseGuard(std::function<bool()> guard)
{
    m_closeGuard = std::move(guard);
}

void CMainFrame::setBaseTitle(const QString &title)
{
    m_baseTitle = title;
    // Recomposes with the current caption so a new base title shows at once.
    setDocumentCaption(m_caption);
}

void CMainFrame::setDocumentCaption(const QString &caption)
{
    m_caption = caption;
    // E.g. base "Editor" and caption "a.txt" give "Editor - a.txt"; an empty caption gives
    // "Editor" alone.
    m_title = caption.isEmpty() ? m_baseTitle : m_baseTitle + QStringLiteral(" - ") + caption;
    setWindowTitle(m_title);
}

void CMainFrame::changeEvent(QEvent *event)
{
    // The base handler runs first so the title check below sees the title just set.
    QMainWindow::changeEvent(event);
    // A maximised editor window writes its caption into the title in its own form; the composed title stays.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != m_title)
        setWindowTitle(m_title);
}

QMenu &CMainFrame::topLevelMenu(const QString &title)
{
    // The new menu goes before the first action that ranks above the title; a null action, when
    // none does, appends it at the end.
    QAction *before = nullptr;
    for (QAction *action : menuBar()->actions()) {
        // The title must match exactly, mnemonic '&' included, so repeated calls with the same
        // title share one menu.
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
    // An unchanged mode emits nothing.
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
    WindowPlacement placement;
    placement.flags = isMaximized() ? 2 : 0;
    placement.showState = isMaximized()   ? WindowPlacement::Maximised
                          : isMinimized() ? WindowPlacement::Minimised
                                          : WindowPlacement::Normal;
    // The normal geometry is the unmaximised rectangle, so a maximised window still saves the size
    // it returns to; an invalid rectangle writes nothing and leaves any earlier value.
    placement.normal = normalGeometry();
    if (placement.normal.isValid())
        profile.writeString(layoutSection, placementKey, placement.toText());
    // Sizes come only from visible docks, so a hidden panel keeps the size saved before.
    for (const PanelSizeKeys &keys : panelSizeKeys)
        if (const auto *dock = findChild<QDockWidget *>(QLatin1StringView(keys.dock)); dock && dock->isVisible()) {
            profile.writeInt(layoutSection, QLatin1StringView(keys.width), dock->width());
            profile.writeInt(layoutSection, QLatin1StringView(keys.height), dock->height());
        }
    // The version tag makes restoreState reject a state saved under another version.
    profile.writeString(layoutSection, dockStateKey, QString::fromLatin1(saveState(dockStateVersion).toBase64()));
    profile.writeInt(layoutSection, tabbedKey, tabbedEditors() ? 1 : 0);
}

void CMainFrame::restoreGeometry(const Profile &profile)
{
    // A missing or malformed value leaves the frame's own size; a place on a screen that is gone comes onto one
    // that is there.
    if (const std::optional<WindowPlacement> placement =
            WindowPlacement::fromText(profile.readString(layoutSection, placementKey))) {
        QList<QRect> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens.append(screen->availableGeometry());
        setGeometry(placement->onScreens(screens));
        m_openMaximised = placement->isMaximised();
    }
    // A missing key reads 0, which means separate windows.
    setTabbedEditors(profile.readInt(layoutSection, tabbedKey, 0) != 0);
}

void CMainFrame::restoreDocks(const Profile &profile)
{
    // The saved state is applied first and the sizes after, so the saved sizes are what the docks
    // end up with.
    if (const QByteArray state = readBytes(profile, dockStateKey); !state.isEmpty())
        restoreState(state, dockStateVersion);
    for (const PanelSizeKeys &keys : panelSizeKeys) {
        auto *dock = findChild<QDockWidget *>(QLatin1StringView(keys.dock));
        const int width = profile.readInt(layoutSection, QLatin1StringView(keys.width), 0);
        const int height = profile.readInt(layoutSection, QLatin1StringView(keys.height), 0);
        // Both sizes are needed; a missing dock or a zero or negative value skips that pair.
        if (!dock || width <= 0 || height <= 0)
            continue;
        // The width is applied along the horizontal, the height along the vertical, one call each.
        resizeDocks({dock}, {width}, Qt::Horizontal);
        resizeDocks({dock}, {height}, Qt::Vertical);
    }
}

void CMainFrame::showPlaced()
{
    // Only restoreGeometry sets the flag, so without a saved placement the window opens normal.
    if (m_openMaximised)
        showMaximized();
    else
        show();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Without a guard every close goes through.
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace tovan
