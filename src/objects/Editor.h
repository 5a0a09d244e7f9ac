#pragma once

#include "platform/ScriptValue.h"

#include <QString>

#include <memory>

namespace tovan {

class CSourceDoc;
class CXLines;
class EditController;
class OutputEditorControl;
class ScriptClass;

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
};

// The script object of an editor: its document's name, path and lines. Every member runs on the user-interface
// thread, where documents live.
class CXEditor final : public ScriptObject
{
public:
    explicit CXEditor(std::shared_ptr<EditorHandle> handle);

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
    // The span's text, lines joined by CR LF; character indexes beyond a line's end stop at it.
    QString copy(int fromLineIndex, int fromCharIndex, int toLineIndex, int toCharIndex) const;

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
    std::shared_ptr<EditorHandle> m_handle;
    QString m_rememberedPath; // the path the document had, for a detached Editor
};

} // namespace tovan
