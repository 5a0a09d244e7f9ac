/*
 * Turns VBScript source text into a vector of tokens that always ends with an End token. The Lexer
 * class walks the text once, keeping the current line number and the offset where that line began.
 * Each token and each thrown VbError therefore gets a line and a 1-based column. Blanks and line
 * continuations are not emitted; they only set spaceBefore on the next token. Apostrophe and Rem
 * comments are dropped, while line breaks and colons become tokens. Literals are turned into
 * Variant values here, and identifiers are tagged with a keyword found by a case-insensitive
 * lookup.
 */
#include "vbscript/Lexer.h"

#include "vbscript/Errors.h"

#include <QHash>

#include <cmath>

namespace tovan::vbs {

namespace {

// Built once, on the first call, and shared afterwards. Keys are lower case, so callers must fold
// the text first, as readIdentifier does.
const QHash<QString, Kw> &keywords()
{
    static const QHash<QString, Kw> table = {
        {QStringLiteral("and"), Kw::And}, {QStringLiteral("byref"), Kw::ByRef}, {QStringLiteral("byval"), Kw::ByVal},
        {QStringLiteral("call"), Kw::Call}, {QStringLiteral("case"), Kw::Case}, {QStringLiteral("class"), Kw::Class},
        {QStringLiteral("const"), Kw::Const}, {QStringLiteral("default"), Kw::Default}, {QStringLiteral("dim"), Kw::Dim},
        {QStringLiteral("do"), Kw::Do}, {QStringLiteral("each"), Kw::Each}, {QStringLiteral("else"), Kw::Else},
        {QStringLiteral("elseif"), Kw::ElseIf}, {QStringLiteral("empty"), Kw::Empty}, {QStringLiteral("end"), Kw::End},
        {QStringLiteral("eqv"), Kw::Eqv}, {QStringLiteral("erase"), Kw::Erase}, {QStringLiteral("error"), Kw::Error},
        {QStringLiteral("exit"), Kw::Exit}, {QStringLiteral("explicit"), Kw::Explicit}, {QStringLiteral("false"), Kw::False},
        {QStringLiteral("for"), Kw::For}, {QStringLiteral("function"), Kw::Function}, {QStringLiteral("get"), Kw::Get},
        {QStringLiteral("goto"), Kw::GoTo}, {QStringLiteral("if"), Kw::If}, {QStringLiteral("imp"), Kw::Imp},
        {QStringLiteral("in"), Kw::In}, {QStringLiteral("is"), Kw::Is}, {QStringLiteral("let"), Kw::Let},
        {QStringLiteral("loop"), Kw::Loop}, {QStringLiteral("me"), Kw::Me}, {QStringLiteral("mod"), Kw::Mod},
        {QStringLiteral("new"), Kw::New}, {QStringLiteral("next"), Kw::Next}, {QStringLiteral("not"), Kw::Not},
        {QStringLiteral("nothing"), Kw::Nothing}, {QStringLiteral("null"), Kw::Null}, {QStringLiteral("on"), Kw::On},
        {QStringLiteral("option"), Kw::Option}, {QStringLiteral("or"), Kw::Or}, {QStringLiteral("preserve"), Kw::Preserve},
        {QStringLiteral("private"), Kw::Private}, {QStringLiteral("property"), Kw::Property},
        {QStringLiteral("public"), Kw::Public}, {QStringLiteral("redim"), Kw::ReDim}, {QStringLiteral("resume"), Kw::Resume},
        {QStringLiteral("select"), Kw::Select}, {QStringLiteral("set"), Kw::Set}, {QStringLiteral("step"), Kw::Step},
        {QStringLiteral("sub"), Kw::Sub}, {QStringLiteral("then"), Kw::Then}, {QStringLiteral("to"), Kw::To},
        {QStringLiteral("true"), Kw::True}, {QStringLiteral("until"), Kw::Until}, {QStringLiteral("wend"), Kw::Wend},
        {QStringLiteral("while"), Kw::While}, {QStringLiteral("with"), Kw::With}, {QStringLiteral("xor"), Kw::Xor},
    };
    return table;
}

// ASCII letters are tested first; isLetter() also admits any other Unicode letter. Digits and
// underscore are allowed only after the first character.
bool isIdentifierStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c.isLetter(); }
bool isIdentifierPart(QChar c) { return isIdentifierStart(c) || c.isDigit() || c == u'_'; }

class Lexer
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        // Set by blanks and continuations and consumed by the next token. It lets the parser tell
        // `f (x)` from `f(x)`, and it feeds the leading-dot number rule below.
        bool space = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == u' ' || c == u'\t' || c == QChar(0xA0)) {
                ++m_pos;
                space = true;
                continue;
            }
            // A lone underscore not followed by a line break falls through to readOperator, which
            // rejects it as an invalid character.
            if (c == u'_' && continuationFollows()) {
                space = true;
                continue;
            }
            // The comment stops before the line break, so the Newline token is still produced.
            if (c == u'\'') {
                skipComment();
                continue;
            }
            Token token;
            token.line = m_line;
            token.column = int(m_pos - m_lineStart) + 1;
            token.spaceBefore = space;
            space = false;
            if (c == u'\r' || c == u'\n') {
                // CRLF counts as one break; a lone CR or a lone LF also ends a line.
                if (c == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
                    ++m_pos;
                ++m_pos;
                newLine();
                token.kind = Tok::Newline;
            } else if (c == u':') {
                ++m_pos;
                token.kind = Tok::Colon;
            } else if (c == u'"') {
                readString(token);
            } else if (c == u'#') {
                readDate(token);
            } else if (c.isDigit() || (c == u'.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit() &&
                                       !(tokens.size() && !token.spaceBefore && endsOperand(tokens.back())))) {
                readNumber(token);
            } else if (c == u'&' && m_pos + 1 < m_text.size() &&
                       (m_text[m_pos + 1] == u'H' || m_text[m_pos + 1] == u'h' || m_text[m_pos + 1] == u'O' ||
                        m_text[m_pos + 1] == u'o' || m_text[m_pos + 1].isDigit())) {
                readRadixNumber(token);
            } else if (isIdentifierStart(c) || c == u'[') {
                // Rem pushes no token, but the Newline after its comment is still emitted.
                if (!readIdentifier(token))
                    continue; // Rem comment
            } else {
                readOperator(token);
            }
            tokens.push_back(std::move(token));
        }
        // The End token is added even for empty text and sits just past the last character.
        Token end;
        end.kind = Tok::End;
        end.line = m_line;
        end.column = int(m_pos - m_lineStart) + 1;
        tokens.push_back(end);
        return tokens;
    }

