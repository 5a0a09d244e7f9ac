#include "Editor.h"

#include "editor/SourceDoc.h"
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

} // namespace tovan
