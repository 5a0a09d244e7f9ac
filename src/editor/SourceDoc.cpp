/*
 * Holds a document's lines and serves text requests on them: each request first checks that both
 * ends of the range name existing lines, changes also need a writable document, and the work goes
 * to the line store, with the document marked modified only when text was actually removed or
 * inserted.
 */
#include "SourceDoc.h"

#include "platform/OutputSink.h"

namespace tovan {

CSourceDoc::CSourceDoc(int maxCaptionLength, QObject *parent) : CEditorsDoc(maxCaptionLength, parent)
{
    m_lines.appendLine(m_lines.createLine());
}

bool CSourceDoc::linesExist(const TextRange &range) const
{
    return m_lines.lineAt(range.start.line) && m_lines.lineAt(range.end.line);
}

void CSourceDoc::trace(const char *message) const
{
    if (m_tracing && m_traceOutput)
        m_traceOutput->output(QString::fromLatin1(message) + QStringLiteral("\r\n"), OutputKind::Text);
}

std::optional<QByteArray> CSourceDoc::getText(const TextRange &range) const
{
    if (!linesExist(range)) {
        trace("Trace: OnGetText - invalid line number(s)");
        return std::nullopt;
    }
    // Only reading checks the order of the ends; deletion and replacement check just that both
    // lines exist.
    if (range.end.line < range.start.line) {
        trace("Trace: GetText - end line number less than start line number");
        return std::nullopt;
    }
    return m_lines.copyRange(range.start, range.end);
}

bool CSourceDoc::deleteText(const TextRange &range, QByteArray *removed)
{
    if (!linesExist(range)) {
        trace("Trace: OnDeleteText - invalid line number(s)");
        return false;
    }
    // Read-only failures are silent, unlike line-number failures.
    if (isReadOnly())
        return false;
    const QByteArray text = m_lines.deleteRange(range.start, range.end);
    if (!text.isEmpty())
        setModified(true);
    if (removed)
        *removed = text;
    return true;
}

bool CSourceDoc::replaceText(const TextRange &range, QByteArrayView text, TextPosition *end, LineStateList *states)
{
    if (!linesExist(range)) {
        trace("Trace: OnReplaceText - invalid line number(s)");
        return false;
    }
    if (isReadOnly())
        return false;
    const LineStore::Replaced replaced = m_lines.replaceRange(range.start, range.end, text, states);
    if (!replaced.removed.isEmpty() || !text.isEmpty())
        setModified(true);
    if (end)
        *end = replaced.end;
    return true;
}

} // namespace tovan
