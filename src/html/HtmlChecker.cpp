/*
 * Checks an HTML page's markup and the period scripts inside it, building a page model along the
 * way. HtmlChecker makes a ReportWriter and a PageScan for each call. PageScan walks the page
 * bytes once, counting lines and columns, and handles each tag by its role in HtmlTagTable. Plain
 * elements are pushed on the model's element stack and popped by matching end tags. Anchors,
 * applets, bodies, forms, inputs, options, selects, text areas and scripts first read their
 * attributes against a list for that tag. Script blocks, event attributes and javascript: links go
 * to ClassicScriptReader, after the model's current owner and event are set. When the scan ends,
 * closeAll reports elements still open that need an end tag, and the object model listing may
 * follow.
 */
#include "HtmlChecker.h"

#include "html/ClassicScriptReader.h"
#include "html/HtmlTagTable.h"
#include "html/PageModel.h"
#include "html/ReportWriter.h"
#include "html/ScriptSource.h"

#include <QFileInfo>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tovan::html {

namespace {

// Marks an element whose end tag may be left out.
constexpr int optionalEndFlag = 2;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
// Bytes 128 and up count as word bytes, so the scanner skips a UTF-8 multibyte sequence in text as
// part of a word instead of one byte at a time.
bool isWordStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 128;
}
bool isWordChar(unsigned char c)
{
    return isWordStart(c) || (c >= '0' && c <= '9');
}

// `prefix` must be lower case, because only the text side is lowered before comparing. Running
// past the end of `text` fails the match. For example, "JavaScript:" at 0 matches the prefix
// "javascript".
bool startsWithNoCase(const QByteArray &text, qsizetype at, const char *prefix)
{
    for (qsizetype i = 0; prefix[i]; ++i)
        if (at + i >= text.size() || QChar::toLower(uint(uchar(text[at + i]))) != uint(uchar(prefix[i])))
            return false;
    return true;
}

// Encodes one code point as UTF-8 through QString. The only caller passes values from 1 to
// 0x10FFFF.
void appendUtf8(QByteArray &out, uint code)
{
    const char32_t character = char32_t(code);
    out += QString::fromUcs4(&character, 1).toUtf8();
}

// HTML's character references in attribute values that hold code: "&amp;&amp;" is "&&".
QByteArray decodeCharacterReferences(const QByteArray &value)
{
    // Without any `&` there is nothing to decode, so the value is returned as it is.
    if (!value.contains('&'))
        return value;
    // Each name includes its `;`, so "&amp" without a semicolon is copied as written. Matching
    // goes through startsWithNoCase, so "&AMP;" decodes too.
    static const std::initializer_list<std::pair<const char *, const char *>> named = {
        {"amp;", "&"}, {"lt;", "<"}, {"gt;", ">"}, {"quot;", "\""}, {"apos;", "'"}, {"nbsp;", " "}};
    QByteArray out;
    for (qsizetype i = 0; i < value.size();) {
        if (value[i] != '&') {
            out += value[i++];
            continue;
        }
        bool decoded = false;
        // The first name that matches replaces the reference, and the index skips the `&` together
        // with the name and its semicolon. For example, "&lt;" advances i by 4.
        for (const auto &[name, replacement] : named)
            if (startsWithNoCase(value, i + 1, name)) {
                out += replacement;
                i += 1 + qsizetype(qstrlen(name));
                decoded = true;
                break;
            }
        // A numeric reference needs at least one byte after "&#". For example, "&#x41;" is hex:
        // digits start at i+3, "41" gives 0x41, "A" is appended, and the `;` is consumed as well.
        if (!decoded && i + 2 < value.size() && value[i + 1] == '#') {
            const bool hex = value[i + 2] == 'x' || value[i + 2] == 'X';
            qsizetype end = i + (hex ? 3 : 2);
            const qsizetype digitsStart = end;
            // At most 8 digits are taken, which keeps toUInt within a uint in both bases. "&#65"
            // with no `;` still decodes and ends at the first non-digit.
            while (end < value.size() && end - digitsStart < 8
                   && (hex ? isxdigit(uchar(value[end])) : isdigit(uchar(value[end]))))
                ++end;
            bool ok = false;
            const uint code = value.mid(digitsStart, end - digitsStart).toUInt(&ok, hex ? 16 : 10);
            // An empty digit run makes toUInt fail. That case, zero, and values past the last
            // Unicode code point leave the reference undecoded.
            if (ok && code > 0 && code <= 0x10FFFF) {
                appendUtf8(out, code);
                i = end < value.size() && value[end] == ';' ? end + 1 : end;
                decoded = true;
            }
        }
        // An undecoded `&` is copied alone and scanning resumes at the next byte, so the rest of
        // the reference comes out as plain text.
        if (!decoded)
            out += value[i++];
    }
    return out;
}

// An attribute a tag handler knows: `reportsMissingValue` for those whose value the page must give.
struct AttributeSpec
{
    // Compared without case to the attribute as written. On a match this spelling is what gets
    // stored and reported.
    const char *name;
    // False only for bare flags such as CHECKED, SELECTED and MULTIPLE, so writing them without
    // `=` raises no report.
    bool reportsMissingValue = true;
};

// The attributes every element may carry, accepted with or without a value.
const std::initializer_list<const char *> globalAttributes = {
    "id", "class", "style", "lang", "title", "dir", "role", "tabindex", "accesskey", "hidden", "contenteditable",
    "draggable", "spellcheck", "translate", "nonce", "autofocus", "enterkeyhint", "inputmode", "is", "itemid",
    "itemprop", "itemref", "itemscope", "itemtype", "slot", "part", "exportparts", "autocapitalize", "popover",
    "inert", "xmlns", "xml:lang", "xml:space"};

