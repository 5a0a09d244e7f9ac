/*
 * Splits script source into tokens for the html reporting code. ClassicLexer walks a byte array
 * with a State that holds the position, line, line start, bracket counts and a for-header flag,
 * and turns words, numbers, strings, escapes and operators into Token values whose type is either
 * a tok constant or the character itself. next consumes a token. peek reads one and then restores
 * the saved State, with m_peeking set so that nothing is reported and the for-header flag is not
 * touched. Unbalanced closing brackets and bad strings go to the ReportWriter under the report
 * path, and tokenReportName gives the text a report uses for any token type. normaliseLineEnds
 * turns every line end into CR LF, which matches the counting here: each CR starts a new line and
 * the LF after it becomes an EOL token.
 */
#include "ClassicLexer.h"

#include "html/ReportWriter.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace tovan::html {

namespace {

// Names in tok order from BREAK to ASSIGN_BITWISE_XOR, indexed by type minus BREAK.
constexpr std::array tokenNames = {
    "BREAK", "CONTINUE", "ELSE", "EQ", "FALSE", "FOR", "FUNCTION", "GE", "GT", "IDENTIFIER", "IF", "IN", "LE", "LT",
    "NE", "NEW", "NULL", "NUMBER", "RETURN", "STRING", "THIS", "TRUE", "WHILE", "WITH", "VAR", "RESERVED", "ESCAPE",
    "EVAL", "ISNAN", "PARSEFLOAT", "PARSEINT", "UNESCAPE", "EOL", "ENDOFSTATEMENT", "BEGININGOFFUNCTION", "UNARYPLUS",
    "UNARYMINUS", "OP_INC", "OP_DEC", "OP_SHL", "OP_SHR", "OP_SHRR", "OP_LE", "OP_LT", "OP_GE", "OP_GT", "OP_EQ",
    "OP_NE", "OP_LAND", "OP_LOR", "ASSIGN_ADD", "ASSIGN_SUBTRACT", "ASSIGN_MULTIPLY", "ASSIGN_DIVIDE", "ASSIGN_MOD",
    "ASSIGN_SHL", "ASSIGN_SHR", "ASSIGN_SHRR", "ASSIGN_BITWISE_AND", "ASSIGN_BITWISE_OR", "ASSIGN_BITWISE_XOR",
};
static_assert(tokenNames.size() == tok::ASSIGN_BITWISE_XOR - tok::BREAK + 1, "one name per token");

// Built once, on first use. Language keywords map to their own tokens, and the reserved words
// below all map to RESERVED. Lookup is case-sensitive, so "isNaN" matches but "isnan" is an
// identifier.
const std::unordered_map<std::string_view, int> &keywords()
{
    static const std::unordered_map<std::string_view, int> table = [] {
        std::unordered_map<std::string_view, int> words{
            {"break", tok::BREAK}, {"continue", tok::CONTINUE}, {"else", tok::ELSE}, {"false", tok::FALSE},
            {"for", tok::FOR}, {"function", tok::FUNCTION}, {"if", tok::IF}, {"in", tok::IN}, {"new", tok::NEW},
            {"null", tok::NUL}, {"return", tok::RETURN}, {"this", tok::THIS}, {"true", tok::TRUE},
            {"while", tok::WHILE}, {"with", tok::WITH}, {"var", tok::VAR}, {"escape", tok::ESCAPE},
            {"eval", tok::EVAL}, {"isNaN", tok::ISNAN}, {"parseFloat", tok::PARSEFLOAT}, {"parseInt", tok::PARSEINT},
            {"unescape", tok::UNESCAPE}};
        for (std::string_view reserved :
             {"abstract", "boolean", "byte", "case", "catch", "char", "class", "const", "default", "do", "double",
              "extends", "final", "finally", "float", "goto", "implements", "import", "instanceof", "int",
              "interface", "long", "native", "package", "private", "protected", "public", "short", "static", "super",
              "switch", "synchronized", "throw", "throws", "transient", "try", "void"})
            words.emplace(reserved, tok::RESERVED);
        return words;
    }();
    return table;
}

bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
bool isHexDigit(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isWordChar(unsigned char c)
{
    // Bytes 128 and above count as word characters, so UTF-8 letters continue an identifier,
    // though a word cannot start with one.
    return isLetter(c) || isDigit(c) || c == '_' || c >= 128;
}

} // namespace

QString tokenReportName(int type)
{
    // Checks the special types first, then named tokens, then control escapes, then printable
    // ASCII in quotes, and otherwise the number. For example, 59 gives ';' and 32 gives "char 32".
    if (type == tok::End)
        return QStringLiteral("[end of file]");
    if (type == tok::Error)
        return QStringLiteral("[error]");
    if (type == tok::NulCharacter)
        return QStringLiteral("char 0");
    if (type >= tok::BREAK && type <= tok::ASSIGN_BITWISE_XOR)
        return QLatin1StringView(tokenNames[std::size_t(type - tok::BREAK)]);
    static constexpr std::array<const char *, 7> escapes = {"a", "b", "t", "n", "v", "f", "r"};
    // Types 7 to 13 are control bytes written as C escapes: 7 gives '\a' and 13 gives '\r'.
    if (type >= 7 && type <= 13)
        return QStringLiteral("'\\%1'").arg(QLatin1StringView(escapes[std::size_t(type - 7)]));
    if (type > 32 && type < 127)
        return QStringLiteral("'%1'").arg(QChar(type));
    return QStringLiteral("char %1").arg(type);
}

QByteArray normaliseLineEnds(const QByteArray &text)
{
    QByteArray out;
    // Reserves a little extra room, because each lone CR or LF grows by one byte.
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair stays one pair, and a lone CR or lone LF becomes CR LF. For example,
        // "a\rb\nc\r\n" becomes "a\r\nb\r\nc\r\n".
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

ClassicLexer::ClassicLexer(const QByteArray &code, int firstLine, ReportWriter &report, const QString &reportPath)
    : m_code(code), m_report(report), m_reportPath(reportPath)
{
    // Line numbers start at firstLine rather than at 1.
    m_state.line = firstLine;
}

void ClassicLexer::report(int line, const QString &message)
{
    // Nothing is reported during a peek, so a token that is peeked and then read is reported once.
    if (!m_peeking)
        m_report.located(m_reportPath, line, message);
}

Token ClassicLexer::next()
{
    return read();
}

Token ClassicLexer::peek()
{
    // Everything a read changes lives in State, so restoring it undoes the read.
    const State saved = m_state;
    m_peeking = true;
    const Token token = read();
    m_peeking = false;
    m_state = saved;
    return token;
}

void ClassicLexer::skipSpaceAndComments()
{
    const char *data = m_code.constData();
    const qsizetype size = m_code.size();
    qsizetype &pos = m_state.pos;
    while (pos < size) {
        const char c = data[pos];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++pos;
        } else if (c == '\r') {
            ++m_state.line;
            ++pos;
            m_state.lineStart = pos < size && data[pos] == '\n' ? pos + 1 : pos;
        } else if (c == '/' && pos + 1 < size && data[pos + 1] == '*') {
            pos += 2;
            while (pos < size && !(data[pos] == '*' && pos + 1 < size && data[pos + 1] == '/')) {
                if (data[pos] == '\r') {
                    ++m_state.line;
                    m_state.lineStart = pos + 2;
                }
                ++pos;
            }
            pos = qMin(size, pos + 2);
        } else if (c == '/' && pos + 1 < size && data[pos + 1] == '/') {
            while (pos < size && data[pos] != '\r' && data[pos] != '\n')
                ++pos;
        } else {
            return;
        }
    }
}

Token ClassicLexer::read()
{
    skipSpaceAndComments();
    Token token;
    token.start = m_state.pos;
    token.line = m_state.line;
    token.lineStart = m_state.lineStart;
    if (m_state.pos >= m_code.size()) {
        token.type = tok::End;
        return token;
    }
    const unsigned char c = static_cast<unsigned char>(m_code[m_state.pos]);
    // LF is a token rather than space, so the reader sees line ends as EOL.
    if (c == '\n') {
        ++m_state.pos;
        token.type = tok::EOL;
    } else if (isLetter(c) || c == '_') {
        token.type = readWordToken();
    } else if (isDigit(c) || (c == '.' && m_state.pos + 1 < m_code.size() && isDigit(m_code[m_state.pos + 1]))) {
        token.type = readNumber();
    } else if (c == '"' || c == '\'') {
        readString(char(c), token.line);
        token.type = tok::STRING;
    } else if (c == '\\') {
        ++m_state.pos;
        token.type = '\\';
        if (m_state.pos < m_code.size()) {
            const char escaped = m_code[m_state.pos];
            if (std::string_view("btnfr\"'\\").find(escaped) != std::string_view::npos) {
                ++m_state.pos;
                token.type = tok::NUMBER;
            } else if (escaped == 'u') {
                ++m_state.pos;
                while (m_state.pos < m_code.size() && isHexDigit(m_code[m_state.pos]))
                    ++m_state.pos;
                token.type = tok::NUMBER;
            }
        }
    } else if (c < 32 || c >= 127) {
        // A control character or a byte no token starts with: the reader reports it as a syntax error.
        ++m_state.pos;
        // NUL maps to NulCharacter. Any other such byte uses its own value as the type; for
        // example, byte 0x01 gives type 1.
        token.type = c == 0 ? int(tok::NulCharacter) : int(c);
    } else {
        token.type = readOperator();
    }
    token.length = m_state.pos - token.start;
    return token;
}

int ClassicLexer::readWordToken()
{
    const qsizetype start = m_state.pos;
    while (m_state.pos < m_code.size() && isWordChar(m_code[m_state.pos]))
        ++m_state.pos;
    const std::string_view word(m_code.constData() + start, std::size_t(m_state.pos - start));
    // Words longer than 31 bytes are never keywords.
    if (word.size() > 31)
        return tok::IDENTIFIER;
    const auto found = keywords().find(word);
    if (found == keywords().end())
        return tok::IDENTIFIER;
    // Records that a for header opens at the current parenthesis depth. countBracket clears the
    // flag when a ')' brings the depth back to that level.
    if (found->second == tok::FOR && !m_peeking) {
        m_state.forHeader = true;
        m_state.forParenthesisLevel = m_state.parentheses;
    }
    return found->second;
}

int ClassicLexer::readNumber()
{
    const char *data = m_code.constData();
    const qsizetype size = m_code.size();
    qsizetype &pos = m_state.pos;
    const auto digits = [&] {
        while (pos < size && isDigit(data[pos]))
            ++pos;
    };
    // Hex numbers take no fraction or exponent; for example, "0x1Fl" reads the hex digits and then
    // one suffix letter.
    if (data[pos] == '0' && pos + 1 < size && (data[pos + 1] == 'x' || data[pos + 1] == 'X')) {
        pos += 2;
        while (pos < size && isHexDigit(data[pos]))
            ++pos;
    } else {
        digits();
        if (pos < size && data[pos] == '.') {
            ++pos;
            digits();
        }
        // An exponent is taken only when a digit follows the optional sign. For example, "1e+"
        // stops before the 'e', which then starts an identifier.
        if (pos < size && (data[pos] == 'e' || data[pos] == 'E')) {
            qsizetype exponent = pos + 1;
            if (exponent < size && (data[exponent] == '+' || data[exponent] == '-'))
                ++exponent;
            if (exponent < size && isDigit(data[exponent])) {
                pos = exponent;
                digits();
            }
        }
    }
    // One suffix letter, d, f or l in either case, may follow any number.
    if (pos < size && std::string_view("dDfFlL").find(data[pos]) != std::string_view::npos)
        ++pos;
    return tok::NUMBER;
}

void ClassicLexer::readString(char quote, int line)
{
    const char *data = m_code.constData();
    const qsizetype size = m_code.size();
    qsizetype &pos = m_state.pos;
    ++pos;
    while (pos < size) {
        const unsigned char c = static_cast<unsigned char>(data[pos]);
        if (c == static_cast<unsigned char>(quote)) {
            ++pos;
            return;
        }
        // A control byte, including CR or LF, is reported and ends the string token before that
        // byte.
        if (c < 32) {
            report(line, QStringLiteral("Newline or control character found in string"));
            return;
        }
        // A backslash skips only an escaped quote or an escaped backslash, so \" does not end the
        // string.
        if (c == '\\' && pos + 1 < size && (data[pos + 1] == quote || data[pos + 1] == '\\'))
            ++pos;
        ++pos;
    }
}

void ClassicLexer::countBracket(char c)
{
    const auto close = [this](int &counter, const char *message) {
        // Each close past zero is reported, and the count stays negative. For example, "))" at
        // depth 0 reports twice and leaves -2.
        if (--counter < 0)
            report(m_state.line, QLatin1StringView(message));
    };
    switch (c) {
    case '(': ++m_state.parentheses; break;
    case '[': ++m_state.brackets; break;
    case '{': ++m_state.braces; break;
    case ')':
        close(m_state.parentheses, "Too many close parentheses - ')' - found in statement");
        // The for header ends when a ')' brings the depth back to where "for" was read. Peeks do
        // not change the flag.
        if (m_state.forHeader && m_state.parentheses == m_state.forParenthesisLevel && !m_peeking)
            m_state.forHeader = false;
        break;
    case ']': close(m_state.brackets, "Too many close brackets - ']' - found in statement"); break;
    case '}': close(m_state.braces, "Too many close braces - '}' - found in statement"); break;
    default: break;
    }
}

int ClassicLexer::readOperator()
{
    const char *data = m_code.constData();
    const qsizetype size = m_code.size();
    qsizetype &pos = m_state.pos;
    const char c = data[pos];
    // Reads ahead within bounds, giving NUL past the end, which matches no operator.
    const auto at = [&](qsizetype offset) { return pos + offset < size ? data[pos + offset] : '\0'; };
    const auto take = [&](qsizetype length, int type) {
        pos += length;
        return type;
    };
    switch (c) {
    case '+': return at(1) == '+' ? take(2, tok::OP_INC) : at(1) == '=' ? take(2, tok::ASSIGN_ADD) : take(1, '+');
    case '-': return at(1) == '-' ? take(2, tok::OP_DEC) : at(1) == '=' ? take(2, tok::ASSIGN_SUBTRACT) : take(1, '-');
    case '*': return at(1) == '=' ? take(2, tok::ASSIGN_MULTIPLY) : take(1, '*');
    case '/': return at(1) == '=' ? take(2, tok::ASSIGN_DIVIDE) : take(1, '/');
    case '%': return at(1) == '=' ? take(2, tok::ASSIGN_MOD) : take(1, '%');
    case '^': return at(1) == '=' ? take(2, tok::ASSIGN_BITWISE_XOR) : take(1, '^');
    case '&':
        return at(1) == '&' ? take(2, tok::OP_LAND) : at(1) == '=' ? take(2, tok::ASSIGN_BITWISE_AND) : take(1, '&');
    case '|':
        return at(1) == '|' ? take(2, tok::OP_LOR) : at(1) == '=' ? take(2, tok::ASSIGN_BITWISE_OR) : take(1, '|');
    case '=': return at(1) == '=' ? take(2, tok::OP_EQ) : take(1, '=');
    case '!': return at(1) == '=' ? take(2, tok::OP_NE) : take(1, '!');
    // '<' and '>' get named tokens even when alone, unlike the other single characters.
    case '<':
        if (at(1) == '<')
            return at(2) == '=' ? take(3, tok::ASSIGN_SHL) : take(2, tok::OP_SHL);
        return at(1) == '=' ? take(2, tok::OP_LE) : take(1, tok::OP_LT);
    case '>':
        if (at(1) == '>') {
            if (at(2) == '>')
                return at(3) == '=' ? take(4, tok::ASSIGN_SHRR) : take(3, tok::OP_SHRR);
            return at(2) == '=' ? take(3, tok::ASSIGN_SHR) : take(2, tok::OP_SHR);
        }
        return at(1) == '=' ? take(2, tok::OP_GE) : take(1, tok::OP_GT);
    default:
        // Any other printable byte is a one-character token of its own value; for example, '('
        // gives type 40. Brackets among them also update the nesting counts.
        countBracket(c);
        return take(1, static_cast<unsigned char>(c));
    }
}

} // namespace tovan::html
