/*
 * Keeps the process-wide colour styles in a map of owning pointers keyed by name, so a style keeps
 * its address however many are added. fetch finds a style or creates it, taking its default colour
 * from defaultColour and its stored category from storedCategory, both chosen by the requested
 * category bits. insert overwrites a same-named record in place rather than replacing it.
 * fetchBuiltInStyles must run before the built-in accessors are used. After fetching, it moves a
 * plain-text colour saved under another desktop scheme onto the current system text colour.
 */
#include "SyntaxStyleTable.h"

namespace tovan {

const QString SyntaxStyleTable::kLineNumbers = QStringLiteral("line numbers");
const QString SyntaxStyleTable::kPlainText = QStringLiteral("plain text");
const QString SyntaxStyleTable::kComment = QStringLiteral("comment");
const QString SyntaxStyleTable::kLineComment = QStringLiteral("line comment");
const QString SyntaxStyleTable::kQuotedString = QStringLiteral("quoted string");
const QString SyntaxStyleTable::kMarginBackground = QStringLiteral("margin background");
const QString SyntaxStyleTable::kDefaultBackground = QStringLiteral("default background");
const QString SyntaxStyleTable::kLayoutBackground = QStringLiteral("layout background");
const QString SyntaxStyleTable::kBlockBackground = QStringLiteral("block background");

FontDescription FontSlot::describe(const CharacterFormat &format)
{
    // Adding 720, half of 1440, rounds to the nearest pixel: the default 180 twips give (17280 +
    // 720) / 1440 = 12, so the height is -12.
    FontDescription font;
    // Twips to pixels at 96 dots per inch, negative as a character (not cell) height.
    font.height = -((format.height * 96 + 720) / 1440);
    font.weight = (format.effects & 1) ? 700 : 400;   // the bold effect
    font.italic = (format.effects & 2) ? 1 : 0;
    font.underline = (format.effects & 4) ? 1 : 0;
    font.strikeOut = (format.effects & 8) ? 1 : 0;
    font.charSet = format.charSet;
    font.pitchAndFamily = format.pitchAndFamily;
    font.faceName = format.faceName;
    return font;
}

// Selection swaps the system pair: selected text is drawn in the window colour on a window-text
// background.
SyntaxStyleTable::SyntaxStyleTable(SystemColours system)
    : m_system(system)
    , defaultTextColour(system.windowText)
    , selectionTextColour(system.window)
    , selectionBackgroundColour(system.windowText)
{
    // The editor font is completed first, and the output and printer fonts start as copies of it.
    editorFont.format.textColour = system.windowText;
    editorFont.font = FontSlot::describe(editorFont.format);
    outputFont = editorFont;
    printerFont = editorFont;
}

// Single keyword bits 0 to 32 are stored as given, and each keyword-group bit widens to the whole
// group mask. For example, a request of 512 is stored as 0x3F80, 0x4000 as the String mask 0xC000,
// and any unlisted value as 0.
quint32 SyntaxStyleTable::storedCategory(quint32 requested)
{
    switch (requested) {
    case 0: case 1: case 2: case 4: case 8: case 16: case 32:
        return requested;
    case 128: case 256: case 512: case 1024: case 2048: case 4096: case 8192:
        return StyleCategory::KeywordGroup;
    case 0x4000: case 0x8000:
        return StyleCategory::String;
    case 0x20000: case 0x100000:
        return StyleCategory::Comment;
    case StyleCategory::LineComment:
    case StyleCategory::Operator:
    case StyleCategory::MarginBackground:
    case StyleCategory::LayoutBackground:
    case StyleCategory::BlockBackground:
    case StyleCategory::DefaultBackground:
        return requested;
    default:
        return 0;
    }
}

// Only category 0 and the background categories follow the system colours. Any unlisted request,
// including 1 and the keyword-group bits, gets the final fixed fallback.
ColorRef SyntaxStyleTable::defaultColour(quint32 requested) const
{
    switch (requested) {
    case 0: return m_system.windowText;
    case 2: return 0x00000080;
    case 4: return 0x00008000;
    case 8: return 0x00800000;
    case 16: return 0x00008080;
    case 32: return 0x00800080;
    case 0x4000: case 0x8000: return 0x000000FF;
    case 0x20000: case 0x100000: case StyleCategory::LineComment: return 0x00008000;
    case StyleCategory::MarginBackground:
    case StyleCategory::LayoutBackground:
    case StyleCategory::BlockBackground:
    case StyleCategory::DefaultBackground:
        return m_system.window;
    default:
        return 0x00FF0000;
    }
}

// A found style keeps its colour and category; only a background request resets its colour. The
// keyword file is overwritten even when the new one is empty.
SyntaxStyle &SyntaxStyleTable::fetch(const QString &name, const QString &keywordFile, quint32 requestedCategory)
{
    auto found = m_styles.find(name);
    if (found != m_styles.end()) {
        SyntaxStyle &style = *found->second;
        style.inUse = true;
        style.keywordFile = keywordFile;
        if (requestedCategory & StyleCategory::BackgroundMask)
            style.colour = m_system.window;
        return style;
    }
    auto style = std::make_unique<SyntaxStyle>();
    style->name = name;
    style->keywordFile = keywordFile;
    style->colour = defaultColour(requestedCategory);
    // The working copy starts equal so the Syntax Colors dialog opens on the stored colour.
    style->workingColour = style->colour;
    style->category = storedCategory(requestedCategory);
    style->inUse = true;
    // The reference is taken before the move; the heap object it names is unchanged by moving the
    // owning pointer into the map.
    SyntaxStyle &created = *style;
    m_styles.emplace(name, std::move(style));
    return created;
}

SyntaxStyle *SyntaxStyleTable::find(const QString &name) const
{
    const auto found = m_styles.find(name);
    return found == m_styles.end() ? nullptr : found->second.get();
}

void SyntaxStyleTable::insert(std::unique_ptr<SyntaxStyle> style)
{
    // A style already handed out keeps its address; the later record's fields replace its own.
    if (SyntaxStyle *existing = find(style->name)) {
        *existing = *style;
        return;
    }
    // The name is copied before the pointer is moved into the map, so the key never reads through
    // a moved-from pointer.
    const QString name = style->name;
    m_styles.emplace(name, std::move(style));
}

// The map orders by QString comparison, which gives the name order; the pointers stay owned by the
// table.
std::vector<SyntaxStyle *> SyntaxStyleTable::styles() const
{
    std::vector<SyntaxStyle *> all;
    all.reserve(m_styles.size());
    for (const auto &[name, style] : m_styles)
        all.push_back(style.get());
    return all;
}

void SyntaxStyleTable::fetchBuiltInStyles()
{
    // Line numbers are requested with the comment category, so a new line-numbers style starts
    // with the comment default colour.
    m_lineNumbers = &fetch(kLineNumbers, {}, 0x20000);
    SyntaxStyle &plain = fetch(kPlainText, {}, 0);
    m_plainText = &plain;
    m_comment = &fetch(kComment, {}, 0x20000);
    m_lineComment = &fetch(kLineComment, {}, StyleCategory::LineComment);
    m_quotedString = &fetch(kQuotedString, {}, 0x8000);
    m_marginBackground = &fetch(kMarginBackground, {}, StyleCategory::MarginBackground);
    m_defaultBackground = &fetch(kDefaultBackground, {}, StyleCategory::DefaultBackground);
    // Layout and block backgrounds are created or marked in use but not kept, as no accessor
    // returns them.
    fetch(kLayoutBackground, {}, StyleCategory::LayoutBackground);
    fetch(kBlockBackground, {}, StyleCategory::BlockBackground);

    // Colours saved under another desktop scheme (dark text on light, or the reverse) follow the current one, so
    // that plain text never ends up black on a dark window. A plain-text colour the user chose stays.
    if (m_system.windowText != defaultTextColour) {
        if (plain.colour == defaultTextColour)
            plain.colour = m_system.windowText;
        // Storing the new default means a later call with the same system colours changes nothing.
        defaultTextColour = m_system.windowText;
        editorFont.format.textColour = m_system.windowText;
    }
}

} // namespace tovan