// What readAttributes checks a tag against. Names in `own` are stored under their listed spelling
// and may require a value. Names in `later`, and global ones, are accepted under their written
// spelling.
struct TagAttributes
{
    const char *unknownWord;  // in "Attribute ... not recognized for "
    const char *missingGtWord; // in "Expected ">" for "
    std::initializer_list<AttributeSpec> own;
    std::initializer_list<const char *> later; // attributes of later HTML versions, value optional
};

const TagAttributes anchorAttributes{
    "Anchor", "Anchor",
    {{"LANGUAGE"}, {"URN"}, {"METHODS"}, {"NAME"}, {"HREF"}, {"TITLE"}, {"REL"}, {"REV"}, {"MAILTO"}, {"TARGET"},
     {"onClick"}, {"onMouseOver"}},
    {"charset", "coords", "hreflang", "shape", "type", "download", "ping", "referrerpolicy", "media"}};
const TagAttributes appletAttributes{
    "Applet", "Applet",
    {{"codebase"}, {"code"}, {"alt"}, {"name"}, {"width"}, {"height"}, {"align"}, {"hspace"}, {"vspace"}},
    {"archive", "object", "mayscript"}};
const TagAttributes bodyAttributes{
    "BODY", "BODY",
    {{"LANGUAGE"}, {"TOPMARGIN"}, {"BGPROPERTIES"}, {"LEFTMARGIN"}, {"BACKGROUND"}, {"BGCOLOR"}, {"TEXT"},
     {"LINK"}, {"ALINK"}, {"VLINK"}, {"onLoad"}, {"onUnload"}},
    {"marginwidth", "marginheight", "rightmargin", "bottommargin"}};
// The two report words may differ in case: unknown attributes are reported "for Form", a missing
// `>` "for FORM".
const TagAttributes formAttributes{
    "Form", "FORM",
    {{"LANGUAGE"}, {"NAME"}, {"ACTION"}, {"METHOD"}, {"ENCTYPE"}, {"TARGET"}, {"onSubmit"}},
    {"accept-charset", "accept", "autocomplete", "novalidate", "rel"}};
// CHECKED is a flag with no required value; input() still warns about an unusual value when one is
// given.
const TagAttributes inputAttributes{
    "INPUT", "Input",
    {{"TYPE"}, {"LANGUAGE"}, {"ALIGN"}, {"MAXLENGTH"}, {"NAME"}, {"SRC"}, {"VALUE"}, {"SIZE"},
     {"CHECKED", false}, {"onBlur"}, {"onChange"}, {"onFocus"}, {"onSelect"}, {"onClick"}},
    {"accept", "alt", "autocomplete", "dirname", "disabled", "form", "formaction", "formenctype", "formmethod",
     "formnovalidate", "formtarget", "height", "width", "list", "max", "min", "minlength", "multiple", "pattern",
     "placeholder", "readonly", "required", "step", "usemap", "ismap", "capture", "popovertarget",
     "popovertargetaction"}};
const TagAttributes optionAttributes{"Option", "Option", {{"SELECTED", false}, {"VALUE"}}, {"label", "disabled"}};
const TagAttributes selectAttributes{
    "Select", "Select",
    {{"LANGUAGE"}, {"NAME"}, {"MULTIPLE", false}, {"SIZE"}, {"onBlur"}, {"onChange"}, {"onFocus"}},
    {"autocomplete", "disabled", "form", "required"}};
const TagAttributes textAreaAttributes{
    "TextArea", "TextArea",
    {{"LANGUAGE"}, {"NAME"}, {"ROWS"}, {"COLS"}, {"WRAP"}, {"onBlur"}, {"onChange"}, {"onFocus"}, {"onSelect"}},
    {"autocomplete", "dirname", "disabled", "form", "maxlength", "minlength", "placeholder", "readonly",
     "required"}};
// EVENT together with FOR sends a block's code to a named object's event instead of the page (see
// script()).
const TagAttributes scriptAttributes{
    "SCRIPT", "SCRIPT",
    {{"LANGUAGE"}, {"SRC"}, {"EVENT"}, {"FOR"}},
    {"type", "charset", "defer", "async", "crossorigin", "integrity", "nomodule", "referrerpolicy", "blocking",
     "fetchpriority"}};

// One attribute read from a tag, kept only when the tag's handler knows it.
struct Attribute
{
    QString name; // as the handler lists it, or as written for one it does not list
    QByteArray value;
    // Set only when `=` follows the name; a bare attribute keeps an empty value.
    bool hasValue = false;
    // The line where the value begins, so code read from the value counts its lines from there.
    int valueLine = 0;
    // True when the written name looks like an on... handler (see isEventName).
    bool event = false;
};

struct AttributeList
{
    std::vector<Attribute> items;

    // Linear search without case that returns the first match, so a duplicated attribute yields
    // its first occurrence.
    const Attribute *find(const char *name) const
    {
        for (const Attribute &attribute : items)
            if (attribute.name.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
                return &attribute;
        return nullptr;
    }
    bool has(const char *name) const { return find(name) != nullptr; }
    // Empty both for a missing attribute and for one written without a value; has() tells the two
    // apart.
    QByteArray value(const char *name) const
    {
        const Attribute *attribute = find(name);
        return attribute ? attribute->value : QByteArray();
    }
};

// Unchecked code is not handed to the script reader at all.
enum class ScriptLanguage { JavaScript, VBScript, Unchecked };

// "on" plus at least one more letter, all bytes letters. "onClick" qualifies; "on" and "on-x" do
// not.
bool isEventName(const QByteArray &name)
{
    if (name.size() < 3 || !startsWithNoCase(name, 0, "on"))
        return false;
    for (const char c : name)
        if (!isalpha(uchar(c)))
            return false;
    return true;
}

// scriptLanguage compares these after lowering the type and dropping `;` parameters. A "1."
// version suffix also matches, as in "text/javascript1.2".
const std::initializer_list<const char *> javaScriptTypes = {
    "text/javascript", "application/javascript", "application/x-javascript", "text/ecmascript",
    "application/ecmascript", "text/jscript", "text/livescript", "text/x-javascript", "text/x-ecmascript"};

// Single-pass scanner over one page. It holds the byte position, the line number and the offset
// where that line starts, and it owns the PageModel that the script reader fills. The tag table,
// report, path and text are held by reference and must outlive the scan.
class PageScan
{
public:
    // m_folder is the page's directory, against which script SRC paths are resolved.
    PageScan(const HtmlTagTable &tags, ReportWriter &report, const QString &path, const QByteArray &text)
        : m_tags(tags), m_report(report), m_path(path), m_folder(QFileInfo(path).absolutePath()), m_text(text),
          m_model(path, report)
    {
    }

