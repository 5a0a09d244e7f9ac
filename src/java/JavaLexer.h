#pragma once

#include "java/JavaToken.h"

#include <functional>

namespace tovan {

class JavaLineSource;

// Splits Java text into tokens, in place: token texts point into the lines the source hands out, which stay valid
// while the lexer runs. White space, comments and any control character outside literals separate tokens; a
// literal or comment that runs past the text's end ends with it. Identifiers may hold bytes of 128 and above and
// Unicode escapes.
class JavaLexer
{
public:
    explicit JavaLexer(JavaLineSource &source);

    // Asked before every token; false makes this and every later token the end.
    void setKeepGoing(std::function<bool()> keepGoing) { m_keepGoing = std::move(keepGoing); }
    bool stopped() const { return m_stopped; }

    JavaToken next();
    // Where the last line handed out ends: the position of the text's end once next() returned the end.
    JavaPosition endPosition() const { return {m_lineNumber, int(m_line.size())}; }

private:
    bool nextLine();
    void skipBlockComment();
    void readIdentifier(JavaToken &token);
    void readNumber();
    void readQuoted(char quote);
    void readTextBlock();
    void readOperator(JavaToken &token);
    int unicodeEscapeLength(qsizetype at) const;

    JavaLineSource &m_source;
    std::function<bool()> m_keepGoing;
    QByteArrayView m_line;
    qsizetype m_at = 0;
    int m_lineNumber = 0;
    int m_lineIndent = -1;
    bool m_haveLine = false;
    bool m_stopped = false;
};

JavaKeyword javaKeyword(QByteArrayView word);

} // namespace tovan
