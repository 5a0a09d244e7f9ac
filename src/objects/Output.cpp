/*
 * Script object that writes to an output target. Text goes to an editor's document when the editor
 * handle has an output editor, and otherwise to the default sink; while writing to a document, the
 * panel also gets a mirror of the text. Text is normalised to CRLF line ends before it is sent.
 * Members that read back (count, client data, editor) use the editor handle and fall back to the
 * panel's editor. Most script members are marked to run on the UI thread.
 */
#include "Output.h"

#include "editor/SourceDoc.h"
#include "objects/Editor.h"
#include "objects/OutputPanelControl.h"
#include "objects/ScriptClickHandler.h"
#include "platform/OutputSink.h"
#include "scripting/ScriptClass.h"

#include <QFileInfo>

namespace tovan {

namespace {

const QString lineEnd = QStringLiteral("\r\n");

} // namespace

CXOutput::CXOutput(OutputSink &defaultOutput, OutputPanelControl *panel, std::shared_ptr<EditorHandle> editor,
                   bool copy, ToolsFolders tools, ScriptHandlerCache &handlers)
    : m_defaultOutput(defaultOutput), m_panel(panel), m_editor(std::move(editor)), m_copy(copy),
      m_tools(std::move(tools)), m_handlers(handlers)
{
}

const ScriptClass &CXOutput::scriptClass()
{
    using namespace param;
    using O = CXOutput;
    // For example, call("write") gives "Output.write()", the name used in error messages.
    auto call = [](const char *name) { return QStringLiteral("Output.") + QLatin1StringView(name) + QStringLiteral("()"); };
    auto member = [&](const char *name, auto fn, auto... params) {
        return method<O>(QLatin1StringView(name), call(name), fn, params...);
    };
    static const ScriptClass outputClass({
        readOnly<O>(QStringLiteral("type"), [](O &) { return QStringLiteral("Output"); }),
        readOnly<O>(QStringLiteral("count"), &O::count).onUiThread(),
        readWrite<O>(QStringLiteral("processLines"), QStringLiteral("Output.processLines"), &O::processLines,
                     &O::setProcessLines, OptionalBool{}),
        readWrite<O>(QStringLiteral("copy"), QStringLiteral("Output.copy"), &O::copy, &O::setCopy, OptionalBool{true}),
        member("write", &O::write, OptionalString{}).onUiThread(),
        member("writeLine", &O::writeLine, OptionalString{}).onUiThread(),
        member("writeMessage", &O::writeMessage, OptionalString{}, OptionalInt{0}, OptionalString{}).onUiThread(),
        member("clear", &O::clear).onUiThread(),
        member("setOnClickHandler", &O::setOnClickHandler, OptionalString{}).onUiThread(),
        member("getEditor", &O::getEditor).onUiThread(),
        member("setActive", &O::setActive).onUiThread(),
        member("goToError", &O::goToError, OptionalBool{true}).onUiThread(),
        member("getClientData", &O::getClientData, OptionalInt{0}).onUiThread(),
    });
    return outputClass;
}

// Each lone CR, lone LF and CRLF becomes one CRLF, so "a\rb\nc\r\n" becomes "a\r\nb\r\nc\r\n"; a
// CR followed directly by LF is consumed as a single line end.
QString CXOutput::normalisedLineEnds(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            result += lineEnd;
        } else if (c == u'\n') {
            result += lineEnd;
        } else {
            result += c;
        }
    }
    return result;
}

OutputEditorControl *CXOutput::outputEditor() const
{
    // With an editor handle the panel is never the target, even when the handle has no output
    // editor.
    return m_editor ? m_editor->outputEditor() : m_panel;
}

CSourceDoc *CXOutput::outputDocument() const
{
    // A document is written to only when the handle has an output editor; without one, send()
    // falls back to the default sink.
    return m_editor && m_editor->outputEditor() ? m_editor->document() : nullptr;
}

int CXOutput::count() const
{
    if (m_editor) {
        const CSourceDoc *document = m_editor->document();
        return document ? document->lines().lineCount() : 0;
    }
    return m_panel ? m_panel->count() : 0;
}