    PageModel &model() { return m_model; }

    // Outside tags, words and quoted runs are skipped whole and any other byte goes through
    // step(), so newlines are always counted. Control bytes below 32 are treated as blanks here.
    void scanPage()
    {
        skipSpace(true);
        while (!atEnd()) {
            const unsigned char c = uchar(m_text[m_pos]);
            if (c == '<')
                tag();
            else if (c == '"')
                quotedText();
            else if (isWordStart(c))
                while (!atEnd() && isWordChar(uchar(m_text[m_pos])))
                    ++m_pos;
            else
                step();
            skipSpace(true);
        }
    }

    // Empties the element stack from the top, reporting each node that needed an end tag.
    void closeAll()
    {
        auto &stack = m_model.elementStack();
        while (!stack.empty()) {
            reportUnclosed(*stack.back());
            stack.pop_back();
        }
    }

    // The owner must be set before reading, because the reader attaches what it builds to the
    // model's current owner. The ReaderStop result is not used here.
    void pageCode(const QByteArray &code, PageNode *owner, int firstLine, const QString &reportPath)
    {
        m_model.setCurrentOwner(owner);
        ClassicScriptReader::read(m_model, code, firstLine, m_report, reportPath);
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Zero-based byte offset from the start of the current line.
    int column() const { return int(m_pos - m_lineStart); }

    // Moves past one character; CR LF, CR and LF each end one line.
    void step()
    {
        const char c = m_text[m_pos++];
        if (c == '\r' || c == '\n') {
            // Consuming the LF after a CR keeps CR LF as a single line end.
            if (c == '\r' && !atEnd() && m_text[m_pos] == '\n')
                ++m_pos;
            ++m_line;
            m_lineStart = m_pos;
        }
    }
    // `controlsToo` also swallows other control bytes. Inside tags and comments only true blanks
    // are skipped.
    void skipSpace(bool controlsToo)
    {
        while (!atEnd() && (isSpace(m_text[m_pos]) || (controlsToo && uchar(m_text[m_pos]) < 32)))
            step();
    }
    // Walks with step() instead of jumping, so the line count stays right across the skipped
    // region.
    void stepTo(qsizetype target)
    {
        while (m_pos < target && !atEnd())
            step();
    }

    void quotedText()
    {
        if (m_model.nearestOpen(NodeKind::Element, QStringLiteral("preformatted"))) {
            ++m_pos;
            return;
        }
        ++m_pos;
        while (!atEnd() && m_text[m_pos] != '"') {
            // The backslash is skipped here and the escaped byte by step(), so the escaped quote
            // cannot end the run.
            if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size()
                && (m_text[m_pos + 1] == '"' || m_text[m_pos + 1] == '\\'))
                ++m_pos;
            step();
        }
        if (!atEnd())
            ++m_pos;
    }

    // Entered at "<!--", which it skips. The comment ends at "--" followed, after optional blanks,
    // by `>`, so "-- >" also ends it. An unclosed comment swallows the rest of the page.
    void comment()
    {
        m_pos += 4;
        while (!atEnd()) {
            if (m_text.at(m_pos) == '-' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '-') {
                m_pos += 2;
                skipSpace(false);
                if (!atEnd() && m_text[m_pos] == '>') {
                    ++m_pos;
                    return;
                }
            } else {
                step();
                skipSpace(false);
            }
        }
    }

    // The rest of a tag up to its `>`, quotes of either kind hiding a `>`.
    void passOver()
    {
        char quote = 0;
        while (!atEnd()) {
            const char c = m_text[m_pos];
            // The byte is stepped over before it is examined, so newlines inside the tag still
            // count lines.
            step();
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return;
            }
        }
    }

    // The tag key runs from `<` up to a blank or `>` and is upper-cased. For "<br/>" the key is
    // "<BR/>", and the name becomes "BR" once the `>` and the trailing `/` are dropped. Tags
    // missing from the table are ignored, and their attributes are then scanned as page text.
    void tag()
    {
        if (m_text.mid(m_pos, 4) == "<!--") {
            comment();
            return;
        }
        const qsizetype start = m_pos++;
        while (!atEnd() && !isSpace(m_text[m_pos]) && m_text[m_pos] != '>')
            ++m_pos;
        const bool closed = !atEnd() && m_text[m_pos] == '>';
        if (closed)
            ++m_pos;
        const QByteArray key = m_text.mid(start, m_pos - start).toUpper();
        const bool endTag = key.startsWith("</");
        // Skips 1 byte for "<" or 2 for "</", and drops the last byte when the name ended at `>`.
        QByteArray name = key.mid(endTag ? 2 : 1, key.size() - (endTag ? 2 : 1) - (closed ? 1 : 0));
        if (name.endsWith('/'))
            name.chop(1);
        const TagInfo *info = name.isEmpty() ? nullptr : m_tags.find(name);
        if (!info)
            return;
        if (endTag) {
            // An end tag with a blank before its `>` is no key the checker knows.
            if (closed)
                endTagOf(name, *info);
            return;
        }
        // The name stopped at a blank rather than `>`, so the rest of the tag still has to be
        // read.
        startTag(*info, !closed);
    }

