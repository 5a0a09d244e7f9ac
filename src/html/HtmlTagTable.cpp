/*
 * Builds the checker's tag lookup from two sources: the end-tag keys of the tag list, then fixed
 * tables. Each later insert of a name replaces the earlier entry, so the order of the loops
 * decides each tag's final role. The order is the list's elements, then the tags demoted to
 * PassOver, then the described elements, then the elements with optional end tags, then the shared
 * strike entry, and last the tags with their own handlers. After load the table is only read,
 * through find.
 */
#include "HtmlTagTable.h"

#include <QFile>

#include <initializer_list>
#include <utility>

namespace tovan::html {

namespace {

// Elements whose end tag may be omitted, and tags that never have one: the tag list names end-tag forms of some of
// them, but they never make an element that must be closed.
const std::initializer_list<const char *> optionalEndOnly = {"P", "LI", "DT", "DD", "OPTION", "OPTGROUP", "RB",
                                                             "RT", "RP", "RTC"};
const std::initializer_list<const char *> voidTags = {
    "!DOCTYPE", "AREA", "BASE", "BASEFONT", "BGSOUND", "BR", "COL", "EMBED", "FRAME", "HR", "IMG", "ISINDEX",
    "KEYGEN", "LINK", "META", "NEXTID", "PARAM", "SOURCE", "SPACER", "SOUND", "TRACK", "WBR"};

// An entry here overwrites any list entry of the same name, so the description becomes these words
// instead of the lower-cased name.
const std::initializer_list<std::pair<const char *, const char *>> elements = {
    {"ADDRESS", "address"}, {"B", "bold"}, {"BIG", "big"}, {"BLOCKQUOTE", "block quote"}, {"CAPTION", "caption"},
    {"CENTER", "center"}, {"CITE", "cite"}, {"CODE", "code"}, {"DFN", "definition"}, {"DIR", "directory"},
    {"DIV", "div"}, {"DL", "dl"}, {"EM", "em"}, {"H1", "h1"}, {"H2", "h2"}, {"H3", "h3"}, {"H4", "h4"},
    {"H5", "h5"}, {"H6", "h6"}, {"I", "italic"}, {"KBD", "keyboard"}, {"LISTING", "listing"}, {"MAP", "map"},
    {"MARQUEE", "marquee"}, {"MENU", "menu"}, {"OL", "ordered list"}, {"PLAINTEXT", "plain text"},
    {"PRE", "preformatted"}, {"SAMP", "sample"}, {"SMALL", "small"}, {"SPAN", "span"}, {"STRONG", "strong"},
    {"STYLE", "style"}, {"SUB", "sub"}, {"SUP", "sup"}, {"TABLE", "table"}, {"TT", "teletype"},
    {"U", "underline"}, {"UL", "unordered list"}, {"VAR", "var"}, {"XMP", "xmp"}, {"FONT", "font"},
    {"FRAMESET", "frameset"}, {"IFRAME", "iframe"}, {"MULTICOL", "multicol"}, {"OBJECT", "object"},
    {"BLINK", "blink"}, {"COMMENT", "comment"}, {"NOFRAMES", "noframes"}, {"NOSCRIPT", "noscript"},
    {"TITLE", "title"}};
const std::initializer_list<std::pair<const char *, const char *>> optionalEndElements = {
    {"COLGROUP", "colgroup"}, {"TD", "td"}, {"TH", "th"}, {"TR", "tr"}, {"HEAD", "head"}, {"HTML", "html"},
    {"TBODY", "tbody"}, {"TFOOT", "tfoot"}, {"THEAD", "thead"}};
// These are inserted last, so they win over every earlier table. OPTION is also in
// optionalEndOnly, but it ends up with the Option role.
const std::initializer_list<std::pair<const char *, TagRole>> handled = {
    {"A", TagRole::Anchor}, {"APPLET", TagRole::Applet}, {"BODY", TagRole::Body}, {"FORM", TagRole::Form},
    {"INPUT", TagRole::Input}, {"OPTION", TagRole::Option}, {"SCRIPT", TagRole::Script},
    {"SELECT", TagRole::Select}, {"TEXTAREA", TagRole::TextArea}};

} // namespace

HtmlTagTable HtmlTagTable::load(const QString &tagListPath)
{
    HtmlTagTable table;
    QFile file(tagListPath);
    // If the file cannot be opened, only the fixed tables below are loaded, and no error is
    // reported.
    if (file.open(QIODevice::ReadOnly)) {
        // Elements with an end tag in the list, minus those that never need one.
        while (!file.atEnd()) {
            const QByteArray line = file.readLine(4096);
            // A line that starts with a blank or a tab is skipped, so only a key at the very start
            // of a line counts.
            if (line.isEmpty() || line[0] == ' ' || line[0] == '\t')
                continue;
            QByteArray key = line.trimmed();
            // Only the first word is kept as the key, so "</article  more" becomes "</article".
            if (const qsizetype blank = key.indexOf(' '); blank >= 0)
                key.truncate(blank);
            // Only end-tag keys make elements, and a bare "</" is ignored. For example,
            // "</article" gives the name ARTICLE with the description "article".
            if (key.startsWith("</") && key.size() > 2) {
                const QByteArray name = key.mid(2).toUpper();
                table.m_tags.insert(name, TagInfo{TagRole::Element, QString::fromLatin1(name.toLower())});
            }
        }
    }
    for (const char *name : optionalEndOnly)
        table.m_tags.insert(name, TagInfo{TagRole::PassOver});
    for (const char *name : voidTags)
        table.m_tags.insert(name, TagInfo{TagRole::PassOver});
    for (const auto &[name, description] : elements)
        table.m_tags.insert(name, TagInfo{TagRole::Element, QLatin1StringView(description)});
    for (const auto &[name, description] : optionalEndElements)
        table.m_tags.insert(name, TagInfo{TagRole::Element, QLatin1StringView(description), true});
    // S and STRIKE share one entry, so both report as "strike" and an unmatched report names both
    // spellings.
    const TagInfo strike{TagRole::Element, QStringLiteral("strike"), false, QStringLiteral("'</S>' or '</STRIKE>'")};
    table.m_tags.insert("S", strike);
    table.m_tags.insert("STRIKE", strike);
    for (const auto &[name, role] : handled)
        table.m_tags.insert(name, TagInfo{role});
    return table;
}

// The name must already be upper case. The result points into the table and is null for an unknown
// tag.
const TagInfo *HtmlTagTable::find(const QByteArray &upperName) const
{
    const auto found = m_tags.constFind(upperName);
    return found == m_tags.cend() ? nullptr : &*found;
}

} // namespace tovan::html
