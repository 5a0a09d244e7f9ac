#pragma once

#include "editor/DocumentFile.h"
#include "editor/EditAction.h"
#include "editor/EditorStateRecord.h"
#include "editor/SourceDoc.h"
#include "search/WordPrefixSearch.h"

#include <QMdiSubWindow>
#include <functional>
#include <memory>

namespace tovan {

class COutputEdit;
class CSourceEdit;
class SmartKeyRunner;

// Makes the view of an output document inside its window.
using OutputViewMaker = std::function<COutputEdit *(CSourceDoc &document, QWidget *parent)>;

// What every editor window is made with: the settings of loading, saving and showing text.
struct EditorSetup
{
    FileServices services;
    FileOptions options;
    int maxCaptionLength = 48;   // MaxCaptionAbbreviatedNameLength
    bool showLineNumbers = false;
    int autoScrollSpeed = 1;
    // Indentation and smart-key settings every new editor starts with (its tab width is the options' tab size).
    EditSettings editing;
    SmartKeyRunner *smartKeys = nullptr;
    // For the documents whose type's editor class is "COutputEdit"; without it they get plain source views.
    OutputViewMaker outputView;
};

// An editor window of the main window's document area: a text document, the file behind it and a view of it (an
// output editor for output documents). Its title is the document's caption, which carries the modified mark; while
// the window is minimised, only the caption's file name without its extension.
class EditorWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    // An untitled document of one empty line, of the given document type.
    EditorWindow(const EditorSetup &setup, const QString &title, const DocumentTypeNames &type = {},
                 QWidget *parent = nullptr);
    ~EditorWindow() override;

    // Reads a file into the document; false (reported by the loader) when it cannot be read.
    bool open(const QString &path);

    CSourceDoc &document() { return *m_document; }
    DocumentFile &file() { return m_file; }
    CSourceEdit &view() { return *m_view; }
    // The view when the document is an output document, else null.
    COutputEdit *outputView() const;
    // Hidden documents (made for scripts) have never been shown; only shown windows are listed to the user.
    bool wasShown() const { return m_shown; }

    // The window's placement, scroll position and selection as map and project files keep them.
    EditorStateRecord captureState() const;
    // Restores them: a first row past the end resets the scroll position, the selection stays inside the text.
    void applyState(const EditorStateRecord &state, bool maximized);

    // Asked before the window closes; false keeps it open. Without a guard the window closes.
    void setCloseGuard(std::function<bool(EditorWindow &)> guard) { m_closeGuard = std::move(guard); }
    // Closes without asking, after the question was answered elsewhere (the exit sequence).
    void closeAnswered();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showCaption();

    std::unique_ptr<CSourceDoc> m_document;
    DocumentFile m_file;
    WordPrefixSearch m_completionSearch;
    CSourceEdit *m_view;
    std::function<bool(EditorWindow &)> m_closeGuard;
    bool m_answered = false;
    bool m_shown = false;
};

} // namespace tovan
