#include "Editor.h"

#include "editor/EditController.h"
#include "editor/IndentLevel.h"
#include "editor/SmartTyping.h"
#include "editor/SourceDoc.h"
#include "objects/Lines.h"
#include "scripting/ScriptClass.h"

#include <QFileInfo>

namespace tovan {

namespace {

// A line as scripts see it: character indexes count the string's units.
QString lineText(const CSourceDoc &document, int lineIndex)
{
    const LineRecord *line = document.lines().lineAt(lineIndex);
    return line ? QString::fromUtf8(line->text()) : QString();
}

} // namespace

CXEditor::CXEditor(std::shared_ptr<EditorHandle> handle) : m_handle(std::move(handle))
{
    if (const CSourceDoc *document = m_handle ? m_handle->document() : nullptr)
        m_rememberedPath = document->path();
}

const ScriptClass &CXEditor::scriptClass()
{
    using namespace param;
    static const ScriptClass editorClass({
        readOnly<CXEditor>(QStringLiteral("path"), &CXEditor::path).onUiThread(),
        readOnly<CXEditor>(QStringLiteral("name"), &CXEditor::name).onUiThread(),
        readOnly<CXEditor>(QStringLiteral("visible"), &CXEditor::visible).onUiThread(),
        readOnly<CXEditor>(QStringLiteral("isReadOnly"), &CXEditor::isReadOnly).onUiThread(),
        method<CXEditor>(QStringLiteral("isModified"), QStringLiteral("Editor.isModified()"), &CXEditor::isModified)
            .onUiThread(),
        method<CXEditor>(QStringLiteral("save"), QStringLiteral("Editor.save()"), &CXEditor::save).onUiThread(),
        method<CXEditor>(QStringLiteral("getLineCount"), QStringLiteral("Editor.getLineCount()"),
                         &CXEditor::getLineCount)
            .onUiThread(),
        method<CXEditor>(QStringLiteral("getLineLength"), QStringLiteral("Editor.getLineLength()"),
                         &CXEditor::getLineLength, RequiredInt{})
            .onUiThread(),
        method<CXEditor>(QStringLiteral("copy"), QStringLiteral("Editor.copy()"),
                         [](CXEditor &self, int fromLine, int fromChar, int toLine, int toChar) {
                             return self.copy(fromLine, fromChar, toLine < 0 ? fromLine : toLine, toChar);
                         },
                         RequiredInt{}, OptionalInt{0}, OptionalInt{-1}, OptionalInt{32000})
            .onUiThread(),
        // Outline and indentation.
        method<CXEditor>(QStringLiteral("getLines"), QStringLiteral("Editor.getLines()"), &CXEditor::getLines)
            .onUiThread(),
        readWrite<CXEditor>(QStringLiteral("tabWidth"), QStringLiteral("Editor.tabWidth"), &CXEditor::tabWidth,
                            &CXEditor::setTabWidth, RequiredInt{})
            .onUiThread(),
        method<CXEditor>(QStringLiteral("getIndentLevel"), QStringLiteral("Editor.getIndentLevel()"),
                         &CXEditor::getIndentLevel, RequiredInt{})
            .onUiThread(),
        method<CXEditor>(QStringLiteral("getSmartIndentLevel"), QStringLiteral("Editor.getSmartIndentLevel()"),
                         &CXEditor::getSmartIndentLevel, RequiredInt{})
            .onUiThread(),
        method<CXEditor>(QStringLiteral("reformatOnLoad"), QStringLiteral("Editor.reformatOnLoad()"),
                         &CXEditor::reformatOnLoad)
            .onUiThread(),
    }, ScriptClass::Options{true});
    return editorClass;
}

QString CXEditor::path() const
{
    const CSourceDoc *document = m_handle->document();
    return document ? document->path() : m_rememberedPath;
}

QString CXEditor::name() const
{
    const QString current = path();
    const qsizetype slash = current.lastIndexOf(u'/');
    return slash < 0 ? QString() : current.mid(slash + 1);
}

bool CXEditor::visible() const
{
    return m_handle->document() && m_handle->isVisible();
}

bool CXEditor::isReadOnly() const
{
    const CSourceDoc *document = m_handle->document();
    return document && document->isReadOnly();
}

bool CXEditor::isModified() const
{
    const CSourceDoc *document = m_handle->document();
    return document && document->isModified();
}

void CXEditor::save()
{
    const CSourceDoc *document = m_handle->document();
    if (document && !document->isReadOnly())
        m_handle->save();
}

int CXEditor::getLineCount() const
{
    const CSourceDoc *document = m_handle->document();
    return document ? document->lines().lineCount() : -1;
}

ScriptValue CXEditor::getLineLength(int lineIndex) const
{
    const CSourceDoc *document = m_handle->document();
    if (!document || !document->lines().lineAt(lineIndex))
        return {};
    return ScriptValue(int(lineText(*document, lineIndex).size()));
}

QString CXEditor::copy(int fromLineIndex, int fromCharIndex, int toLineIndex, int toCharIndex) const
{
    const CSourceDoc *document = m_handle->document();
    if (!document)
        return {};
    const int lastLine = qMin(toLineIndex, document->lines().lineCount() - 1);
    QString text;
    for (int index = qMax(0, fromLineIndex); index <= lastLine; ++index) {
        const QString line = lineText(*document, index);
        const qsizetype start = index == fromLineIndex ? qBound(0, fromCharIndex, int(line.size())) : 0;
        const qsizetype end = index == toLineIndex ? qBound(int(start), toCharIndex, int(line.size())) : line.size();
        text += line.mid(start, end - start);
        if (index < toLineIndex && index < lastLine)
            text += QStringLiteral("\r\n");
    }
    return text;
}

// --- outline and indentation

ScriptValue CXEditor::getLines() const
{
    if (!m_handle->document())
        return {};
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXLines>(m_handle)));
}

int CXEditor::tabWidth() const
{
    const EditController *editor = m_handle->document() ? m_handle->editController() : nullptr;
    return editor ? editor->settings().tabWidth : -1;
}

void CXEditor::setTabWidth(int width)
{
    EditController *editor = m_handle->document() ? m_handle->editController() : nullptr;
    if (!editor)
        return;
    const int chosen = width <= 0 || width > 36 ? 4 : width;
    if (chosen == editor->settings().tabWidth)
        return;
    editor->settings().tabWidth = chosen;
    editor->history().noteOutsideChange();   // the window lays its lines out again
}

int CXEditor::getIndentLevel(int lineIndex) const
{
    const CSourceDoc *document = m_handle->document();
    const LineRecord *line = document ? document->lines().lineAt(lineIndex) : nullptr;
    const int width = tabWidth();
    return line && width > 0 ? leadingSpace(line->text(), width).level(width) : -1;
}

int CXEditor::getSmartIndentLevel(int lineIndex) const
{
    CSourceDoc *document = m_handle->document();
    EditController *editor = document ? m_handle->editController() : nullptr;
    if (!editor || !document->lines().lineAt(lineIndex))
        return -1;
    return smartIndentLevel(indentLanguageOf(*editor), editor->settings(), document->lines(), lineIndex);
}

void CXEditor::reformatOnLoad()
{
    if (CSourceDoc *document = m_handle->document())
        document->setReformatOnLoad(true);
}

} // namespace tovan
