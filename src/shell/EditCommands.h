#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace tovan {

class CSourceEdit;
class FileEventScripts;

// The Edit menu: Undo, Redo and Repeat with the labels of the active editor's history, the clipboard commands,
// Delete, Select All and Go To Line, each acting on the active editor view.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    // Asks for a 1-based line number, given the caret's line and the line count; none when cancelled.
    using LineNumberQuestion = std::function<std::optional<int>(QWidget *parent, int current, int count)>;

    EditCommands(std::function<CSourceEdit *()> activeView, QObject *parent = nullptr);

    void addTo(QMenu &menu);
    void setLineNumberQuestion(LineNumberQuestion question) { m_askLineNumber = std::move(question); }
    // Where Refresh Code Folding finds the document type's fold script.
    void setFoldScripts(FileEventScripts *scripts) { m_foldScripts = scripts; }
    // Brings the items' texts and states up to date with the active view; called when the view or its text changes.
    void refresh();
    // Follows another active view (or none).
    void watch(CSourceEdit *view);

private:
    QAction *add(QMenu &menu, const QString &text, const QKeySequence &shortcut, void (CSourceEdit::*command)());
    void goToLine();
    void addFolding(QMenu &menu);
    void refreshCodeFolding();
    void addIndentation(QMenu &menu);
    void reformat();
    bool canReformat(CSourceEdit &view) const;

    std::function<CSourceEdit *()> m_activeView;
    LineNumberQuestion m_askLineNumber;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_repeat = nullptr;
    QAction *m_refreshFolding = nullptr;
    QAction *m_removeFolding = nullptr;
    QAction *m_reformat = nullptr;
    QList<QAction *> m_needDelimiter;
    FileEventScripts *m_foldScripts = nullptr;
    QList<QAction *> m_needView;
    QList<QAction *> m_needSelection;
    QList<QMetaObject::Connection> m_watching;
};

} // namespace tovan
