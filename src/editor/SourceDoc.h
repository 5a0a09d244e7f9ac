#pragma once

#include "editor/EditorsDoc.h"
#include "editor/LineStore.h"

#include <optional>

namespace tovan {

class OutputSink;

// A text document: its lines and the text requests that editors and scripts make of it. A request naming a line
// that does not exist, or changing a read-only document, does nothing and reports failure; with tracing on, the
// line-number failures are also written as "Trace: " lines.
class CSourceDoc : public CEditorsDoc
{
    Q_OBJECT

public:
    // A new document holds one empty line.
    explicit CSourceDoc(int maxCaptionLength, QObject *parent = nullptr);

    LineStore &lines() { return m_lines; }
    const LineStore &lines() const { return m_lines; }

    // Where "Trace: " lines go and whether they are written (the "Trace executing scripts" switch).
    void setTraceOutput(OutputSink *output) { m_traceOutput = output; }
    void setTracing(bool tracing) { m_tracing = tracing; }

    // Set by a script (Editor.reformatOnLoad): a read of the file is followed by Reformat, and the document then
    // counts as unmodified.
    bool reformatOnLoad() const { return m_reformatOnLoad; }
    void setReformatOnLoad(bool reformat) { m_reformatOnLoad = reformat; }

    std::optional<QByteArray> getText(const TextRange &range) const;
    // On success `removed` receives the text taken out.
    bool deleteText(const TextRange &range, QByteArray *removed = nullptr);
    // On success `end` receives the position just after the new text.
    bool replaceText(const TextRange &range, QByteArrayView text, TextPosition *end = nullptr,
                     LineStateList *states = nullptr);

private:
    bool linesExist(const TextRange &range) const;
    void trace(const char *message) const;

    LineStore m_lines;
    OutputSink *m_traceOutput = nullptr;
    bool m_tracing = false;
    bool m_reformatOnLoad = false;
};

} // namespace tovan
