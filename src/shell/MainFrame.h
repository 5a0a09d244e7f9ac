#pragma once

#include <QMainWindow>

#include <functional>

class QMdiArea;
class QMenu;

namespace tovan {

class Profile;

// The main window: frame of the editor windows and the panels. Whether a close request goes through is not its
// decision: the owner's close guard runs the exit sequence and answers.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget *parent = nullptr);

    // Called on every close request (close button, window manager, termination signal); false keeps the window.
    void setCloseGuard(std::function<bool()> guard);

    // The title text before any document caption.
    void setBaseTitle(const QString &title);
    const QString &baseTitle() const { return m_baseTitle; }
    // The active document's caption joins the base title; empty when no document is active.
    void setDocumentCaption(const QString &caption);

    // The document area that holds the editor windows.
    QMdiArea &mdiArea() const { return *m_mdiArea; }

    // The top-level menu with this title, made on first use. The menu bar keeps a fixed order whoever adds first:
    // File, Edit, Search, View, Project, Tools, Window, Help; any other title goes before Window.
    QMenu &topLevelMenu(const QString &title);

    // Editor windows as tabs, or as windows the user places.
    void setTabbedEditors(bool tabbed);
    bool tabbedEditors() const;

    // The layout the user left: the window's place and size, the docks and toolbars (by object name), tabs or
    // windows. Geometry is restored before the window shows, the docks once every dock has been added.
    void saveLayout(Profile &profile) const;
    void restoreGeometry(const Profile &profile);
    void restoreDocks(const Profile &profile);
    // Shows the window as the restored placement left it, maximised or not.
    void showPlaced();

signals:
    void tabbedEditorsChanged(bool tabbed);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::function<bool()> m_closeGuard;
    QMdiArea *m_mdiArea;
    QString m_baseTitle;
    QString m_caption;
    QString m_title;
    bool m_openMaximised = false;
};

} // namespace tovan
