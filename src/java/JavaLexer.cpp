/*
 * Splits Java source, pulled line by line from a JavaLineSource, into identifier, keyword, literal
 * and operator tokens. Each token carries its line and byte column, the line's indent, and whether
 * it opens the line. Blanks, control bytes, comments and a leading byte-order mark are skipped,
 * and block comments and text blocks fetch further lines themselves. Only the operators the
 * readers tell apart get their own codes; other compound operators become OpOther, and ">" always
 * stands alone. A stop callback is asked on every call, and once it says stop, every later token
 * is the end.
 */
#include "java/JavaLexer.h"

#include "java/JavaLineSource.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tovan {

namespace {

struct KeywordEntry
{
    std::string_view word;
    JavaKeyword keyword;
};

// Sorted by word for the binary search.
constexpr std::array<KeywordEntry, 50> kKeywords{{
    {"abstract", JavaKeyword::Abstract},   {"assert", JavaKeyword::Assert},
    {"boolean", JavaKeyword::Boolean},     {"break", JavaKeyword::Break},
    {"byte", JavaKeyword::Byte},           {"case", JavaKeyword::Case},
    {"catch", JavaKeyword::Catch},         {"char", JavaKeyword::Char},
    {"class", JavaKeyword::Class},         {"const", JavaKeyword::Const},
    {"continue", JavaKeyword::Continue},   {"default", JavaKeyword::Default},
    {"do", JavaKeyword::Do},               {"double", JavaKeyword::Double},
    {"else", JavaKeyword::Else},           {"enum", JavaKeyword::Enum},
    {"extends", JavaKeyword::Extends},     {"final", JavaKeyword::Final},
    {"finally", JavaKeyword::Finally},     {"float", JavaKeyword::Float},
    {"for", JavaKeyword::For},             {"goto", JavaKeyword::Goto},
    {"if", JavaKeyword::If},               {"implements", JavaKeyword::Implements},
    {"import", JavaKeyword::Import},       {"instanceof", JavaKeyword::Instanceof},
    {"int", JavaKeyword::Int},             {"interface", JavaKeyword::Interface},
    {"long", JavaKeyword::Long},           {"native", JavaKeyword::Native},
    {"new", JavaKeyword::New},             {"package", JavaKeyword::Package},
    {"private", JavaKeyword::Private},     {"protected", JavaKeyword::Protected},
    {"public", JavaKeyword::Public},       {"return", JavaKeyword::Return},
    {"short", JavaKeyword::Short},         {"static", JavaKeyword::Static},
    {"strictfp", JavaKeyword::Strictfp},   {"super", JavaKeyword::Super},
    {"switch", JavaKeyword::Switch},       {"synchronized", JavaKeyword::Synchronized},
    {"this", JavaKeyword::This},           {"throw", JavaKeyword::Throw},
    {"throws", JavaKeyword::Throws},       {"transient", JavaKeyword::Transient},
    {"try", JavaKeyword::Try},             {"void", JavaKeyword::Void},
    {"volatile", JavaKeyword::Volatile},   {"while", JavaKeyword::While},
}};

// Any byte of 128 or more counts, so UTF-8 letters stay inside an identifier without decoding.
bool isIdentifierByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
        || c >= 128;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isLiteralWord(QByteArrayView word)
{
    return word == "true" || word == "false" || word == "null";
}

} // namespace

JavaKeyword javaKeyword(QByteArrayView word)
{
    // The keywords run from 2 letters ("do") to 12 ("synchronized"), so a word of any other length
    // skips the search.
    if (word.size() < 2 || word.size() > 12)
        return JavaKeyword::None;
    const std::string_view key(word.data(), size_t(word.size()));
    // lower_bound relies on the table's byte order; the exact-match test then rejects a word that
    // only sorts next to a keyword.
    const auto found = std::lower_bound(kKeywords.begin(), kKeywords.end(), key,
                                        [](const KeywordEntry &entry, std::string_view k) { return entry.word < k; });
    return found != kKeywords.end() && found->word == key ? found->keyword : JavaKeyword::None;
}

JavaLexer::JavaLexer(JavaLineSource &source) : m_source(source)
{
}

