#pragma once

#include <QByteArray>
#include <QString>

namespace tovan::html {

class ReportWriter;

// Token numbers of the classic page-script reader. Single characters are their own code; 0 is the end of the code.
namespace tok {
enum : int {
    End = 0,
    Error = 256,
    BREAK = 257, CONTINUE, ELSE, EQ, FALSE, FOR, FUNCTION, GE, GT, IDENTIFIER, IF, IN, LE, LT, NE, NEW, NUL, NUMBER,
    RETURN, STRING, THIS, TRUE, WHILE, WITH, VAR, RESERVED, ESCAPE, EVAL, ISNAN, PARSEFLOAT, PARSEINT, UNESCAPE, EOL,
    ENDOFSTATEMENT, BEGININGOFFUNCTION, UNARYPLUS, UNARYMINUS, OP_INC, OP_DEC, OP_SHL, OP_SHR, OP_SHRR, OP_LE, OP_LT,
    OP_GE, OP_GT, OP_EQ, OP_NE, OP_LAND, OP_LOR, ASSIGN_ADD, ASSIGN_SUBTRACT, ASSIGN_MULTIPLY, ASSIGN_DIVIDE,
    ASSIGN_MOD, ASSIGN_SHL, ASSIGN_SHR, ASSIGN_SHRR, ASSIGN_BITWISE_AND, ASSIGN_BITWISE_OR, ASSIGN_BITWISE_XOR,
    // A NUL byte in the code: an error token of its own, since 0 is the end of the code.
    NulCharacter,
};
} // namespace tok

// The name a report gives a token: "[end of file]", "IDENTIFIER", "';'", "'\\t'", "char 1".
QString tokenReportName(int type);

struct Token
{
    int type = tok::End;
    qsizetype start = 0;
    qsizetype length = 0;
    int line = 1;
    qsizetype lineStart = 0; // where the token's line begins in the code
    int column() const { return int(start - lineStart); }
};

// Reads page-script code into tokens. The code has CR LF line ends (see normaliseLineEnds): the CR counts the
// line, the LF is the EOL token. Bracket counters and the for-header mode are kept for the statement filter;
// peeking reads the next token with no effect on any of them.
class ClassicLexer
{
public:
    ClassicLexer(const QByteArray &code, int firstLine, ReportWriter &report, const QString &reportPath);

    Token next();
    Token peek();

    int openParentheses() const { return m_state.parentheses; }
    int openBrackets() const { return m_state.brackets; }
    bool inForHeader() const { return m_state.forHeader; }
    const QByteArray &code() const { return m_code; }

private:
    struct State
    {
        qsizetype pos = 0;
        qsizetype lineStart = 0;
        int line = 1;
        int parentheses = 0;
        int brackets = 0;
        int braces = 0;
        bool forHeader = false;
        int forParenthesisLevel = 0;
    };
    Token read();
    void skipSpaceAndComments();
    int readNumber();
    void readString(char quote, int line);
    int readWordToken();
    int readOperator();
    void countBracket(char c);
    void report(int line, const QString &message);

    const QByteArray &m_code;
    ReportWriter &m_report;
    const QString &m_reportPath;
    State m_state;
    bool m_peeking = false;
};

// CR LF, lone CR and lone LF all become CR LF, the form the readers count lines by.
QByteArray normaliseLineEnds(const QByteArray &text);

} // namespace tovan::html
