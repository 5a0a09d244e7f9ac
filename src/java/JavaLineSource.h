#pragma once

#include "editor/LineSequence.h"

#include <QByteArrayView>

namespace tovan {

class LineStore;

// The lines of a Java text, handed out one at a time without copying: the lexer counts each line it is given.
class JavaLineSource
{
public:
    virtual ~JavaLineSource() = default;
    // The next line without its line break; false after the last line.
    virtual bool nextLine(QByteArrayView &line) = 0;
};

// The lines of a document, read in place.
class JavaDocumentLines final : public JavaLineSource
{
public:
    explicit JavaDocumentLines(const LineStore &lines);
    bool nextLine(QByteArrayView &line) override;

private:
    LineSequence::Cursor m_cursor;
};

// The lines of a text in memory (a file's bytes); a line ends at CR LF, a lone CR or a lone LF.
class JavaTextLines final : public JavaLineSource
{
public:
    explicit JavaTextLines(QByteArrayView text) : m_text(text) {}
    bool nextLine(QByteArrayView &line) override;

private:
    QByteArrayView m_text;
    qsizetype m_position = 0;
    bool m_done = false;
};

} // namespace tovan