void CXOutput::send(const QString &text, bool withLineEnd)
{
    if (CSourceDoc *document = outputDocument()) {
        const LineStore &lines = document->lines();
        const int last = lines.lineCount() - 1;
        // The end of the last line is the end of the document, so the text is appended there.
        const TextPosition end{last, lines.lineAt(last)->length()};
        QString appended = text;
        if (withLineEnd)
            appended += lineEnd;
        document->replaceText(TextRange{end, end}, appended.toUtf8());
        // The panel gets the text without the added line end, and the kind tells it whether one
        // followed.
        if (m_panel)
            m_panel->mirror(*document, text, withLineEnd ? OutputKind::Line : OutputKind::Text);
        return;
    }
    m_defaultOutput.output(text, withLineEnd ? OutputKind::Line : OutputKind::Text);
}

void CXOutput::write(const QString &text)
{
    send(normalisedLineEnds(text), false);
}

void CXOutput::writeLine(const QString &text)
{
    // The line end is part of the text and send() is called as for plain text, so the panel and
    // the default sink receive kind Text with the CRLF inside.
    send(normalisedLineEnds(text) + lineEnd, false);
}

void CXOutput::writeMessage(const QString &filePath, int lineNumber, const QString &message)
{
    send(QStringLiteral("File \"") + filePath + QStringLiteral("\" Line ") + QString::number(qint64(lineNumber) + 1)
             + QStringLiteral(": ") + message,
         true);
}

void CXOutput::clear()
{
    // For an editor, the click handler is dropped along with the text, and the panel is cleared as
    // well only when copy is on.
    if (m_editor) {
        m_clickHandler.clear();
        if (OutputEditorControl *editor = m_editor->outputEditor())
            editor->setClickHandler(nullptr);
        if (CSourceDoc *document = m_editor->document()) {
            const LineStore &lines = document->lines();
            const int last = lines.lineCount() - 1;
            document->deleteText(TextRange{{0, 0}, {last, lines.lineAt(last)->length()}});
        }
        if (!m_copy)
            return;
    }
    if (m_panel)
        m_panel->clear();
}

bool CXOutput::setOnClickHandler(const QString &rawPath)
{
    const QString path = QString(rawPath).replace(u'\\', u'/');
    QString found = path;
    if (!path.isEmpty()) {
        // A path that does not exist as given is looked up through the tools folders; if neither
        // exists, the handler stays as it was and false is returned.
        if (!QFileInfo::exists(found))
            found = m_tools.locate(path);
        if (!QFileInfo::exists(found))
            return false;
        // Kept absolute: the script is found again wherever the current folder goes meanwhile.
        found = QFileInfo(found).absoluteFilePath();
    }
    // An empty path clears the stored handler and removes it from the editor.
    m_clickHandler = found;
    if (OutputEditorControl *editor = outputEditor())
        editor->setClickHandler(found.isEmpty() ? nullptr : std::make_shared<ScriptClickHandler>(m_handlers, found));
    return true;
}

std::shared_ptr<EditorHandle> CXOutput::editorHandle() const
{
    return m_editor ? m_editor : (m_panel ? m_panel->editor() : nullptr);
}

ScriptValue CXOutput::getClientData(int lineIndex) const
{
    // No line's client data starts past its beginning, so it is the whole line.
    const std::shared_ptr<EditorHandle> handle = editorHandle();
    const CSourceDoc *document = handle ? handle->document() : nullptr;
    const LineRecord *line = document ? document->lines().lineAt(lineIndex) : nullptr;
    if (!line)
        return {};
    return ScriptValue(QString::fromUtf8(line->text()));
}

ScriptValue CXOutput::getEditor() const
{
    std::shared_ptr<EditorHandle> handle = editorHandle();
    if (!handle)
        return {};
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXEditor>(std::move(handle))));
}

void CXOutput::setActive()
{
    if (OutputEditorControl *editor = outputEditor())
        editor->activate();
}

bool CXOutput::goToError(bool next)
{
    OutputEditorControl *editor = outputEditor();
    return editor
        && editor->goToError(next ? ErrorNavigator::Direction::Next : ErrorNavigator::Direction::Previous);
}

} // namespace tovan
