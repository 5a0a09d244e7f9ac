#pragma once

#include "app/ToolsFolders.h"
#include "platform/ScriptValue.h"

#include <QString>

#include <memory>

namespace tovan {

class CSourceDoc;
class EditorHandle;
class OutputEditorControl;
class OutputPanelControl;
class OutputSink;
class ScriptClass;
class ScriptHandlerCache;

// The script object that writes output (`Host.getOutput()`): to the output panel (and the default outputs), or to
// the editor it is bound to. An editor that is not an output editor is not written to; its writes go to the default
// outputs. Everything except the writes to the panel runs on the user-interface thread.
class CXOutput final : public ScriptObject
{
public:
    // `editor` null: bound to the panel. `panel` may be null where no window exists; the panel members then answer
    // as an empty panel would. Click-handler scripts run through `handlers`.
    CXOutput(OutputSink &defaultOutput, OutputPanelControl *panel, std::shared_ptr<EditorHandle> editor, bool copy,
             ToolsFolders tools, ScriptHandlerCache &handlers);

    QString typeName() const override { return QStringLiteral("Output"); }
    static const ScriptClass &scriptClass();

    int count() const;
    void write(const QString &text);
    void writeLine(const QString &text);
    void writeMessage(const QString &filePath, int lineNumber, const QString &message);
    void clear();
    bool setOnClickHandler(const QString &path);
    ScriptValue getEditor() const;
    // The text of a line of the bound editor (or the panel); empty when there is no such line.
    ScriptValue getClientData(int lineIndex) const;
    void setActive();
    bool goToError(bool next);
    bool copy() const { return m_copy; }
    void setCopy(bool copy) { m_copy = copy; }
    bool processLines() const { return m_processLines; }
    void setProcessLines(bool process) { m_processLines = process; }
    const QString &clickHandler() const { return m_clickHandler; }

    // Line ends of every kind made CR LF.
    static QString normalisedLineEnds(const QString &text);

private:
    // The output editor the object steps, activates and sets the click handler in: the bound editor when it is one,
    // else nothing; the panel when unbound.
    OutputEditorControl *outputEditor() const;
    // The bound editor's document when it is an output editor's.
    CSourceDoc *outputDocument() const;
    // The bound editor, or the panel's text.
    std::shared_ptr<EditorHandle> editorHandle() const;
    void send(const QString &text, bool lineEnd);

    OutputSink &m_defaultOutput;
    OutputPanelControl *m_panel;
    std::shared_ptr<EditorHandle> m_editor;
    bool m_copy;
    bool m_processLines = false;
    QString m_clickHandler;
    ToolsFolders m_tools;
    ScriptHandlerCache &m_handlers;
};

} // namespace tovan