    // Page, Window and This nodes are stack entries that no tag opens, so they are never reported.
    void reportUnclosed(const PageNode &node)
    {
        switch (node.kind) {
        case NodeKind::Page: case NodeKind::Window: case NodeKind::This:
            return;
        default:
            if (!(node.flag & optionalEndFlag))
                m_report.located(m_path, node.line, QStringLiteral("End tag not found for ") + node.description);
        }
    }

    // Searches from the top for the nearest match. Every node above the match is popped and
    // reported unless its end tag is optional, then the match itself is popped. For example, with
    // a stack of [body, form, b], "</FORM>" reports and pops b, then pops form. With no match,
    // nothing is popped.
    void close(const std::function<bool(const PageNode &)> &matches, const QString &unmatched)
    {
        auto &stack = m_model.elementStack();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (!matches(**it))
                continue;
            const auto keep = std::size_t(stack.rend() - it) - 1;
            while (stack.size() > keep + 1) {
                reportUnclosed(*stack.back());
                stack.pop_back();
            }
            stack.pop_back();
            return;
        }
        // m_line is the end tag's own line here.
        m_report.located(m_path, m_line, QStringLiteral("Unmatched %1 tag found").arg(unmatched));
    }
    void closeElement(const QString &description, const QString &unmatched)
    {
        close([&](const PageNode &node) { return node.kind == NodeKind::Element && node.description == description; },
              unmatched);
    }
    void closeKind(NodeKind kind, const QString &unmatched)
    {
        close([kind](const PageNode &node) { return node.kind == kind; }, unmatched);
    }

    // Uses the table's text for unmatched tags, or else quotes the tag, as in "'</FONT>'". Input,
    // Option and PassOver end tags are accepted silently, because those start tags push nothing.
    void endTagOf(const QByteArray &name, const TagInfo &info)
    {
        const QString unmatched = info.unmatchedText.isEmpty()
                                      ? QStringLiteral("'</%1>'").arg(QString::fromLatin1(name))
                                      : info.unmatchedText;
        switch (info.role) {
        case TagRole::Element: closeElement(info.description, unmatched); break;
        case TagRole::Anchor:
            // <A> opens either an anchor or a link, so its end tag closes whichever is nearer.
            close([](const PageNode &node) { return node.kind == NodeKind::Anchor || node.kind == NodeKind::Link; },
                  unmatched);
            break;
        case TagRole::Applet: closeElement(QStringLiteral("applet"), unmatched); break;
        case TagRole::Body: closeElement(QStringLiteral("body"), unmatched); break;
        case TagRole::Script: closeElement(QStringLiteral("script"), unmatched); break;
        case TagRole::Form: closeKind(NodeKind::Form, unmatched); break;
        case TagRole::Select: closeKind(NodeKind::Select, unmatched); break;
        case TagRole::TextArea: closeKind(NodeKind::TextArea, unmatched); break;
        case TagRole::PassOver: case TagRole::Input: case TagRole::Option: break;
        }
    }

    // The optional-end bit is what reportUnclosed checks before reporting.
    PageNode *push(PageNode *element, bool endTagOptional = false)
    {
        if (endTagOptional)
            element->flag |= optionalEndFlag;
        m_model.elementStack().push_back(element);
        return element;
    }
    PageNode *openElement(const QString &description, bool endTagOptional = false)
    {
        return push(m_model.makeElement(NodeKind::Element, {}, description, m_line, column()), endTagOptional);
    }

    // Plain and pass-over tags only skip their attributes. The other roles read attributes into a
    // list first, which leaves the cursor past `>` before the handler runs.
    void startTag(const TagInfo &info, bool hasAttributes)
    {
        switch (info.role) {
        case TagRole::Element:
            openElement(info.description, info.endTagOptional);
            if (hasAttributes)
                passOver();
            return;
        case TagRole::PassOver:
            if (hasAttributes)
                passOver();
            return;
        default:
            break;
        }
        // Taken before attributes are read, so a missing `>` is reported at the tag's line even
        // when the attributes span several lines.
        const int tagLine = m_line;
        const auto read = [&](const TagAttributes &spec) {
            return hasAttributes ? readAttributes(spec, tagLine) : AttributeList{};
        };
        switch (info.role) {
        case TagRole::Anchor: anchor(read(anchorAttributes)); break;
        case TagRole::Applet: applet(read(appletAttributes)); break;
        case TagRole::Body: body(read(bodyAttributes)); break;
        case TagRole::Form: form(read(formAttributes)); break;
        case TagRole::Input: input(read(inputAttributes)); break;
        case TagRole::Option: option(read(optionAttributes)); break;
        case TagRole::Select: select(read(selectAttributes)); break;
        case TagRole::TextArea: textArea(read(textAreaAttributes)); break;
        case TagRole::Script: script(read(scriptAttributes), tagLine); break;
        default: break;
        }
    }

    // A bare value ends at a blank or `>` and never crosses a line, so plain ++ is enough. A
    // quoted value uses step() and runs to the end of the page if its quote is never closed.
    QByteArray readValue()
    {
        if (atEnd())
            return {};
        const char quote = m_text[m_pos];
        if (quote == '"' || quote == '\'') {
            // HTML has no backslash escapes: the value ends at the next quote of its kind.
            ++m_pos;
            const qsizetype start = m_pos;
            while (!atEnd() && m_text[m_pos] != quote)
                step();
            const QByteArray value = m_text.mid(start, m_pos - start);
            if (!atEnd())
                ++m_pos;
            return value;
        }
        const qsizetype start = m_pos;
        while (!atEnd() && !isSpace(m_text[m_pos]) && m_text[m_pos] != '>')
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // Whether the `/` at `slash` is only followed by blanks and the tag's `>`.
    bool closesTag(qsizetype slash) const
    {
        qsizetype after = slash + 1;
        while (after < m_text.size() && isSpace(m_text[after]))
            ++after;
        return after >= m_text.size() || m_text[after] == '>';
    }

    // Reads name[=value] pairs until `>`, an XML-style `/`, or a byte that cannot start a name,
    // such as a stray `=`. Unknown names are reported and their values skipped, so the list holds
    // only accepted attributes.
    AttributeList readAttributes(const TagAttributes &spec, int tagLine)
    {
        AttributeList list;
        for (;;) {
            skipSpace(false);
            // A `/` before `>` closes the tag in XML style; it is no attribute.
            if (!atEnd() && m_text[m_pos] == '/' && closesTag(m_pos)) {
                ++m_pos;
                skipSpace(false);
                break;
            }
            const qsizetype start = m_pos;
            // A `/` inside a name ends it only when just `>` follows, so "HREF/>" yields "HREF".
            while (!atEnd() && m_text[m_pos] != '>' && m_text[m_pos] != '=' && !isSpace(m_text[m_pos])
                   && !(m_text[m_pos] == '/' && m_pos > start && closesTag(m_pos)))
                ++m_pos;
            const QByteArray written = m_text.mid(start, m_pos - start);
            if (written.isEmpty())
                break;
            Attribute attribute;
            const AttributeSpec *own = nullptr;
            for (const AttributeSpec &candidate : spec.own)
                if (written.compare(candidate.name, Qt::CaseInsensitive) == 0)
                    own = &candidate;
            const QByteArray lower = written.toLower();
            const auto listed = [&](std::initializer_list<const char *> names) {
                for (const char *name : names)
                    if (lower == name)
                        return true;
                return false;
            };
            // Attributes of later HTML, global ones, data-/aria- names and any on... name are
            // accepted under the spelling written.
            const bool later = !own
                               && (listed(spec.later) || listed(globalAttributes) || lower.startsWith("data-")
                                   || lower.startsWith("aria-") || isEventName(written));
            if (!own && !later) {
                m_report.located(m_path, m_line,
                                 QStringLiteral("Attribute \"%1\" not recognized for %2")
                                     .arg(QString::fromUtf8(written), QLatin1StringView(spec.unknownWord)));
                skipSpace(false);
                if (!atEnd() && m_text[m_pos] == '=') {
                    ++m_pos;
                    skipSpace(false);
                }
                readValue();
                continue;
            }
            // Listed attributes take the table's spelling; find() ignores case anyway.
            attribute.name = own ? QLatin1StringView(own->name) : QString::fromUtf8(written);
            attribute.event = isEventName(written);
            skipSpace(false);
            if (!atEnd() && m_text[m_pos] == '=') {
                ++m_pos;
                skipSpace(false);
                attribute.valueLine = m_line;
                attribute.value = readValue();
                attribute.hasValue = true;
            } else if (own && own->reportsMissingValue) {
                m_report.located(m_path, m_line,
                                 QStringLiteral("Equal '=' and/or attribute value missing for %1")
                                     .arg(QLatin1StringView(own->name)));
            }
            list.items.push_back(std::move(attribute));
        }
        // When the loop stopped at something other than `>`, the `>` is reported missing, and
        // scanning resumes at that byte as page text.
        skipSpace(false);
        if (!atEnd() && m_text[m_pos] == '>')
            ++m_pos;
        else
            m_report.located(m_path, tagLine,
                             QStringLiteral("Expected \">\" for %1").arg(QLatin1StringView(spec.missingGtWord)));
        return list;
    }

    // JavaScript unless `LANGUAGE` names VBScript; another value is reported once the element is handled.
    std::optional<QString> unknownLanguage(const AttributeList &attributes, ScriptLanguage *language) const
    {
        *language = ScriptLanguage::JavaScript;
        // Empty, JAVASCRIPT, JSCRIPT and JAVASCRIPT1.x count as JavaScript, so "JavaScript1.2"
        // passes. Any other value comes back upper-cased for reportLanguage.
        if (!attributes.has("LANGUAGE"))
            return std::nullopt;
        const QByteArray value = attributes.value("LANGUAGE").toUpper();
        if (value.isEmpty() || value == "JAVASCRIPT" || value == "JSCRIPT" || value.startsWith("JAVASCRIPT1."))
            return std::nullopt;
        if (value == "VBSCRIPT") {
            *language = ScriptLanguage::VBScript;
            return std::nullopt;
        }
        *language = ScriptLanguage::Unchecked;
        return QString::fromUtf8(value);
    }

    // Runs after the handler's other reports and uses the current line, which is past the tag.
    void reportLanguage(const std::optional<QString> &unknown)
    {
        if (unknown)
            m_report.located(m_path, m_line, QStringLiteral("Language \"%1\" attribute value not recognized").arg(*unknown));
    }

    // Reads one handler's code as if inside `element`. A This node owned by the element sits on
    // top of the stack while reading, and the current owner and event are set. Character
    // references are decoded, a note names the event and object, and the This node is popped.
    // Empty code adds nothing. The current event is cleared afterwards, but the owner stays set to
    // the element.
    void scriplet(PageNode *element, const QString &event, const QByteArray &code, int line)
    {
        if (code.isEmpty())
            return;
        PageNode *thisNode = m_model.arena().make(NodeKind::This, {}, QStringLiteral("this"));
        thisNode->owner = element;
        m_model.elementStack().push_back(thisNode);
        m_model.setCurrentOwner(element);
        m_model.setCurrentEvent(event);
        ClassicScriptReader::read(m_model, decodeCharacterReferences(code), line, m_report, m_path);
        m_model.setCurrentEvent({});
        QString note = QStringLiteral("Added scriplet for \"%1\"").arg(event);
        if (!element->name.isEmpty())
            note += QStringLiteral(" in object \"%1\"").arg(element->name);
        m_report.plain(note);
        m_model.elementStack().pop_back();
    }

    // Only JavaScript handlers are read. An event attribute without a value is skipped.
    void eventScriplets(const AttributeList &attributes, PageNode *owner, ScriptLanguage language)
    {
        if (language != ScriptLanguage::JavaScript)
            return;
        for (const Attribute &attribute : attributes.items)
            if (attribute.event && attribute.hasValue)
                scriplet(owner, attribute.name, attribute.value, attribute.valueLine);
    }

    // A null object, or one without the named array member, is left unchanged.
    void addTo(PageNode *object, const char *arrayName, PageNode *element)
    {
        if (!object)
            return;
        if (PageNode *array = object->member(QLatin1StringView(arrayName)))
            m_model.appendToArray(*array, element);
    }

    // URN, METHODS, NAME, or an id without HREF makes an anchor in document.anchors. Otherwise
    // HREF, TITLE, REL or REV makes a link in document.links with a built-in target property. Both
    // are pushed so that </A> closes them. With neither, the error is reported and event handlers
    // attach to the window.
    void anchor(const AttributeList &attributes)
    {
        ScriptLanguage language;
        const auto unknown = unknownLanguage(attributes, &language);
        if (attributes.has("MAILTO"))
            m_report.located(m_path, m_line,
                             QStringLiteral("Attribute \"MAILTO\" in Anchor is only supported by Mosaic"));
        PageNode *document = m_model.findByName(QStringLiteral("document"));
        PageNode *owner = &m_model.window();
        // An ID without HREF names an anchor as NAME does.
        const bool idAnchor = attributes.has("id") && !attributes.has("HREF");
        if (attributes.has("URN") || attributes.has("METHODS") || attributes.has("NAME") || idAnchor) {
            // NAME wins over id; with only URN or METHODS the anchor's name is empty.
            const QByteArray name = attributes.has("NAME") ? attributes.value("NAME") : attributes.value("id");
            owner = push(m_model.makeElement(NodeKind::Anchor, QString::fromUtf8(name), QStringLiteral("anchor"),
                                             m_line, column()));
            addTo(document, "anchors", owner);
        } else if (attributes.has("HREF") || attributes.has("TITLE") || attributes.has("REL") || attributes.has("REV")) {
            owner = push(m_model.makeElement(NodeKind::Link, {}, QStringLiteral("link"), m_line, column()));
            owner->members.push_back(
                m_model.arena().make(NodeKind::Property, QStringLiteral("target"), QStringLiteral("built-in property")));
            addTo(document, "links", owner);
            const Attribute *href = attributes.find("HREF");
            // A "javascript:" or "jscript:" HREF is read as a scriplet whose event name is the
            // code after the first colon. For example, HREF="javascript:go(1)" reads "go(1)".
            if (href && language == ScriptLanguage::JavaScript
                && (startsWithNoCase(href->value, 0, "javascript") || startsWithNoCase(href->value, 0, "jscript"))
                && href->value.contains(':')) {
                const QByteArray code = decodeCharacterReferences(href->value.mid(href->value.indexOf(':') + 1));
                scriplet(owner, QString::fromUtf8(code), code, href->valueLine);
            }
        } else {
            m_report.located(m_path, m_line,
                             QStringLiteral("Error: the \"<A\" requires either a NAME or a HREF attribute"));
        }
        eventScriplets(attributes, owner, language);
        reportLanguage(unknown);
    }

    // Each missing attribute is reported separately. The element is pushed so that </APPLET>
    // matches it.
    void applet(const AttributeList &attributes)
    {
        for (const char *required : {"code", "width", "height"})
            if (!attributes.has(required))
                m_report.located(m_path, m_line,
                                 QStringLiteral("Required attribute \"%1\" is missing for Applet")
                                     .arg(QLatin1StringView(required)));
        openElement(QStringLiteral("applet"));
    }

    void body(const AttributeList &attributes)
    {
        ScriptLanguage language;
        const auto unknown = unknownLanguage(attributes, &language);
        // The body's end tag is optional, so a body left open raises no report.
        openElement(QStringLiteral("body"), true);
        // The body's events are the document's.
        eventScriplets(attributes, &m_model.document(), language);
        reportLanguage(unknown);
    }

    // The form is pushed, so inputs, selects and text areas find it through nearestOpen. A missing
    // NAME gives an empty name.
    void form(const AttributeList &attributes)
    {
        ScriptLanguage language;
        const auto unknown = unknownLanguage(attributes, &language);
        PageNode *form = push(m_model.makeForm(QString::fromUtf8(attributes.value("NAME")), m_line, column()));
        addTo(m_model.findByName(QStringLiteral("document")), "forms", form);
        eventScriplets(attributes, form, language);
        reportLanguage(unknown);
    }

    void input(const AttributeList &attributes)
    {
        ScriptLanguage language;
        const auto unknown = unknownLanguage(attributes, &language);
        // Accepts an empty value, "true", "false" and "checked", compared without case. Any other
        // value is only warned about.
        if (const Attribute *checked = attributes.find("CHECKED"); checked && checked->hasValue) {
            const QByteArray value = checked->value.toLower();
            if (value != "true" && value != "false" && value != "checked" && !value.isEmpty())
                m_report.located(m_path, m_line,
                                 QStringLiteral("Warning: unknown value '%1' for 'CHECKED' attribute")
                                     .arg(QString::fromUtf8(checked->value)));
        }
        // Inputs outside a form create no node, and their handlers attach to the window. Inside a
        // form, a missing TYPE is empty and reported as not recognized. Inputs are never pushed,
        // since they have no end tag.
        PageNode *owner = &m_model.window();
        if (PageNode *form = m_model.nearestOpen(NodeKind::Form)) {
            const QByteArray type = attributes.value("TYPE").toLower();
            std::optional<NodeKind> kind = inputKind(type);
            if (type == "image" && attributes.has("onClick"))
                m_report.located(m_path, m_line, QStringLiteral("onClick event not supported for 'IMAGE'"));
            if (!kind) {
                m_report.located(m_path, m_line,
                                 QStringLiteral("INPUT type value, \"%1\", not recognized").arg(QString::fromUtf8(type)));
            } else {
                owner = m_model.makeControl(*kind, QString::fromUtf8(attributes.value("NAME")), m_line, column());
                addTo(form, "elements", owner);
            }
        }
        eventScriplets(attributes, owner, language);
        reportLanguage(unknown);
    }

    // Maps a lower-cased TYPE to a control kind; types not listed give no kind.
    static std::optional<NodeKind> inputKind(const QByteArray &type)
    {
        if (type == "hidden") return NodeKind::Hidden;
        if (type == "text") return NodeKind::Text;
        if (type == "password") return NodeKind::Password;
        if (type == "checkbox") return NodeKind::Checkbox;
        if (type == "radio") return NodeKind::Radio;
        for (const char *button : {"submit", "reset", "button", "image"})
            if (type == button)
                return NodeKind::Button;
        // The input types of later HTML are text fields to a script of the page.
        for (const char *text : {"email", "number", "file", "search", "tel", "url", "date", "datetime-local",
                                 "datetime", "month", "week", "time", "color", "range"})
            if (type == text)
                return NodeKind::Text;
        return std::nullopt;
    }

    // An option outside any open select is reported and dropped. Inside one it is added to the
    // select's options and not pushed. Its text is VALUE, and its flag is 1 when SELECTED is
    // present.
    void option(const AttributeList &attributes)
    {
        PageNode *select = m_model.nearestOpen(NodeKind::Select);
        if (!select) {
            m_report.located(m_path, m_line, QStringLiteral("OPTION not part of a SELECT"));
            return;
        }
        PageNode *option = m_model.makeElement(NodeKind::Option, {}, QStringLiteral("option"), m_line, column());
        option->text = attributes.value("VALUE");
        option->flag = attributes.has("SELECTED") ? 1 : 0;
        addTo(select, "options", option);
    }

    void select(const AttributeList &attributes)
    {
        ScriptLanguage language;
        const auto unknown = unknownLanguage(attributes, &language);
        PageNode *form = m_model.nearestOpen(NodeKind::Form);
        // Opened outside a form too, so that its options and end tag are matched.
        PageNode *select = push(m_model.makeControl(NodeKind::Select, QString::fromUtf8(attributes.value("NAME")),
                                                    m_line, column()));
        if (form)
            addTo(form, "elements", select);
        eventScriplets(attributes, select, language);
        reportLanguage(unknown);
    }

    void textArea(const AttributeList &attributes)
    {
        ScriptLanguage language;
        const auto unknown = unknownLanguage(attributes, &language);
        // Pushed whether or not a form is open, so </TEXTAREA> always finds it.
        PageNode *textArea = push(m_model.makeControl(NodeKind::TextArea, QString::fromUtf8(attributes.value("NAME")),
                                                      m_line, column()));
        if (PageNode *form = m_model.nearestOpen(NodeKind::Form))
            addTo(form, "elements", textArea);
        eventScriplets(attributes, textArea, language);
        reportLanguage(unknown);
    }

    // The language a script block is written in: its type, else its LANGUAGE, else JavaScript.
    ScriptLanguage scriptLanguage(const AttributeList &attributes)
    {
        if (const Attribute *type = attributes.find("type")) {
            // "text/JavaScript; charset=utf-8" becomes "text/javascript" once lowered and stripped
            // of parameters. A type, when present, decides the language even if LANGUAGE is also
            // given.
            QByteArray value = type->value.trimmed().toLower();
            if (const qsizetype parameters = value.indexOf(';'); parameters >= 0)
                value = value.left(parameters).trimmed();
            if (value.isEmpty())
                return ScriptLanguage::JavaScript;
            for (const char *javaScript : javaScriptTypes)
                if (value == javaScript || (value.startsWith(javaScript) && value.mid(qstrlen(javaScript)).startsWith("1.")))
                    return ScriptLanguage::JavaScript;
            if (value == "text/vbscript")
                return ScriptLanguage::VBScript;
            return ScriptLanguage::Unchecked; // data blocks, templates and modules
        }
        // An unknown LANGUAGE is reported here directly, and the block is left unread.
        if (!attributes.has("LANGUAGE"))
            return ScriptLanguage::JavaScript;
        ScriptLanguage language;
        if (const auto unknown = unknownLanguage(attributes, &language)) {
            m_report.located(m_path, m_line, QStringLiteral("Language \"%1\" attribute not recognized").arg(*unknown));
            return ScriptLanguage::Unchecked;
        }
        return language;
    }

    // Where a browser ends a script block: the first `</script` followed by white space, `/` or `>`.
    qsizetype scriptEnd(qsizetype from) const
    {
        for (qsizetype at = from; (at = m_text.indexOf("</", at)) >= 0; at += 2) {
            if (!startsWithNoCase(m_text, at + 2, "script"))
                continue;
            // `after` is the byte just past "</script". Reaching the end of the page there also
            // counts as the end.
            const qsizetype after = at + 8;
            if (after >= m_text.size() || isSpace(m_text[after]) || m_text[after] == '/' || m_text[after] == '>')
                return at;
        }
        return -1;
    }

    // A block wrapped in "<!--" must end the comment in a script comment ("// -->").
    void checkWrappedEnd(qsizetype codeStart, qsizetype end)
    {
        const qsizetype lastGt = m_text.lastIndexOf('>', end - 1);
        // When the code has no `>`, there is nothing to check.
        if (lastGt < codeStart)
            return;
        qsizetype last = lastGt - 1;
        while (last >= codeStart && isSpace(m_text[last]))
            --last;
        const auto lineStartOf = [this, codeStart](qsizetype at) {
            while (at > codeStart && m_text[at - 1] != '\n' && m_text[at - 1] != '\r')
                --at;
            return at;
        };
        QByteArray checked;
        // In the usual case the `>` closes "-->", and the text from its line's start up to the
        // "--" must hold "//". For example, "// -->" passes and a bare "-->" is reported.
        if (last - 1 >= codeStart && m_text[last] == '-' && m_text[last - 1] == '-') {
            const qsizetype from = lineStartOf(last - 1);
            checked = m_text.mid(from, last - 1 - from);
        } else {
            const qsizetype from = lineStartOf(end);
            if (last - 1 > from)
                checked = m_text.mid(from, last - 1 - from);
        }
        if (!checked.contains("//"))
            m_report.located(m_path, m_line, QStringLiteral("Missing JavaScript comment - expected \"// -->\""));
    }

    // Finds the block's end first, then handles JavaScript only. A leading "<!--" line is skipped,
    // and its closing is checked when an end tag exists. The code is then read from the SRC file,
    // as an EVENT handler of the object named by FOR, or inline. Code in other languages is not
    // read. In every case a script element is opened and the cursor walks to the block end.
    void script(const AttributeList &attributes, int tagLine)
    {
        const ScriptLanguage language = scriptLanguage(attributes);
        PageNode *owner = m_model.top();
        const qsizetype end = scriptEnd(m_pos);
        const qsizetype blockEnd = end < 0 ? m_text.size() : end;
        if (language == ScriptLanguage::JavaScript) {
            skipSpace(false);
            // The `m_pos < blockEnd` test keeps a "<!--" from counting when it is not inside the
            // block.
            const bool wrapped = m_text.mid(m_pos, 4) == "<!--" && m_pos < blockEnd;
            if (wrapped) {
                while (m_pos < blockEnd && m_text[m_pos] != '\r' && m_text[m_pos] != '\n')
                    ++m_pos;
                if (m_pos < blockEnd)
                    step();
            }
            // Clamped so that the code range is never negative.
            const qsizetype codeStart = qMin(m_pos, blockEnd);
            // Taken after any wrapper line, so the reader's line numbers match the page's.
            const int firstLine = m_line;
            if (wrapped && end >= 0)
                checkWrappedEnd(codeStart, blockEnd);
            if (attributes.has("SRC")) {
                const QString src = QString::fromUtf8(decodeCharacterReferences(attributes.value("SRC")));
                if (const auto source = ScriptSource::read(m_folder, src)) {
                    // A file's code counts lines from 1 and reports under the file's own path.
                    // Inline text in the block is not read when SRC is given.
                    pageCode(source->text, owner, 1, source->path);
                } else {
                    m_report.located(m_path, tagLine, QStringLiteral("Cannot open source file: ") + src);
                    m_report.plain({});
                }
            } else if (attributes.has("EVENT")) {
                // When FOR names no object, the code is skipped without a report.
                if (PageNode *target = m_model.findByName(QString::fromUtf8(attributes.value("FOR"))))
                    scriplet(target, QString::fromUtf8(attributes.value("EVENT")),
                             m_text.mid(codeStart, blockEnd - codeStart), firstLine);
            } else {
                pageCode(m_text.mid(codeStart, blockEnd - codeStart), owner, firstLine, m_path);
            }
        }
        PageNode *element = openElement(QStringLiteral("script"));
        // Walks through the block with step(), so lines inside unread code are still counted.
        stepTo(blockEnd);
        if (end >= 0) {
            // Consumes "</script ...>" and pops the script element, but only when it is still on
            // top of the stack.
            passOver();
            auto &stack = m_model.elementStack();
            if (!stack.empty() && stack.back() == element)
                stack.pop_back();
        }
    }

    const HtmlTagTable &m_tags;
    ReportWriter &m_report;
    // Refers to the caller's string, which must stay alive during the scan.
    const QString &m_path;
    QString m_folder;
    const QByteArray &m_text;
    PageModel m_model;
    qsizetype m_pos = 0;
    int m_line = 1;
    qsizetype m_lineStart = 0;
};