bool JavaLexer::nextLine()
{
    QByteArrayView line;
    if (!m_source.nextLine(line))
        return false;
    m_line = line;
    m_at = 0;
    ++m_lineNumber;
    // An unknown indent makes the next token on this line record it.
    m_lineIndent = -1;
    return true;
}

JavaToken JavaLexer::next()
{
    JavaToken token;
    if (m_stopped || (m_keepGoing && !m_keepGoing())) {
        m_stopped = true;
        token.position = endPosition();
        return token;
    }
    // The byte-order mark is looked for only on the source's first line, during the first call.
    if (!m_haveLine) {
        m_haveLine = true;
        if (!nextLine())
            return token;
        if (m_line.startsWith("\xEF\xBB\xBF")) // a UTF-8 byte-order mark
            m_at = 3;
    }
    for (;;) {
        if (m_at >= m_line.size()) {
            if (!nextLine()) {
                token.position = endPosition();
                return token;
            }
            continue;
        }
        const unsigned char c = m_line[m_at];
        // Covers space, tab, carriage return and every other control byte, plus DEL.
        if (c <= ' ' || c == 127) { // blanks and any control character outside literals
            ++m_at;
            continue;
        }
        // A "/" as the line's last byte is read as an operator.
        if (c == '/' && m_at + 1 < m_line.size()) {
            if (m_line[m_at + 1] == '/') {
                m_at = m_line.size();
                continue;
            }
            if (m_line[m_at + 1] == '*') {
                m_at += 2;
                skipBlockComment();
                continue;
            }
        }
        break;
    }

    const qsizetype start = m_at;
    const int line = m_lineNumber;
    const char *text = m_line.data() + start;
    // The first token on a line fixes the line's indent as its byte offset; later tokens on that
    // line repeat it.
    if (m_lineIndent < 0) {
        m_lineIndent = int(start);
        token.lineStart = true;
    }
    token.lineIndent = m_lineIndent;
    token.position = {line, int(start)};
    token.text = text;

    const unsigned char c = m_line[m_at];
    if (isIdentifierByte(c) && !isDigit(c)) {
        readIdentifier(token);
    } else if (c == '\\' && unicodeEscapeLength(m_at) > 0) {
        readIdentifier(token);
    } else if (isDigit(c) || (c == '.' && m_at + 1 < m_line.size() && isDigit(m_line[m_at + 1]))) {
        token.kind = JavaTokenKind::Literal;
        readNumber();
    } else if (c == '"') {
        token.kind = JavaTokenKind::Literal;
        // Only three quotes in a row open a text block; two quotes give the empty string.
        if (m_at + 2 < m_line.size() && m_line[m_at + 1] == '"' && m_line[m_at + 2] == '"')
            readTextBlock();
        else
            readQuoted('"');
    } else if (c == '\'') {
        token.kind = JavaTokenKind::Literal;
        readQuoted('\'');
    } else {
        readOperator(token);
    }
    // A text block ends on a later line; its token keeps the opening part only.
    token.length = line == m_lineNumber ? int(m_at - start) : 3;
    if (token.kind == JavaTokenKind::Identifier) {
        const QByteArrayView word = token.view();
        token.keyword = javaKeyword(word);
        if (token.keyword != JavaKeyword::None)
            token.kind = JavaTokenKind::Keyword;
        else if (isLiteralWord(word))
            token.kind = JavaTokenKind::Literal;
    }
    return token;
}

void JavaLexer::skipBlockComment()
{
    for (;;) {
        while (m_at + 1 < m_line.size()) {
            if (m_line[m_at] == '*' && m_line[m_at + 1] == '/') {
                m_at += 2;
                return;
            }
            ++m_at;
        }
        if (!nextLine()) {
            m_at = m_line.size();
            return;
        }
    }
}

// The length of a Unicode escape (a backslash, one or more "u", four hex digits) at `at`, or 0.
int JavaLexer::unicodeEscapeLength(qsizetype at) const
{
    qsizetype i = at + 1;
    if (i >= m_line.size() || m_line[i] != 'u')
        return 0;
    while (i < m_line.size() && m_line[i] == 'u')
        ++i;
    for (int k = 0; k < 4; ++k, ++i) {
        if (i >= m_line.size() || !isHexDigit(m_line[i]))
            return 0;
    }
    return int(i - at);
}