private:
    // `at` is an absolute offset and must lie on the current line for the column to be right.
    [[noreturn]] void fail(int number, qsizetype at)
    {
        VbError error = VbError::of(number);
        error.line = m_line;
        error.column = int(at - m_lineStart) + 1;
        throw error;
    }

    static bool endsOperand(const Token &token)
    {
        return token.kind == Tok::Identifier || token.kind == Tok::Literal ||
               (token.kind == Tok::Operator && token.text == u")");
    }

    void newLine()
    {
        ++m_line;
        m_lineStart = m_pos;
    }

    bool continuationFollows()
    {
        qsizetype p = m_pos + 1;
        while (p < m_text.size() && (m_text[p] == u' ' || m_text[p] == u'\t'))
            ++p;
        if (p < m_text.size() && m_text[p] != u'\r' && m_text[p] != u'\n')
            return false;
        if (p < m_text.size() && m_text[p] == u'\r' && p + 1 < m_text.size() && m_text[p + 1] == u'\n')
            ++p;
        m_pos = p < m_text.size() ? p + 1 : p;
        newLine();
        return true;
    }

    void skipComment()
    {
        while (m_pos < m_text.size() && m_text[m_pos] != u'\r' && m_text[m_pos] != u'\n')
            ++m_pos;
    }

    // A string may not span lines, and an unterminated one is reported at its opening quote. A
    // doubled quote yields one quote character: `"say ""hi"""` becomes say "hi".
    void readString(Token &token)
    {
        const qsizetype start = m_pos++;
        QString value;
        for (;;) {
            if (m_pos >= m_text.size() || m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n')
                fail(err::UnterminatedString, start);
            const QChar c = m_text[m_pos++];
            if (c == u'"') {
                if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
                    value += u'"';
                    ++m_pos;
                    continue;
                }
                break;
            }
            value += c;
        }
        token.kind = Tok::Literal;
        token.value = Variant::string(std::move(value));
    }

    void readDate(Token &token)
    {
        const qsizetype start = m_pos++;
        // indexOf searches past the line end, so the lineEnd check rejects a `#` found on a later
        // line. A missing close gives InvalidCharacter; text parseDate rejects gives Syntax.
        const qsizetype close = m_text.indexOf(u'#', m_pos);
        const qsizetype lineEnd = [&] {
            qsizetype p = m_pos;
            while (p < m_text.size() && m_text[p] != u'\r' && m_text[p] != u'\n')
                ++p;
            return p;
        }();
        if (close < 0 || close > lineEnd)
            fail(err::InvalidCharacter, start);
        double date = 0;
        if (!parseDate(m_text.mid(m_pos, close - m_pos), date))
            fail(err::Syntax, start);
        m_pos = close + 1;
        token.kind = Tok::Literal;
        token.value = Variant::date(date);
    }

    void readNumber(Token &token)
    {
        const qsizetype start = m_pos;
        bool isFloat = false;
        while (m_pos < m_text.size() && m_text[m_pos].isDigit())
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            isFloat = true;
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                ++m_pos;
        }
        // The exponent is taken only when digits follow it. In "1e" the `e` is left in place, and
        // the check below fails with InvalidNumber.
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            qsizetype p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-'))
                ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                isFloat = true;
                m_pos = p;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
        }
        // A number running straight into a letter, digit or underscore, as in 12abc or 1.5x, is an
        // error rather than two tokens.
        if (m_pos < m_text.size() && isIdentifierPart(m_text[m_pos]))
            fail(err::InvalidNumber, start);
        const double value = m_text.mid(start, m_pos - start).toDouble();
        token.kind = Tok::Literal;
        if (!std::isfinite(value))
            fail(err::InvalidNumber, start);
        // The value is never negative here, because a minus sign is a separate operator. Whole
        // numbers up to 32767 are Integer, up to 2147483647 Long, and anything beyond is Double. A
        // fraction or exponent always makes a Double: 40000 is Long, 3000000000 is Double, 1e2 is
        // Double 100.
        if (!isFloat && value <= 32767)
            token.value = Variant::integer(qint64(value), VarType::Integer);
        else if (!isFloat && value <= 2147483647.0)
            token.value = Variant::integer(qint64(value), VarType::Long);
        else
            token.value = Variant::number(value);
    }

    void readRadixNumber(Token &token)
    {
        const qsizetype start = m_pos++;
        // A bare `&` followed by digits is octal like &O. With no valid digits, as in "&8", the
        // empty string fails to convert and InvalidNumber is raised.
        int base = 8;
        if (m_text[m_pos] == u'H' || m_text[m_pos] == u'h') {
            base = 16;
            ++m_pos;
        } else if (m_text[m_pos] == u'O' || m_text[m_pos] == u'o') {
            ++m_pos;
        }
        const qsizetype digitsStart = m_pos;
        // isxdigit sees only ASCII characters; anything else is passed as 0, which ends the digit
        // run.
        while (m_pos < m_text.size() && (base == 16 ? isxdigit(m_text[m_pos].unicode() < 128 ? m_text[m_pos].toLatin1() : 0)
                                                   : (m_text[m_pos] >= u'0' && m_text[m_pos] <= u'7')))
            ++m_pos;
        const QString digits = m_text.mid(digitsStart, m_pos - digitsStart);
        if (m_pos < m_text.size() && m_text[m_pos] == u'&')
            ++m_pos; // the Long type suffix
        bool ok = false;
        const quint64 raw = digits.toULongLong(&ok, base);
        if (!ok || raw > 0xFFFFFFFFULL)
            fail(err::InvalidNumber, start);
        token.kind = Tok::Literal;
        // Up to 4 hex or 6 octal digits, with a value of at most 0xFFFF, become a 16-bit Integer
        // read as signed, so &HFFFF is -1. Otherwise the value is a 32-bit Long, so &HFFFFFFFF is
        // -1 and &H0000FFFF is Long 65535. Values above 0xFFFFFFFF fail.
        if (raw <= 0xFFFF && digits.size() <= (base == 16 ? 4 : 6))
            token.value = Variant::integer(qint16(quint16(raw)), VarType::Integer);
        else
            token.value = Variant::integer(qint32(quint32(raw)), VarType::Long);
    }

    // False for `Rem`, whose comment is skipped.
    bool readIdentifier(Token &token)
    {
        token.kind = Tok::Identifier;
        // A bracketed name keeps everything between the brackets, spaces included. No keyword
        // lookup is done for it, so [end] stays a plain identifier.
        if (m_text[m_pos] == u'[') {
            const qsizetype close = m_text.indexOf(u']', m_pos);
            if (close < 0)
                fail(err::InvalidCharacter, m_pos);
            token.text = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return true;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isIdentifierPart(m_text[m_pos]))
            ++m_pos;
        token.text = m_text.mid(start, m_pos - start);
        // The original spelling stays in token.text; only the keyword lookup and the Rem test use
        // the folded form.
        const QString folded = token.text.toLower();
        if (folded == u"rem") {
            skipComment();
            return false;
        }
        token.keyword = keywords().value(folded, Kw::None);
        return true;
    }

    void readOperator(Token &token)
    {
        // Only these characters are accepted as operators. Anything else, such as `!` or `;`,
        // fails at its own column.
        static const QString single = QStringLiteral("+-*/\\^&=<>(),.");
        const QChar c = m_text[m_pos];
        if (!single.contains(c))
            fail(err::InvalidCharacter, m_pos);
        token.kind = Tok::Operator;
        ++m_pos;
        token.text = QString(c);
        if (m_pos < m_text.size()) {
            const QChar next = m_text[m_pos];
            // Only <>, <= and >= are joined into two-character tokens; `=<` stays two separate
            // operators.
            if ((c == u'<' && (next == u'>' || next == u'=')) || (c == u'>' && next == u'=')) {
                token.text += next;
                ++m_pos;
            }
        }
    }

    // Only a reference is held, so the text must outlive the Lexer; tokenize guarantees this by
    // running it within one expression.
    const QString &m_text;
    qsizetype m_pos = 0;
    qsizetype m_lineStart = 0;
    int m_line = 1;
};

} // namespace

// Throws the VbError of the first lexical fault; no partial token list is returned.
std::vector<Token> tokenize(const QString &text)
{
    return Lexer(text).run();
}

QStringList keywordNames()
{
    // Rem is added by hand because it is handled as a comment and is not in the keyword table. The
    // list is sorted alphabetically.
    QStringList names = keywords().keys();
    names << QStringLiteral("rem");
    names.sort();
    return names;
}

bool isReserved(Kw keyword)
{
    // Returns false for Kw::None and for the keywords listed here, and true for every other
    // keyword.
    switch (keyword) {
    case Kw::None:
    case Kw::Default:
    case Kw::Error:
    case Kw::Explicit:
    case Kw::Get:
    case Kw::Let:
    case Kw::Property:
    case Kw::Step:
    case Kw::Preserve:
    case Kw::Resume:
        return false;
    default:
        return true;
    }
}

} // namespace tovan::vbs
