#pragma once

#include "editor/TextPosition.h"
#include "platform/ScriptValue.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tovan {

class CSourceDoc;
class CXLines;
class EditController;
class CXFindData;
class CXMap;
class CXRange;
struct ColorRun;
class DocumentFile;
class EditTarget;
struct FindDataRequest;
class OutputEditorControl;
class OutputSink;
class ScriptClass;

// How the Editor object closes its document.
enum class EditorCloseMode {
    Discard,   // closes unsaved
    Save,      // saves a modified titled document without asking; an untitled modified one stays open
    Ask,       // asks the save-changes question (Cancel keeps the document open)
};

// How an Editor object reaches its document. The shell's implementation follows an editor window (the document is
// gone once the window closes) or owns a hidden one (gone with the last Editor that holds it).
class EditorHandle
{
public:
    virtual ~EditorHandle() = default;
    // Null once the window is gone. Used on the user-interface thread only.
    virtual CSourceDoc *document() const = 0;
    virtual bool isVisible() const = 0;
    // The output editor showing the document; null when its view is not one, or the window is gone.
    virtual OutputEditorControl *outputEditor() { return nullptr; }
    // Saves the document as the Save command does (an untitled one through Save As). A document without a file
    // of its own (the output panel's) is not saved.
    virtual void save() {}
    // The editing side of the window (its tab width and indentation settings); null without one.
    virtual EditController *editController() { return nullptr; }

    // The window's caret, selection and edit settings, which script edits act on; null for a handle without a
    // view (the Editor then edits the document with a caret of its own).
    virtual EditTarget *editTarget() { return nullptr; }
    // The coloured runs of a line as the view draws them; false when the view does not colour.
    virtual bool colourRuns(int lineIndex, std::vector<ColorRun> &runs)
    {
        (void)lineIndex, (void)runs;
        return false;
    }
    // A script changed the text: the view takes the new extent.
    virtual void textChanged() {}
    // The file behind the document; null when there is none (the output panel's).
    virtual DocumentFile *file() { return nullptr; }
    // Makes the line's row the first one shown, and scrolls back to column 0.
    virtual void scrollTo(int lineIndex) { (void)lineIndex; }
    // Brings the window forward and gives it the focus.
    virtual void activate() {}
    // Closes the document; false when it stays open (the user cancelled, or saving failed).
    virtual bool close(EditorCloseMode mode) { (void)mode; return false; }
    // Reads the file again now (`force`), or checks it as on regaining the focus, asking when it changed.
    virtual bool reload(bool force) { (void)force; return false; }
    virtual void print() {}
    // Lets the user interface process what waits (repaints while a script runs).
    virtual void processEvents() {}
    // Reopens `path` as Host.newEditor does, shown or not; null when no window can be made.
    virtual std::shared_ptr<EditorHandle> reopen(const QString &path, bool show)
    {
        (void)path, (void)show;
        return nullptr;
    }
};

// The script object of an editor: its document's text, undoable script edits, search, selection, window and file
// actions. Every member runs on the user-interface thread, where documents live. Indexes and lengths are UTF-16
// units of each line (ScriptText). Every change joins this object's pending step in its document's history, which
// is pushed by update() with a name, setActive(), re-attachment and release.
class CXEditor final : public ScriptObject
{
public:
    explicit CXEditor(std::shared_ptr<EditorHandle> handle, OutputSink *output = nullptr);
    ~CXEditor() override;

    QString typeName() const override { return QStringLiteral("Editor"); }
    static const ScriptClass &scriptClass();

    const std::shared_ptr<EditorHandle> &handle() const { return m_handle; }

    QString path() const;
    QString name() const;
    bool visible() const;
    bool isReadOnly() const;
    bool isModified() const;
    int getLineCount() const;
    // Saves as the Save command does, unless the file is read-only.
    void save();
    ScriptValue getLineLength(int lineIndex) const;
    QString lastModified() const;
    QString osFileType() const;
    void setOsFileType(const QString &type);

    // Spans: a missing end line is the start line, a missing end character the end of the end line.
    ScriptValue copy(int fromLine, int fromChar, std::optional<int> toLine, std::optional<int> toChar) const;
    ScriptValue insert(int line, int character, const QString &text);
    ScriptValue append(const QString &text);
    ScriptValue replace(const QString &text, const TextRange &units);
    bool remove(const TextRange &units);
    void removeAll();
    bool setIndentLevel(int lineIndex, int level);
    void update(const QString &commandName);

    // The whole text, for another Editor given as data.
    QString wholeText() const;

    // Attachment.
    bool open();
    bool close(bool saveChanges, bool askUser);
    bool setActive(const QString &commandName);

    // Search. Positions in units; the FindData converts them against the document at each search.
    ScriptResult<ScriptValue> findFirst(const FindDataRequest &request, TextPosition start);
    bool findNext(const ScriptValue &findData);
    ScriptValue getNextWord(CXFindData &findData, const QString &startDelimiters, const QString &endDelimiters,
                            bool multiLine);
    // A List of Ranges, one per opener (Algorithms of EditorStructure).
    ScriptValue findNextDelimiters(const QString &open, const QString &close, TextPosition start);
    // A List of Associations of Tokens: the tag name, then each attribute with its value.
    ScriptValue getHtmlTag(TextPosition at);
    // The colour style of the run holding the character (a boundary belongs to the run ending there); `range`,
    // when given, is set to the run's span.
    ScriptValue getSyntaxColorStyle(TextPosition at, CXRange *range);
    // Tokens for the keyword runs of the whole document whose text is a key of `keywords`, in document order.
    ScriptValue getKeywordList(const CXMap &keywords);

    // Selection and window.
    ScriptValue getSelection() const;
    bool select(TextPosition from, TextPosition to);
    void scrollTo(int lineIndex);
    bool reload(bool force);

    // File.
    void backupTo(const QString &folder);
    // Saves under `newName` and puts the old file in the trash; never replaces an existing file.
    bool rename(const QString &newName);
    ScriptValue getFile() const;
    QString getRelativePath(const QString &fromPath) const;

    // Outline and indentation.
    // A new Lines object on the same window; empty when detached.
    ScriptValue getLines() const;
    // The window's tab width; -1 when detached. A width of 0 or less, or above 36, becomes 4.
    int tabWidth() const;
    void setTabWidth(int width);
    // -1 when the line does not exist.
    int getIndentLevel(int lineIndex) const;
    int getSmartIndentLevel(int lineIndex) const;
    // The next read of the file is followed by Reformat.
    void reformatOnLoad();

private:
    CSourceDoc *document() const;
    EditTarget &target();
    // Performs a script edit in this object's pending step; the edit's end, or nothing when it failed.
    std::optional<TextPosition> performEdit(std::unique_ptr<class EditAction> action);
    // Pushes this object's pending step on its document.
    void closeStep(const QString &name = {});
    void reattach(std::shared_ptr<EditorHandle> handle);
    void report(const QString &line) const;

    std::shared_ptr<EditorHandle> m_handle;
    OutputSink *m_output;
    QString m_rememberedPath; // the path the document had, for a detached Editor
    bool m_visible = true;    // whether it was visible when last attached
    bool m_detached = false;
    std::unique_ptr<EditTarget> m_ownTarget; // for a handle without a view
};

} // namespace tovan