void writeListing(ReportWriter &report, const PageModel &model)
{
    report.plain(QStringLiteral("## Object Model"));
    for (const QString &line : model.listing())
        report.plain(line);
    report.plain(QStringLiteral("## End of Object Model Dump"));
}

} // namespace

HtmlChecker::HtmlChecker(const HtmlTagTable &tags, OutputSink &output, HtmlCheckOptions options)
    : m_tags(tags), m_output(output), m_options(options)
{
}

// The order matters: the scan runs first, then "HTML Page Loaded" is written, then closeAll
// reports unclosed elements before the end marker.
void HtmlChecker::checkPage(const QString &pagePath, const QByteArray &text)
{
    ReportWriter report(m_output, m_options.tabSize);
    report.plain(QStringLiteral("## Begin Syntax Check"));
    PageScan scan(m_tags, report, pagePath, text);
    scan.scanPage();
    report.plain(QStringLiteral("## HTML Page Loaded"));
    scan.closeAll();
    report.plain(QStringLiteral("## End Syntax Check"));
    if (m_options.listObjectModel)
        writeListing(report, scan.model());
}

// Reads the whole text as one script owned by the window. No markup is scanned and closeAll is not
// run.
void HtmlChecker::checkScript(const QString &path, const QByteArray &text)
{
    ReportWriter report(m_output, m_options.tabSize);
    report.plain(QStringLiteral("## Begin Syntax Check"));
    PageScan scan(m_tags, report, path, text);
    scan.pageCode(text, &scan.model().window(), 1, path);
    report.plain(QStringLiteral("## End Syntax Check"));
    if (m_options.listObjectModel)
        writeListing(report, scan.model());
}

} // namespace tovan::html