void JavaLexer::readIdentifier(JavaToken &token)
{
    token.kind = JavaTokenKind::Identifier;
    // Letters, digits and escapes continue the identifier; a backslash that starts no escape ends
    // it.
    while (m_at < m_line.size()) {
        const unsigned char c = m_line[m_at];
        if (isIdentifierByte(c)) {
            ++m_at;
        } else if (c == '\\') {
            const int escape = unicodeEscapeLength(m_at);
            if (escape == 0)
                return;
            m_at += escape;
        } else {
            return;
        }
    }
}

// Digits, underscores, radix prefixes, a fraction, an exponent with its sign, a suffix letter: one literal.
void JavaLexer::readNumber()
{
    // OR with 0x20 lowercases an ASCII letter, so "0x" and "0X" both mark hex.
    const bool hex = m_line[m_at] == '0' && m_at + 1 < m_line.size() && (m_line[m_at + 1] | 0x20) == 'x';
    while (m_at < m_line.size()) {
        const unsigned char c = m_line[m_at];
        // Letters, digits, underscores and dots are all taken in, so "1.5e3f" is one literal, and
        // so is "1.2.3".
        if (isIdentifierByte(c) || c == '.') {
            ++m_at;
            continue;
        }
        // The byte at m_at - 1 is in the line because the first byte was taken above. A sign
        // belongs to the literal only after "e" in decimal or "p" in hex: "1e-5" is one token and
        // "1-5" is three. In "0x1e-5" the "e" is a hex digit, so the "-" ends the literal.
        const unsigned char before = (m_line[m_at - 1] | 0x20);
        if ((c == '+' || c == '-') && (hex ? before == 'p' : before == 'e')) {
            ++m_at;
            continue;
        }
        return;
    }
}

// A string or character literal ends at its unescaped closing quote or at the line's end.
void JavaLexer::readQuoted(char quote)
{
    ++m_at;
    while (m_at < m_line.size()) {
        const char c = m_line[m_at];
        // An escape skips the next byte, so an escaped quote does not close the literal; a literal
        // with no closing quote ends with its line.
        if (c == '\\' && m_at + 1 < m_line.size()) {
            m_at += 2;
            continue;
        }
        ++m_at;
        if (c == quote)
            return;
    }
}

void JavaLexer::readTextBlock()
{
    // Skips the opening three quotes; lines are then fetched until the closing three quotes or the
    // source's end.
    m_at += 3;
    for (;;) {
        while (m_at < m_line.size()) {
            const char c = m_line[m_at];
            if (c == '\\') {
                m_at += 2;
                continue;
            }
            if (c == '"' && m_at + 2 < m_line.size() && m_line[m_at + 1] == '"' && m_line[m_at + 2] == '"') {
                m_at += 3;
                return;
            }
            ++m_at;
        }
        if (!nextLine()) {
            m_at = m_line.size();
            return;
        }
    }
}

void JavaLexer::readOperator(JavaToken &token)
{
    token.kind = JavaTokenKind::Operator;
    const char c = m_line[m_at];
    const char d = m_at + 1 < m_line.size() ? m_line[m_at + 1] : '\0';
    // A one-byte operator's code is the byte itself; the branches below replace it for longer
    // operators.
    token.op = quint16(static_cast<unsigned char>(c));
    ++m_at;
    if (c == '-' && d == '>') {
        token.op = OpArrow;
        ++m_at;
    } else if (c == ':' && d == ':') {
        token.op = OpColonColon;
        ++m_at;
    } else if (c == '.' && d == '.' && m_at + 1 < m_line.size() && m_line[m_at + 1] == '.') {
        token.op = OpEllipsis;
        m_at += 2;
    } else if (c == '>') {
        // Always alone, so that a ">>" can close two type argument lists.
    } else if ((c == '+' || c == '-' || c == '&' || c == '|') && d == c) {
        token.op = OpOther;
        ++m_at;
    } else if (d == '=' && std::string_view("=!<+-*/%&|^").find(c) != std::string_view::npos) {
        token.op = OpOther;
        ++m_at;
    } else if (c == '<' && d == '<') {
        token.op = OpOther;
        ++m_at;
        if (m_at < m_line.size() && m_line[m_at] == '=')
            ++m_at;
    }
}

} // namespace tovan
