/*
 * Splits one line of editor text into coloured runs for Java, JavaScript, script files, HTML
 * pages, VRML and a generic language driven by settings. A small state word is carried from line
 * to line so that comments, strings and script sections can span lines. Each scanner derives from
 * ScannerOf, which runs the same templated scan with one of two sinks: StateOnly only computes the
 * end state, while RunBuilder records a ColorRun per token and fills the gaps with plain runs. The
 * C-like and VBScript lexers are shared by the Java, JavaScript, script and HTML scanners, and the
 * script and HTML scanners pack their own bits above the two carry bits of the C-like lexer.
 * create picks a scanner for a language, and syntaxLanguageFor picks the language from the editor
 * class name, or else from the file suffix.
 */
#include "SyntaxScanner.h"

#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxStyleTable.h"

#include <QFileInfo>

#include <array>
#include <cstring>
#include <string>

namespace tovan {

namespace {

// --- character classes

enum CharClass : quint8 { WordStart = 1, WordPart = 2, Blank = 4 };

// Builds the byte class table at compile time. Every byte at or above 0x80 counts as a letter, so
// the bytes of a UTF-8 sequence stay inside a word instead of splitting it. Digits are word parts
// but never start a word.
constexpr std::array<quint8, 256> makeClasses()
{
    std::array<quint8, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
        const bool digit = c >= '0' && c <= '9';
        classes[c] = quint8((letter ? WordStart : 0) | ((letter || digit) ? WordPart : 0)
                            | ((c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') ? Blank : 0));
    }
    return classes;
}
constexpr std::array<quint8, 256> kClasses = makeClasses();

// Indexing through quint8 keeps chars that are negative where char is signed inside 0..255.
inline bool isWordStart(char c) { return kClasses[quint8(c)] & WordStart; }
inline bool isWordPart(char c) { return kClasses[quint8(c)] & WordPart; }
inline bool isBlank(char c) { return kClasses[quint8(c)] & Blank; }
// Only ASCII letters change case. Other bytes pass through unchanged, so non-ASCII words are
// compared exactly as written.
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Returns the first index at or after i that is not a word part (nor "$" when `dollar` is set).
// That is i itself when s[i] already ends the word, and n when the word reaches the end.
int wordEnd(QByteArrayView s, int i, bool dollar)
{
    const int n = int(s.size());
    while (i < n && (isWordPart(s[i]) || (dollar && s[i] == '$')))
        ++i;
    return i;
}

// Finds `what` at or after `from`, -1 when absent.
int find(QByteArrayView s, int from, QByteArrayView what)
{
    // A start past the end returns -1 instead of being handed to indexOf.
    if (from > s.size())
        return -1;
    const qsizetype at = s.indexOf(what, from);
    return at < 0 ? -1 : int(at);
}

// `what` must already be lower case, because only the text side is lowered: "</SCRIPT" in the line
// matches "</script". This is a plain search at every start position and returns -1 when nothing
// matches.
int findCaseless(QByteArrayView s, int from, const char *what)
{
    const int length = int(std::strlen(what));
    const int n = int(s.size());
    for (int i = from; i + length <= n; ++i) {
        int k = 0;
        while (k < length && lower(s[i + k]) == what[k])
            ++k;
        if (k == length)
            return i;
    }
    return -1;
}

// The same lower-case precondition holds for `what`. Returns false when fewer than strlen(what)
// bytes remain after `at`.
bool startsWithCaseless(QByteArrayView s, int at, const char *what)
{
    const int length = int(std::strlen(what));
    if (at + length > s.size())
        return false;
    for (int k = 0; k < length; ++k)
        if (lower(s[at + k]) != what[k])
            return false;
    return true;
}

// The word with its case changed, for the tables that are kept in one case.
template <char (*Convert)(char)>
std::string converted(QByteArrayView word)
{
    // Convert is lower or upper. The result is a std::string, so it can be compared with string
    // literals and passed to KeywordTable::find.
    std::string text(word.data(), size_t(word.size()));
    for (char &c : text)
        c = Convert(c);
    return text;
}

// A view into the line's own bytes with no copy. It stays valid only while the line data lives,
// and from must not exceed to.
std::string_view viewOf(QByteArrayView s, int from, int to)
{
    return {s.data() + from, size_t(to - from)};
}

// --- where tokens go

// The styles the built-in rules colour with.
struct BuiltInStyles
{
    // These pointers refer into the style table, so the table must outlive every scanner built
    // from it.
    const SyntaxStyle *plain;
    const SyntaxStyle *comment;
    const SyntaxStyle *lineComment;
    const SyntaxStyle *string;

    explicit BuiltInStyles(const SyntaxStyleTable &table)
        : plain(&table.plainText())
        , comment(&table.comment())
        , lineComment(&table.lineComment())
        , string(&table.quotedString())
    {
    }
};

// Carrying the state only: tokens are recognised (so that comments and strings are skipped) but not recorded, and
// no keyword is looked up.
struct StateOnly
{
    // With kRuns false, the scanners skip keyword lookups inside `if constexpr`, and the empty
    // token calls cost nothing.
    static constexpr bool kRuns = false;
    void token(int, int, quint32, const SyntaxStyle *) {}
};

// Collects runs; the gaps between tokens become plain text.
class RunBuilder
{
public:
    static constexpr bool kRuns = true;

    // The vector is cleared here, so one vector can be reused for line after line.
    RunBuilder(std::vector<ColorRun> &runs, const SyntaxStyle *plain) : m_runs(runs), m_plain(plain) { runs.clear(); }

    // Tokens must arrive in increasing, non-overlapping order, because m_covered only moves
    // forward. A token with no style (a word found in no table) is dropped, and its text later
    // becomes part of a plain gap run. Example: on an empty builder, a token [4, 9) adds Plain [0,
    // 4) and then [4, 9), leaving m_covered at 9.
    void token(int from, int to, quint32 kind, const SyntaxStyle *style)
    {
        if (to <= from || !style)
            return;
        if (from > m_covered)
            m_runs.push_back({m_covered, from - m_covered, ColorRun::Plain, m_plain});
        m_runs.push_back({from, to - from, kind, style});
        m_covered = to;
    }
    void finish(int length)
    {
        // Adds the plain tail after the last token. When no run exists at all, it also adds one,
        // so an empty line gets a single run of length 0 and a 5-byte line without tokens gets
        // Plain [0, 5).
        if (length > m_covered || m_runs.empty())
            m_runs.push_back({m_covered, length - m_covered, ColorRun::Plain, m_plain});
    }

private:
    std::vector<ColorRun> &m_runs;
    const SyntaxStyle *m_plain;
    // End of the text already covered by runs.
    int m_covered = 0;
};

// Every scanner is written once over its sink and serves both the state-only walk and the colouring of a line.
template <typename Derived>
class ScannerOf : public SyntaxScanner
{
public:
    // Derived must provide a template scan(line, start, sink) that returns the state at the end of
    // the line.
    explicit ScannerOf(const SyntaxStyleTable &styles) : m_styles(styles) {}

    ScanState endState(QByteArrayView line, ScanState start) const override
    {
        StateOnly sink;
        // Used when only the state after the line is needed, so no runs are built and no keywords
        // are looked up.
        return static_cast<const Derived *>(this)->scan(line, start, sink);
    }
    ScanState colour(QByteArrayView line, ScanState start, std::vector<ColorRun> &runs) const override
    {
        RunBuilder sink(runs, m_styles.plain);
        const ScanState end = static_cast<const Derived *>(this)->scan(line, start, sink);
        // Called after scan so that plain text after the last token is covered too.
        sink.finish(int(line.size()));
        return end;
    }

protected:
    // Copies the four style pointers when the scanner is built.
    BuiltInStyles m_styles;
};

// --- the lexers shared by several editor classes

// What a C-like lexer carries between lines.
constexpr quint16 NoCarry = 0;
// The carry uses bits 0-1 only (CarryMask). The script and HTML scanners keep those bits free for
// it.
constexpr quint16 InBlockComment = 1;
constexpr quint16 InTemplate = 2;
constexpr quint16 CarryMask = 3;

// All flags are off by default. Java turns on only hashWords, and javaScriptRules turns on the
// other three.
struct CLikeRules
{
    bool dollarInWords = false;   // JavaScript names may hold "$"
    bool hashWords = false;       // Java: "#" and a word are looked up as one
    bool templates = false;       // JavaScript's back-quoted strings, which may span lines
    bool regexLiterals = false;   // JavaScript's /.../ literals
};

// Java and JavaScript (and the JavaScript of script files and HTML pages): "//" and "/* */" comments, quoted
// strings with backslash escapes, words looked up by `lookup`. Scans s[i, n) starting in `carry`.
template <typename Sink, typename Lookup>
quint16 lexCLike(QByteArrayView s, int i, int n, quint16 carry, const CLikeRules &rules, const BuiltInStyles &styles,
                 Sink &sink, const Lookup &lookup)
{
    const auto closeBlockComment = [&](int from, int searchFrom) {
        const int end = find(s.first(n), searchFrom, "*/");
        if (end < 0) {
            sink.token(from, n, ColorRun::Comment, styles.comment);
            return -1;
        }
        sink.token(from, end + 2, ColorRun::Comment, styles.comment);
        return end + 2;
    };
    // A backslash skips the next character, so "\`" does not close the string. j can step to n + 1
    // after a final backslash, which the j >= n test still treats as an unclosed string.
    const auto closeTemplate = [&](int from, int searchFrom) {
        int j = searchFrom;
        while (j < n && s[j] != '`')
            j += s[j] == '\\' ? 2 : 1;
        if (j >= n) {
            sink.token(from, n, ColorRun::String, styles.string);
            return -1;
        }
        sink.token(from, j + 1, ColorRun::String, styles.string);
        return j + 1;
    };

    // A line that starts inside a comment or template first finishes it, then lexes the rest
    // normally.
    if (carry == InBlockComment) {
        // The comment ends on this line: scanning goes on after it, so that code after "*/" is coloured too.
        i = closeBlockComment(i, i);
        if (i < 0)
            return InBlockComment;
    } else if (carry == InTemplate) {
        i = closeTemplate(i, i);
        if (i < 0)
            return InTemplate;
    }
    char previous = 0;   // the last character that was not blank, for telling a regular expression from a division
    while (i < n) {
        const char c = s[i];
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i = closeBlockComment(i, i + 2);
            if (i < 0)
                return InBlockComment;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            sink.token(i, n, ColorRun::LineComment, styles.lineComment);
            return NoCarry;
        }
        // A slash starts a regular expression only when the previous non-blank character cannot
        // end an operand. In "a = /x/" previous is '=', so it is a regex; in "a / b" previous is
        // 'a', so it is a division. previous is 0 at each call's start, so a slash that opens the
        // line counts as a regex.
        if (c == '"' || c == '\'' || (rules.regexLiterals && c == '/' && (previous == 0 || std::strchr("(,=:[!&|?{};+-*%<>~^", previous)))) {
            int j = i + 1;
            bool inClass = false;
            // In all three kinds a backslash skips one character. In a regex, a "/" inside [...]
            // does not close it, so "/[/]/" is one literal.
            while (j < n && (s[j] != c || inClass)) {
                if (s[j] == '\\') {
                    ++j;
                } else if (c == '/') {
                    inClass = s[j] == '[' ? true : s[j] == ']' ? false : inClass;
                }
                ++j;
            }
            const int end = std::min(j + 1, n);   // an unterminated string ends with the line
            sink.token(i, end, ColorRun::String, styles.string);
            i = end;
            // Neither a quote nor '/' is in the operator list, so a slash right after a string or
            // regex reads as a division.
            previous = c;
            continue;
        }
        if (rules.templates && c == '`') {
            i = closeTemplate(i, i + 1);
            if (i < 0)
                return InTemplate;
            previous = '`';
            continue;
        }
        // A backslash outside a string skips itself and the next character. i may reach n + 1,
        // which still ends the loop.
        if (c == '\\') {
            i += 2;
            previous = c;
            continue;
        }
        // With hashWords, "#" and the word after it are looked up together as one view, for
        // example "#x" rather than "x".
        if (rules.hashWords && c == '#' && i + 1 < n && isWordStart(s[i + 1])) {
            const int end = wordEnd(s.first(n), i + 1, false);
            if constexpr (Sink::kRuns)
                sink.token(i, end, ColorRun::Keyword, lookup(viewOf(s, i, end)));
            i = end;
            // 'a' marks "an operand came last", so a slash that follows is a division.
            previous = 'a';
            continue;
        }
        if (isWordStart(c) || (rules.dollarInWords && c == '$')) {
            const int end = wordEnd(s.first(n), i + 1, rules.dollarInWords);
            if constexpr (Sink::kRuns)
                sink.token(i, end, ColorRun::Keyword, lookup(viewOf(s, i, end)));
            i = end;
            previous = 'a';
            continue;
        }
        // A run starting with a digit, or with "$" when "$" is not a word character, is taken
        // whole and left uncoloured. "0x1F" or Java's "$x" therefore produce no keyword.
        if (isWordPart(c) || c == '$') {
            // Numbers (and "$" names in Java) are plain, and a name inside them is not a keyword.
            i = wordEnd(s.first(n), i + 1, true);
            // '0' also marks an operand for the regex test.
            previous = '0';
            continue;
        }
        // Blanks do not update previous, so "= /re/" still sees '='.
        if (!isBlank(c))
            previous = c;
        ++i;
    }
    // Reached only when nothing is left open at n.
    return NoCarry;
}

// VBScript: "'" and "REM" start comments, strings double their quotes, words are looked up lower-cased.
template <typename Sink>
void lexVBScript(QByteArrayView s, int i, int n, const BuiltInStyles &styles, const KeywordTable &table, Sink &sink)
{
    // Nothing here carries to the next line: strings and comments end with the line.
    while (i < n) {
        const char c = s[i];
        if (c == '\'') {
            sink.token(i, n, ColorRun::LineComment, styles.lineComment);
            return;
        }
        if (c == '"') {
            int j = i + 1;
            // A closing quote is a quote not followed by another quote, since "" is an escaped
            // quote. Trace of "a""b": j stops at 1 ('a'), jumps from 2 to 4 over the doubled
            // quote, then stops at the last quote (5), so the string covers [0, 6).
            while (j < n && !(s[j] == '"' && !(j + 1 < n && s[j + 1] == '"')))
                j += s[j] == '"' ? 2 : 1;
            const int end = std::min(j + 1, n);
            sink.token(i, end, ColorRun::String, styles.string);
            i = end;
            continue;
        }
        if (isWordStart(c)) {
            const int end = wordEnd(s.first(n), i + 1, false);
            // REM is a comment only as a whole three-letter word in any case, so "Rem" qualifies
            // but "remark" does not. Everything from it to the end of the line becomes a line
            // comment.
            if (end - i == 3 && startsWithCaseless(s, i, "rem")) {
                sink.token(i, n, ColorRun::LineComment, styles.lineComment);
                return;
            }
            if constexpr (Sink::kRuns)
                sink.token(i, end, ColorRun::Keyword, table.find(converted<lower>(s.sliced(i, end - i))));
            i = end;
            continue;
        }
        // A run starting with a digit is skipped whole, so a letter inside a number is never
        // looked up.
        i = isWordPart(c) ? wordEnd(s.first(n), i + 1, false) : i + 1;
    }
}

// The document's table, when there is one, wins over the language table, and a word missing from
// both gets no style.
const SyntaxStyle *lookupIn(const KeywordTable *first, const KeywordTable &second, std::string_view word)
{
    if (first)
        if (const SyntaxStyle *style = first->find(word))
            return style;
    return second.find(word);
}

// --- the scanners

class PlainTextScanner final : public ScannerOf<PlainTextScanner>
{
public:
    using ScannerOf::ScannerOf;
    // Produces no tokens and always returns 0, so colour yields one plain run through finish.
    template <typename Sink>
    ScanState scan(QByteArrayView, ScanState, Sink &) const { return 0; }
    // Returns false; this scan always ends in state 0.
    bool carriesState() const override { return false; }
};

class JavaScanner final : public ScannerOf<JavaScanner>
{
public:
    // Java keeps the default C-like rules apart from hashWords. Word lookup tries the document
    // table first.
    JavaScanner(const SyntaxStyleTable &styles, const KeywordTable &java, const KeywordTable *document)
        : ScannerOf(styles), m_java(java), m_document(document)
    {
        m_rules.hashWords = true;
    }

    template <typename Sink>
    ScanState scan(QByteArrayView line, ScanState start, Sink &sink) const
    {
        // Only the carry bits of `start` are used, and the result is the carry alone.
        return lexCLike(line, 0, int(line.size()), start & CarryMask, m_rules, m_styles, sink,
                        [this](std::string_view word) { return lookupIn(m_document, m_java, word); });
    }

private:
    const KeywordTable &m_java;
    const KeywordTable *m_document;
    CLikeRules m_rules;
};

// The rules shared by the JavaScript, script-file and HTML scanners.
CLikeRules javaScriptRules()
{
    CLikeRules rules;
    rules.dollarInWords = true;
    rules.templates = true;
    rules.regexLiterals = true;
    return rules;
}

class JavaScriptScanner final : public ScannerOf<JavaScriptScanner>
{
public:
    JavaScriptScanner(const SyntaxStyleTable &styles, const KeywordTable &javaScript)
        : ScannerOf(styles), m_javaScript(javaScript), m_rules(javaScriptRules())
    {
    }

    template <typename Sink>
    ScanState scan(QByteArrayView line, ScanState start, Sink &sink) const
    {
        return lexCLike(line, 0, int(line.size()), start & CarryMask, m_rules, m_styles, sink,
                        [this](std::string_view word) { return m_javaScript.find(word); });
    }

private:
    const KeywordTable &m_javaScript;
    CLikeRules m_rules;
};

// Handles single lines only: "#" comments, strings with backslash escapes, and words looked up in
// the document table and then the VRML table, case-sensitively.
class VrmlScanner final : public ScannerOf<VrmlScanner>
{
public:
    VrmlScanner(const SyntaxStyleTable &styles, const KeywordTable &vrml, const KeywordTable *document)
        : ScannerOf(styles), m_vrml(vrml), m_document(document)
    {
    }

    template <typename Sink>
    ScanState scan(QByteArrayView s, ScanState, Sink &sink) const
    {
        const int n = int(s.size());
        for (int i = 0; i < n;) {
            const char c = s[i];
            if (c == '#') {
                sink.token(i, n, ColorRun::LineComment, m_styles.lineComment);
                break;
            }
            if (c == '"') {
                int j = i + 1;
                while (j < n && s[j] != '"')
                    j += s[j] == '\\' ? 2 : 1;
                const int end = std::min(j + 1, n);
                sink.token(i, end, ColorRun::String, m_styles.string);
                i = end;
            } else if (isWordStart(c)) {
                const int end = wordEnd(s, i + 1, false);
                if constexpr (Sink::kRuns)
                    sink.token(i, end, ColorRun::Keyword, lookupIn(m_document, m_vrml, viewOf(s, i, end)));
                i = end;
            } else {
                i = isWordPart(c) ? wordEnd(s, i + 1, false) : i + 1;
            }
        }
        // VRML has no state, so every line starts fresh.
        return 0;
    }
    bool carriesState() const override { return false; }

private:
    const KeywordTable &m_vrml;
    const KeywordTable *m_document;
};

// Script files: "!!" tag lines, and between "!!script" and "!!/script" code in the file's language.
class ScriptScanner final : public ScannerOf<ScriptScanner>
{
public:
    // State layout: bits 0-1 hold the C-like carry, bit 2 marks a script section, bit 3 marks
    // data, and bits 4-5 hold the language.
    static constexpr quint16 InScript = 4;
    static constexpr quint16 InData = 8;
    static constexpr quint16 LanguageShift = 4;   // two bits from bit 4 on: 0 JavaScript, 1 VBScript, 2 another
    static constexpr quint16 LanguageMask = 3 << 4;
    enum Language : quint16 { JavaScript = 0, VBScript = 1, Other = 2 };

    ScriptScanner(const SyntaxStyleTable &styles, const KeywordTable &tags, const KeywordTable &javaScript,
                  const KeywordTable &vbScript)
        : ScannerOf(styles), m_tags(tags), m_javaScript(javaScript), m_vbScript(vbScript), m_rules(javaScriptRules())
    {
    }

    // Returns 1 inside a JavaScript section, 2 inside a VBScript section, and 0 outside sections
    // or for another language, which is the same numbering as HtmlScanner's section field.
    int sectionKind(ScanState state) const override
    {
        if (!(state & InScript))
            return 0;
        const int language = (state & LanguageMask) >> LanguageShift;
        return language == JavaScript ? 1 : language == VBScript ? 2 : 0;
    }

    template <typename Sink>
    ScanState scan(QByteArrayView s, ScanState state, Sink &sink) const
    {
        const int n = int(s.size());
        int i = 0;
        // A "!!" after leading blanks makes the line a tag line before any code lexing. So
        // "!!/script" ends a section even while the lexer's carry says a block comment is open.
        while (i < n && isBlank(s[i]))
            ++i;
        if (i + 1 < n && s[i] == '!' && s[i + 1] == '!')
            return tagLine(s, i, state, sink);
        // Outside script sections the text gets no tokens and the state passes through unchanged.
        if (!(state & InScript))
            return state;
        const quint16 language = (state & LanguageMask) >> LanguageShift;
        if (language == JavaScript) {
            const quint16 carry = lexCLike(s, 0, n, state & CarryMask, m_rules, m_styles, sink,
                                           [this](std::string_view word) { return m_javaScript.find(word); });
            // Only the carry bits are replaced, and the section and language bits are kept.
            return ScanState((state & ~CarryMask) | carry);
        }
        // VBScript lines carry nothing. A language of Other is not coloured at all.
        if (language == VBScript)
            lexVBScript(s, 0, n, m_styles, m_vbScript, sink);
        return state;
    }

private:
    static quint16 languageNamed(QByteArrayView value)
    {
        // Matching ignores case, so "JScript" gives JavaScript and any unknown name gives Other.
        const std::string name = converted<lower>(value);
        if (name == "javascript" || name == "jscript")
            return JavaScript;
        return name == "vbscript" ? VBScript : Other;
    }
    static ScanState withLanguage(ScanState state, quint16 language)
    {
        // Rewrites bits 4-5 only: VBScript (1) becomes 0x10 in the state.
        return ScanState((state & ~LanguageMask) | (language << LanguageShift));
    }

    // The next run of non-blank characters from `i` (quotes kept), as [from, to).
    static std::pair<int, int> nextName(QByteArrayView s, int i, bool stopAtEquals)
    {
        // Skips blanks, then takes the non-blank run. With stopAtEquals the run also stops at "=",
        // so "!!language=vbscript" yields the name "language". At the line end it returns an empty
        // pair with from equal to to.
        const int n = int(s.size());
        while (i < n && isBlank(s[i]))
            ++i;
        int end = i;
        while (end < n && !isBlank(s[end]) && !(stopAtEquals && s[end] == '='))
            ++end;
        return {i, end};
    }
    // Strips only a matching pair of outer quotes, so "'x\"" is returned unchanged.
    static QByteArrayView unquoted(QByteArrayView value)
    {
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            return value.sliced(1, value.size() - 2);
        return value;
    }

    template <typename Sink>
    ScanState tagLine(QByteArrayView s, int bang, ScanState state, Sink &sink) const
    {
        const int n = int(s.size());
        // Blanks are allowed between "!!" and the name.
        const auto [nameFrom, nameTo] = nextName(s, bang + 2, true);
        const std::string name = converted<lower>(s.sliced(nameFrom, nameTo - nameFrom));
        if constexpr (Sink::kRuns) {
            // The token spans "!!" and the name, but the lookup uses the lower-cased name alone.
            sink.token(bang, nameTo, ColorRun::Keyword, m_tags.find(name));
            colourTagRest(s, nameTo, sink);
        }
        // A bare "!!" changes nothing.
        if (name.empty())
            return state;
        if (name == "script") {
            // "language", blanks allowed, then "=" and the value; "language=" joined keeps the language.
            const auto [wordFrom, wordTo] = nextName(s, nameTo, false);
            // Traces: in "!!script language = vbscript" the next run is "=", so the value is the
            // run after it. In "language =vbscript" the run is "=vbscript", and the value is the
            // text after its "=".
            if (wordTo > wordFrom && converted<lower>(s.sliced(wordFrom, wordTo - wordFrom)) == "language") {
                const auto [equalsFrom, equalsTo] = nextName(s, wordTo, false);
                if (equalsFrom < n && s[equalsFrom] == '=') {
                    const auto [valueFrom, valueTo] = nextName(s, equalsFrom + 1, false);
                    const QByteArrayView value = equalsTo > equalsFrom + 1 ? s.sliced(equalsFrom + 1, equalsTo - equalsFrom - 1)
                                                                            : s.sliced(valueFrom, valueTo - valueFrom);
                    state = withLanguage(state, languageNamed(unquoted(value)));
                }
            }
            // Opening a section clears the carry and data bits and sets InScript. The language
            // bits are kept, so a language named earlier still applies.
            return ScanState((state & ~(CarryMask | InData)) | InScript);
        }
        // Closing clears the carry and InScript but keeps the language for the next section.
        if (name == "/script")
            return ScanState(state & ~(CarryMask | InScript));
        // Sets the language without opening a section. "!!language = 'VBScript'" gives VBScript,
        // blanks before "=" are allowed, and a line without "=" changes nothing.
        if (name == "language") {
            int at = nameTo;
            while (at < n && isBlank(s[at]))
                ++at;
            if (at < n && s[at] == '=') {
                const auto [valueFrom, valueTo] = nextName(s, at + 1, false);
                state = withLanguage(state, languageNamed(unquoted(s.sliced(valueFrom, valueTo - valueFrom))));
            }
            return state;
        }
        // The data tags only set and clear the InData bit.
        if (name == "data")
            return ScanState(state | InData);
        if (name == "/data")
            return ScanState(state & ~InData);
        return state;
    }

    template <typename Sink>
    void colourTagRest(QByteArrayView s, int i, Sink &sink) const
    {
        const int n = int(s.size());
        while (i < n) {
            // Strings in a tag line run to the next quote with no escapes, or to the line end.
            if (s[i] == '"') {
                const int close = find(s, i + 1, "\"");
                const int end = close < 0 ? n : close + 1;
                sink.token(i, end, ColorRun::String, m_styles.string);
                i = end;
            } else if (isWordStart(s[i])) {
                const int end = wordEnd(s, i + 1, false);
                // Words are lowered before lookup. A word missing from the tag table gets no style
                // and ends up plain.
                sink.token(i, end, ColorRun::Keyword, m_tags.find(converted<lower>(s.sliced(i, end - i))));
                i = end;
            } else {
                ++i;
            }
        }
    }

    // References to the keyword tables, which must outlive the scanner.
    const KeywordTable &m_tags;
    const KeywordTable &m_javaScript;
    const KeywordTable &m_vbScript;
    CLikeRules m_rules;
};

// HTML pages: tags and their attributes, "<!-- -->" comments, and script sections coloured by their language.
class HtmlScanner final : public ScannerOf<HtmlScanner>
{
public:
    // Bits 0-1 hold the carry of the script section's lexer.
    static constexpr quint16 ModeShift = 2, ModeMask = 3 << 2;         // 0 text, 1 inside a tag, 2 in a comment
    // Together with the bits shown above, every field fits in bits 0-9 of the state.
    static constexpr quint16 SectionShift = 4, SectionMask = 3 << 4;   // 0 HTML, 1 JavaScript, 2 VBScript
    static constexpr quint16 ScriptTag = 1 << 6;                       // the open tag is "<SCRIPT"
    static constexpr quint16 PendingShift = 7, PendingMask = 1 << 7;   // its language: 0 JavaScript, 1 VBScript
    static constexpr quint16 AttributeShift = 8, AttributeMask = 3 << 8; // 1 after "language", 2 after its "="
    // The numbering matches the mode field held in bits 2-3.
    enum Mode : quint16 { Text = 0, InTag = 1, InComment = 2 };

    HtmlScanner(const SyntaxStyleTable &styles, const KeywordTable &tags, const KeywordTable &javaScript,
                const KeywordTable &vbScript, const KeywordTable *document)
        : ScannerOf(styles), m_tags(tags), m_javaScript(javaScript), m_vbScript(vbScript), m_document(document),
          m_rules(javaScriptRules())
    {
    }

    // Returns the section field directly: 0 HTML, 1 JavaScript, 2 VBScript.
    int sectionKind(ScanState state) const override { return (state & SectionMask) >> SectionShift; }

    template <typename Sink>
    ScanState scan(QByteArrayView s, ScanState state, Sink &sink) const
    {
        const int n = int(s.size());
        int i = 0;
        // Each field is unpacked once here and packed back at the end, so a state may stop in the
        // middle of a tag or comment.
        quint16 carry = state & CarryMask;
        quint16 mode = (state & ModeMask) >> ModeShift;
        quint16 section = (state & SectionMask) >> SectionShift;
        bool scriptTag = state & ScriptTag;
        quint16 pending = (state & PendingMask) >> PendingShift;
        quint16 attribute = (state & AttributeMask) >> AttributeShift;

        while (i < n) {
            // In a script section, code runs up to "</script" in any case and is lexed in the
            // section's language. Example: "x=1;</SCRIPT>" lexes [0, 4), then continues at 4 in
            // text mode, where the closing tag is coloured.
            if (section != 0 && mode == Text) {
                const int close = findCaseless(s, i, "</script");
                const int end = close < 0 ? n : close;
                if (section == 1)
                    carry = lexCLike(s, i, end, carry, m_rules, m_styles, sink,
                                     [this](std::string_view word) { return m_javaScript.find(word); });
                else
                    lexVBScript(s, i, end, m_styles, m_vbScript, sink);
                // Without a close, the rest of the line is script and the section stays open for
                // the next line.
                if (close < 0)
                    break;
                section = 0;
                // The carry is reset so that a comment left open in the script does not carry past
                // the closing tag.
                carry = NoCarry;
                i = close;
            }
            // A comment opened on an earlier line runs to "-->", or covers the whole rest of the
            // line.
            if (mode == InComment) {
                const int close = find(s, i, "-->");
                const int end = close < 0 ? n : close + 3;
                sink.token(i, end, ColorRun::Comment, m_styles.comment);
                if (close < 0)
                    break;
                mode = Text;
                i = end;
                continue;
            }
            if (mode == InTag) {
                const char c = s[i];
                // ">" closes the tag. After a "<SCRIPT" tag the section becomes pending + 1: 1 for
                // JavaScript, 2 for VBScript.
                if (c == '>') {
                    if constexpr (Sink::kRuns)
                        sink.token(i, i + 1, ColorRun::Keyword, m_tags.find(">"));
                    mode = Text;
                    if (scriptTag)
                        section = pending + 1;
                    scriptTag = false;
                    attribute = 0;
                    ++i;
                } else if (c == '"' || c == '\'') {
                    const int close = find(s, i + 1, QByteArrayView(&c, 1));
                    const int end = close < 0 ? n : close + 1;
                    sink.token(i, end, ColorRun::String, m_styles.string);
                    if (scriptTag && attribute == 2)
                        pending = languageOf(s.sliced(i + 1, std::max(end - i - 2, 0)));
                    attribute = 0;
                    i = end;
                } else if (isWordStart(c)) {
                    // Attribute names may also hold "-" and ":".
                    int end = i + 1;
                    while (end < n && (isWordPart(s[end]) || s[end] == '-' || s[end] == ':'))
                        ++end;
                    const std::string word = converted<lower>(s.sliced(i, end - i));
                    if constexpr (Sink::kRuns)
                        sink.token(i, end, ColorRun::Keyword, lookupIn(m_document, m_tags, word));
                    if (scriptTag && attribute == 2)
                        pending = languageOf(s.sliced(i, end - i));
                    // attribute is 1 right after a "language" word in a script tag and 2 after its
                    // "=". Any other word or value resets it, so an unquoted language=vbscript
                    // also sets pending to 1.
                    attribute = scriptTag && attribute != 2 && word == "language" ? 1 : 0;
                    i = end;
                } else {
                    // Blanks and other characters leave attribute unchanged, so "language = x"
                    // works as well.
                    if (c == '=' && attribute == 1)
                        attribute = 2;
                    ++i;
                }
                continue;
            }
            // Text: only tags and comments colour it.
            const int open = find(s, i, "<");
            if (open < 0)
                break;
            i = open;
            // "<!--#" is not a comment, so it falls to the tag case below, because '!' may follow
            // "<".
            if (s.sliced(i).startsWith("<!--") && !s.sliced(i).startsWith("<!--#")) {
                const int close = find(s, i + 4, "-->");
                const int end = close < 0 ? n : close + 3;
                sink.token(i, end, ColorRun::Comment, m_styles.comment);
                if (close < 0) {
                    mode = InComment;
                    break;
                }
                i = end;
                continue;
            }
            // The tag name is everything up to a blank or ">", upper-cased together with its "<":
            // "<script>" gives "<SCRIPT" and "</script>" gives "</SCRIPT".
            if (i + 1 < n && (isWordStart(s[i + 1]) || s[i + 1] == '/' || s[i + 1] == '!')) {
                int end = i + 1;
                while (end < n && !isBlank(s[end]) && s[end] != '>')
                    ++end;
                const std::string name = converted<upper>(s.sliced(i, end - i));
                if constexpr (Sink::kRuns)
                    sink.token(i, end, ColorRun::Keyword, m_tags.find(name));
                mode = InTag;
                // Only the exact name "<SCRIPT" arms a section, and pending starts at 0, meaning
                // JavaScript.
                scriptTag = name == "<SCRIPT";
                pending = 0;
                attribute = 0;
                i = end;
                continue;
            }
            // A "<" that is not followed by a name character is plain text, as in "a < b".
            ++i;
        }
        // pending and attribute are saved too, so a script tag's attributes may spread over
        // several lines.
        return ScanState(carry | (mode << ModeShift) | (section << SectionShift) | (scriptTag ? ScriptTag : 0)
                         | (pending << PendingShift) | (attribute << AttributeShift));
    }

private:
    static quint16 languageOf(QByteArrayView value)
    {
        // Only "vbscript", in any case, gives 1.
        return converted<lower>(value) == "vbscript" ? 1 : 0;   // "javascript", "jscript" and anything else
    }

    const KeywordTable &m_tags;
    const KeywordTable &m_javaScript;
    const KeywordTable &m_vbScript;
    const KeywordTable *m_document;
    CLikeRules m_rules;
};

// A script-defined type: comment markers, quotes and keywords from its settings. Comment markers are tried
// first at every position, so that markers made of letters ("REM") or quotes ("'") are found.
class GenericScanner final : public ScannerOf<GenericScanner>
{
public:
    // Used as whole state values and compared by equality, not as bit flags.
    static constexpr quint16 InComment = 1;
    static constexpr quint16 InString = 2;

    // The keyword table may be null, in which case find returns null. The settings are copied into
    // the scanner.
    GenericScanner(const SyntaxStyleTable &styles, const KeywordTable *keywords, GenericSyntax settings)
        : ScannerOf(styles), m_keywords(keywords), m_settings(std::move(settings))
    {
    }

    template <typename Sink>
    ScanState scan(QByteArrayView s, ScanState state, Sink &sink) const
    {
        const int n = int(s.size());
        int i = 0;
        // A line that starts inside a comment or string first finishes it from column 0.
        if (state == InComment) {
            i = closeComment(s, 0, 0, sink);
            if (i < 0)
                return InComment;
        } else if (state == InString) {
            i = closeString(s, 0, 0, sink);
            if (i < 0)
                return InString;
        }
        while (i < n) {
            const char c = s[i];
            // At each position the tests run in a fixed order: line comment, block comment,
            // special keyword, word, double quote, single quote. Whichever matches first wins, so
            // a line-comment marker "'" beats single-quoted strings.
            if (markerAt(s, i, m_settings.lineComment)) {
                sink.token(i, n, ColorRun::LineComment, m_styles.lineComment);
                return 0;
            }
            if (markerAt(s, i, m_settings.blockCommentStart)) {
                i = closeComment(s, i, i + int(m_settings.blockCommentStart.size()), sink);
                if (i < 0)
                    return InComment;
                continue;
            }
            if (m_settings.specialKeyword) {
                // The callback returns the length of a keyword at i, and a result of 0 or less
                // means no match.
                const int length = m_settings.specialKeyword(s, i);
                if (length > 0) {
                    if constexpr (Sink::kRuns)
                        sink.token(i, i + length, ColorRun::Keyword, find(viewOf(s, i, i + length)));
                    i += length;
                    continue;
                }
            }
            // Words start only with an ASCII letter (not "_" or bytes at or above 0x80), then
            // continue with word parts or the extra characters from the settings.
            if (isLetter(c)) {
                int end = i + 1;
                while (end < n && (isWordPart(s[end]) || m_settings.specialKeywordCharacters.contains(s[end])))
                    ++end;
                if constexpr (Sink::kRuns)
                    sink.token(i, end, ColorRun::Keyword, find(viewOf(s, i, end)));
                i = end;
                continue;
            }
            // An unclosed double-quoted string carries to the next line only with
            // multilineDoubleQuotes. Otherwise it ends the line with state 0.
            if (c == '"' && m_settings.doubleQuotes) {
                i = closeString(s, i, i + 1, sink);
                if (i < 0) {
                    if (m_settings.multilineDoubleQuotes)
                        return InString;
                    break;
                }
                continue;
            }
            // Single-quoted strings never span lines.
            if (c == '\'' && m_settings.singleQuotes) {
                const int end = quoteEnd(s, i + 1, '\'');
                sink.token(i, end < 0 ? n : end, ColorRun::String, m_styles.string);
                if (end < 0)
                    break;
                i = end;
                continue;
            }
            ++i;
        }
        return 0;
    }

private:
    // ASCII letters only, which is narrower than isWordStart.
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // Looks the exact word up, case-sensitively, in the keyword table if there is one.
    const SyntaxStyle *find(std::string_view word) const { return m_keywords ? m_keywords->find(word) : nullptr; }

    // A marker made of letters is a marker only as a whole word ("REM" but not "REMOVE" or "FIREMAN").
    static bool markerAt(QByteArrayView s, int i, const QByteArray &marker)
    {
        // An empty marker never matches. "REM" fails in "REMOVE" because 'O' follows, and fails in
        // "FIREMAN" because 'I' precedes it.
        if (marker.isEmpty() || !s.sliced(i).startsWith(marker))
            return false;
        const int end = i + int(marker.size());
        if (isWordPart(marker.back()) && end < s.size() && isWordPart(s[end]))
            return false;
        return !(isWordPart(marker.front()) && i > 0 && isWordPart(s[i - 1]));
    }

    // Position just after the closing quote, -1 when the line ends first.
    static int quoteEnd(QByteArrayView s, int j, char quote)
    {
        // j can pass n by one after a final backslash, which still counts as the line ending
        // first.
        const int n = int(s.size());
        while (j < n && s[j] != quote)
            j += s[j] == '\\' ? 2 : 1;
        return j < n ? j + 1 : -1;
    }

    template <typename Sink>
    int closeComment(QByteArrayView s, int from, int searchFrom, Sink &sink) const
    {
        const QByteArray &endMarker = m_settings.blockCommentEnd;
        // With no end marker, a block comment never closes and every later line stays in it.
        const int end = endMarker.isEmpty() ? -1 : int(s.indexOf(endMarker, searchFrom));
        const int stop = end < 0 ? int(s.size()) : end + int(endMarker.size());
        sink.token(from, stop, ColorRun::Comment, m_styles.comment);
        // On success, returns the position just past the end marker.
        return end < 0 ? -1 : stop;
    }

    template <typename Sink>
    int closeString(QByteArrayView s, int from, int searchFrom, Sink &sink) const
    {
        // Colours from `from`, which for a string carried from the previous line is column 0.
        const int end = quoteEnd(s, searchFrom, '"');
        sink.token(from, end < 0 ? int(s.size()) : end, ColorRun::String, m_styles.string);
        return end;
    }

    const KeywordTable *m_keywords;
    GenericSyntax m_settings;
};

// One shared empty table, created on first use, so the generic scanner always has a table to look
// in.
const KeywordTable &emptyTable()
{
    static const KeywordTable empty;
    return empty;
}

} // namespace

// The scanners keep references to the tables from `keywords` and `styles`, so both must outlive
// the scanner. PlainText, and any value not listed, falls out of the switch to the plain scanner.
std::unique_ptr<SyntaxScanner> SyntaxScanner::create(SyntaxLanguage language, SyntaxKeywords &keywords,
                                                     const SyntaxStyleTable &styles,
                                                     const KeywordTable *documentKeywords, const GenericSyntax &generic)
{
    switch (language) {
    case SyntaxLanguage::PlainText:
        break;
    case SyntaxLanguage::Java:
        return std::make_unique<JavaScanner>(styles, keywords.table(SyntaxKeywords::Java), documentKeywords);
    case SyntaxLanguage::Script:
        return std::make_unique<ScriptScanner>(styles, keywords.table(SyntaxKeywords::ScriptTags),
                                               keywords.table(SyntaxKeywords::JavaScript),
                                               keywords.table(SyntaxKeywords::VBScript));
    case SyntaxLanguage::JavaScript:
        return std::make_unique<JavaScriptScanner>(styles, keywords.table(SyntaxKeywords::JavaScript));
    case SyntaxLanguage::Html:
        return std::make_unique<HtmlScanner>(styles, keywords.table(SyntaxKeywords::Html),
                                             keywords.table(SyntaxKeywords::JavaScript),
                                             keywords.table(SyntaxKeywords::VBScript), documentKeywords);
    case SyntaxLanguage::Vrml:
        return std::make_unique<VrmlScanner>(styles, keywords.table(SyntaxKeywords::Vrml), documentKeywords);
    case SyntaxLanguage::Generic:
        return std::make_unique<GenericScanner>(styles, documentKeywords ? documentKeywords : &emptyTable(), generic);
    }
    return std::make_unique<PlainTextScanner>(styles);
}

SyntaxLanguage syntaxLanguageFor(const QString &editorClass, const QString &path)
{
    // Class names are compared exactly. The CTextEdit entry is never returned here, so text
    // editors fall through to the suffix check.
    static const struct { const char *editorClass; SyntaxLanguage language; } classes[] = {
        {"CJavaSourceEdit", SyntaxLanguage::Java}, {"CScriptEdit", SyntaxLanguage::Script},
        {"CJScriptEdit", SyntaxLanguage::JavaScript}, {"CHtmlEdit", SyntaxLanguage::Html},
        {"CVrmlEdit", SyntaxLanguage::Vrml}, {"CGenericEdit", SyntaxLanguage::Generic},
        {"CTextEdit", SyntaxLanguage::PlainText},
    };
    for (const auto &entry : classes)
        if (editorClass == QLatin1String(entry.editorClass) && entry.language != SyntaxLanguage::PlainText)
            return entry.language;
    // A document made outside the document manager, or a file of a language without a type of its own (an HTML page
    // opened as text): its extension decides.
    static const struct { const char *suffix; SyntaxLanguage language; } suffixes[] = {
        {"java", SyntaxLanguage::Java}, {"script", SyntaxLanguage::Script}, {"js", SyntaxLanguage::JavaScript},
        {"html", SyntaxLanguage::Html}, {"htm", SyntaxLanguage::Html}, {"wrl", SyntaxLanguage::Vrml},
    };
    // The suffix is the text after the last dot, compared case-sensitively: "a.tar.js" gives
    // JavaScript, but "page.HTM" gives PlainText.
    const QString suffix = QFileInfo(path).suffix();
    for (const auto &entry : suffixes)
        if (suffix == QLatin1String(entry.suffix))
            return entry.language;
    return SyntaxLanguage::PlainText;
}

} // namespace tovan
